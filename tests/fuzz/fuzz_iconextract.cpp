// The icon reader on any bytes. The first byte picks the name the bytes come under, since the
// name's ending decides how they are read; the rest are the file.
#include "files/iconextract.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QtEndian>

using namespace morvane;

namespace {

quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// What comes out is an icon file in the standard layout: the header, the directory, then every
// image right after the one before, ending exactly at the end of the file. No image is empty, and
// together they are never more than the source held.
void checkIconFile(const QByteArray& icon, qsizetype sourceSize)
{
    FUZZ_CHECK(icon.size() >= 6);
    const quint16 count = u16(icon, 4);
    FUZZ_CHECK(u16(icon, 0) == 0 && u16(icon, 2) == 1 && count > 0);
    FUZZ_CHECK(icon.size() >= 6 + 16 * qsizetype(count));
    quint64 next = 6 + 16 * quint64(count);
    for (qsizetype entry = 6; entry < 6 + 16 * qsizetype(count); entry += 16) {
        FUZZ_CHECK(icon[entry + 3] == '\0');
        const quint32 size = u32(icon, entry + 8);
        FUZZ_CHECK(size > 0);
        FUZZ_CHECK(u32(icon, entry + 12) == next);
        next += size;
    }
    FUZZ_CHECK(next == quint64(icon.size()));
    FUZZ_CHECK(next - (6 + 16 * quint64(count)) <= quint64(sourceSize));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const QString names[] = {QStringLiteral("player.exe"), QStringLiteral("PLAYER.DLL"),
                                    QStringLiteral("icons.Icl"), QStringLiteral("player.ico")};
    const QByteArray source = fuzz::bytesOf(data + 1, size - 1);
    const QByteArray icon = extractIcon(source, names[data[0] % 4]);
    if (icon.isEmpty())
        return 0;
    checkIconFile(icon, source.size());
    // An icon file of ours, read as one, is written out again unchanged.
    FUZZ_CHECK(extractIcon(icon, QStringLiteral("again.ico")) == icon);
    return 0;
}
