#pragma once

#include "plugins/vsfilter/subtitles.h"

#include <QString>
#include <memory>

namespace morvane::vsfilter {

// TextSub's file, read and made ready for pictures of width x height. Null with the message
// AviSynth shows, naming the file and what is wrong with it, when it cannot be shown at all.
std::unique_ptr<Subtitles> loadTextSub(const QString& path, int charset, double fps, int width,
                                       int height, QString& error);

// VobSub's pair: `path` names the .idx, the .sub, or both without an extension, as scripts
// written on Windows do.
std::unique_ptr<Subtitles> loadVobSub(const QString& path, int width, int height, QString& error);

// The .idx and .sub paths of VobSub's argument.
struct VobSubPaths
{
    QString idx;
    QString sub;
};
VobSubPaths vobSubPaths(const QString& path);

} // namespace morvane::vsfilter
