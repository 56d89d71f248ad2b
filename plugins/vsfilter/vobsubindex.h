#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <vector>

namespace morvane::vsfilter {

// A subtitle picture the index lists: when it shows and where its packets start in the .sub.
struct VobSubEntry
{
    qint64 timeMs = 0;
    qint64 filePosition = 0;
};

// What a VobSub .idx says about its first language.
struct VobSubIndex
{
    int width = 0;
    int height = 0;
    int originX = 0;
    int originY = 0;
    std::array<std::uint32_t, 16> palette{}; // 0xRRGGBB
    int streamIndex = 0;                     // the DVD subpicture stream: 0x20 + this
    QByteArray language;
    std::vector<VobSubEntry> entries; // in time order
};

// Reads an .idx. Returns an empty text on success, else what is wrong, naming the line.
// Only the first language is taken; time offsets and delays are applied.
QString parseVobSubIndex(QByteArrayView text, VobSubIndex& index);

} // namespace morvane::vsfilter
