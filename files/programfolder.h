#pragma once

#include <QChar>
#include <QString>

namespace morvane {

// The platform's path separator: "\\" on Windows, "/" elsewhere.
QChar pathSeparator();

// The folder of the running program, native separators, no trailing separator, at its full
// length. A program in a drive's root gives "C:"; in "/" it gives the empty text.
QString programFolder();

// The fixed paths beside the program, built anew from the folder each time.
namespace paths {
QString previewScript(const QString& folder); // 临时文件/预览用.AVS
QString playerIcon(const QString& folder);    // 临时文件/播放器图标.ico
QString mediaInfo(const QString& folder);     // MediaInfo/MediaInfo(.exe)
QString settings(const QString& folder);      // 配置.ini in its case on disk; new: 配置.INI
} // namespace paths

} // namespace morvane
