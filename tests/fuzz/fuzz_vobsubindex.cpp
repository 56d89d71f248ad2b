// A VobSub pair as VobSub reads it: the input up to the first NUL byte is the .idx, the rest the
// .sub. An .idx that reads gives a picture size within bounds and its subtitles in time order;
// every subtitle picture gathered from the .sub is exactly as long as its first two bytes say.
#include "plugins/vsfilter/programstream.h"
#include "plugins/vsfilter/vobsubindex.h"
#include "tests/fuzz/fuzzcheck.h"

using namespace morvane::vsfilter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = morvane::fuzz::bytesOf(data, size);
    const qsizetype split = bytes.indexOf('\0');
    const QByteArray idx = split < 0 ? bytes : bytes.left(split);
    const QByteArray sub = split < 0 ? QByteArray() : bytes.mid(split + 1);

    VobSubIndex index;
    if (!parseVobSubIndex(idx, index).isEmpty())
        return 0;
    FUZZ_CHECK(index.width > 0 && index.width <= 8192 && index.height > 0 && index.height <= 8192);
    FUZZ_CHECK(!index.entries.empty());
    for (size_t i = 1; i < index.entries.size(); ++i)
        FUZZ_CHECK(index.entries[i - 1].timeMs <= index.entries[i].timeMs);
    for (const VobSubEntry& entry : index.entries) {
        QByteArray subpicture;
        if (readSubpicture(sub, entry.filePosition, index.streamIndex, subpicture).isEmpty()) {
            FUZZ_CHECK(subpicture.size() >= 4);
            FUZZ_CHECK(subpicture.size() == (static_cast<unsigned char>(subpicture[0]) << 8 |
                                             static_cast<unsigned char>(subpicture[1])));
        }
    }
    return 0;
}
