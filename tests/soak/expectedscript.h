#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace morvane::soak {

// The preview file " 生成 " must write for the controls as they are now, worked out here from the
// widgets' values alone: the 22 lines in their order, then the breaks as the script pane holds
// them, then the file's code page through the tests' own script-bytes rule.
QByteArray expectedPreviewBytes(const QWidget& window, const QString& programFolder);

} // namespace morvane::soak
