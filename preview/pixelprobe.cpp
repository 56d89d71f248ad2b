/*
 * Reads one pixel of a frame in its native AviSynth format and spells it for the window. readPixel
 * checks the point against the frame, tells the layout from the pixel-type bits with the small
 * predicates, and hands off to a reader for that layout. Each reader finds bytes through sampleAt
 * from the plane pointers and pitches, and formats them with sampleText by sample size.
 * nativePlanes gives plane ids in the order those readers index NativeFrame's planes, so a frame
 * filled by it reads back correctly.
 */
#include "preview/pixelprobe.h"

#include "avsapi/avisynth_c.h"

#include <cstring>

namespace morvane::preview {

namespace {

// Bits of the pixel type past those avsapi names: how planar YUV is subsampled, and planar RGB's
// planes (C interface reference, AVS_CS_SUB_* and AVS_PLANAR_G/B/R).
constexpr int subWidthShift = 0;
constexpr int subHeightShift = 8;
constexpr int planarR = 1 << 5;
constexpr int planarG = 1 << 6;
constexpr int planarB = 1 << 7;

// True only when every bit of `bits` is set, so a mask of several bits is not matched by just one
// of them.
bool has(int pixelType, int bits)
{
    return (pixelType & bits) == bits;
}

bool isPlanar(int pixelType)
{
    return (pixelType & avsCsPlanar) != 0;
}

bool isLumaOnly(int pixelType)
{
    return has(pixelType, avsCsY8);
}

bool isPlanarYuv(int pixelType)
{
    return isPlanar(pixelType) && has(pixelType, avsCsYuv) && !isLumaOnly(pixelType);
}

bool isPlanarRgb(int pixelType)
{
    return isPlanar(pixelType) && has(pixelType, avsCsBgr);
}

bool isPackedRgb(int pixelType)
{
    return !isPlanar(pixelType) && has(pixelType, avsCsBgr | avsCsInterleaved);
}

bool isYuy2(int pixelType)
{
    return !isPlanar(pixelType) && has(pixelType, avsCsYuy2);
}

// How far a chroma plane's samples are apart, as a shift: AviSynth's code 3 means 1, 0 means 2,
// 1 means 4.
int subsamplingShift(int pixelType, int shift)
{
    // A shift of 1 halves the coordinate: column 5 reads chroma column 2.
    switch ((pixelType >> shift) & 7) {
    case 3:
        return 0;
    case 1:
        return 2;
    default:
        return 1;
    }
}

// The samples' storage: 1 or 2 bytes of unsigned integer, or a 4-byte float.
enum class Sample { Byte, Word, Float };

Sample sampleOf(int pixelType)
{
    // Codes other than 0 and 2 all fall to Word, so any other code is read as two bytes.
    switch ((pixelType & avsCsSampleBitsMask) >> 16) {
    case 0:
        return Sample::Byte;
    case 2:
        return Sample::Float;
    default:
        return Sample::Word; // 16, 10, 12 and 14 bits
    }
}

int sampleBytes(Sample sample)
{
    return sample == Sample::Byte ? 1 : sample == Sample::Word ? 2 : 4;
}

QString sampleText(const unsigned char* at, Sample sample)
{
    if (sample == Sample::Byte)
        return QString::number(*at);
    if (sample == Sample::Word) {
        quint16 word = 0;
        // Copied rather than cast, as a sample's address need not be aligned; the bytes are taken
        // in this machine's order.
        std::memcpy(&word, at, 2);
        return QString::number(word);
    }
    float value = 0;
    std::memcpy(&value, at, 4);
    return QString::number(value, 'f', 4);
}

const unsigned char* sampleAt(const NativeFrame& frame, int plane, int x, int y, int bytes)
{
    return frame.planes[plane] + static_cast<qsizetype>(y) * frame.pitches[plane] +
           static_cast<qsizetype>(x) * bytes;
}

std::optional<PixelValue> planarYuv(const NativeFrame& frame, QPoint at, Sample sample)
{
    // Without both chroma plane pointers nothing is read, rather than reading through null.
    if (!frame.planes[1] || !frame.planes[2])
        return std::nullopt;
    const int bytes = sampleBytes(sample);
    const int cx = at.x() >> subsamplingShift(frame.pixelType, subWidthShift);
    const int cy = at.y() >> subsamplingShift(frame.pixelType, subHeightShift);
    PixelValue value{{QStringLiteral("Y"), QStringLiteral("U"), QStringLiteral("V")}, {}};
    value.values[0] = sampleText(sampleAt(frame, 0, at.x(), at.y(), bytes), sample);
    value.values[1] = sampleText(sampleAt(frame, 1, cx, cy, bytes), sample);
    value.values[2] = sampleText(sampleAt(frame, 2, cx, cy, bytes), sample);
    return value;
}

std::optional<PixelValue> planarRgb(const NativeFrame& frame, QPoint at, Sample sample)
{
    if (!frame.planes[1] || !frame.planes[2])
        return std::nullopt;
    const int bytes = sampleBytes(sample);
    // The planes come G, B, R.
    PixelValue value{{QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")}, {}};
    // The planes are G, B, R, as nativePlanes orders them, so index 2 is R, 0 is G and 1 is B.
    value.values[0] = sampleText(sampleAt(frame, 2, at.x(), at.y(), bytes), sample);
    value.values[1] = sampleText(sampleAt(frame, 0, at.x(), at.y(), bytes), sample);
    value.values[2] = sampleText(sampleAt(frame, 1, at.x(), at.y(), bytes), sample);
    return value;
}

// Packed RGB is stored bottom-up, each pixel B, G, R and, with alpha, A.
std::optional<PixelValue> packedRgb(const NativeFrame& frame, QPoint at, Sample sample)
{
    const int bytes = sampleBytes(sample);
    const int components = has(frame.pixelType, avsCsRgbaType) ? 4 : 3;
    // The row is counted from the bottom and x steps over whole pixels: for 16-bit RGBA at (3, 0)
    // of a 480-row frame that is row 479, byte 3*4*2 = 24.
    const unsigned char* pixel =
        sampleAt(frame, 0, at.x() * components, frame.height - 1 - at.y(), bytes);
    PixelValue value{{QStringLiteral("R"), QStringLiteral("G"), QStringLiteral("B")}, {}};
    // Within a pixel B comes first, so R is two samples on and G one.
    value.values[0] = sampleText(pixel + 2 * bytes, sample);
    value.values[1] = sampleText(pixel + bytes, sample);
    value.values[2] = sampleText(pixel, sample);
    return value;
}

// YUY2 holds two pixels in four bytes: Y0 U Y1 V, the chroma shared by the pair.
PixelValue yuy2(const NativeFrame& frame, QPoint at)
{
    // x = 5 lands in the pair at byte 5/2*4 = 8; 5 % 2 * 2 = 2 then picks Y1, while U and V at
    // bytes 1 and 3 serve both pixels.
    const unsigned char* pair = sampleAt(frame, 0, at.x() / 2 * 4, at.y(), 1);
    PixelValue value{{QStringLiteral("Y"), QStringLiteral("U"), QStringLiteral("V")}, {}};
    value.values[0] = QString::number(pair[at.x() % 2 * 2]);
    value.values[1] = QString::number(pair[1]);
    value.values[2] = QString::number(pair[3]);
    return value;
}

} // namespace

PlaneIds nativePlanes(int pixelType)
{
    // Planar RGB is tested first, and luma-only after planar YUV, which excludes it; anything
    // else, packed formats included, reads from the default plane.
    if (isPlanarRgb(pixelType))
        return {{planarG, planarB, planarR}, 3};
    if (isPlanarYuv(pixelType))
        return {{avsPlanarY, avsPlanarU, avsPlanarV}, 3};
    if (isLumaOnly(pixelType))
        return {{avsPlanarY, 0, 0}, 1};
    return {{avsDefaultPlane, 0, 0}, 1};
}

std::optional<PixelValue> readPixel(const NativeFrame& frame, QPoint at)
{
    // Bounds are checked once here, so the layout readers index without checks of their own.
    if (!frame.isValid() || at.x() < 0 || at.y() < 0 || at.x() >= frame.width ||
        at.y() >= frame.height)
        return std::nullopt;
    const int type = frame.pixelType;
    const Sample sample = sampleOf(type);
    if (isLumaOnly(type)) {
        PixelValue value{{QStringLiteral("Y")}, {}};
        value.values[0] =
            sampleText(sampleAt(frame, 0, at.x(), at.y(), sampleBytes(sample)), sample);
        return value;
    }
    if (isPlanarYuv(type))
        return planarYuv(frame, at, sample);
    if (isPlanarRgb(type))
        return planarRgb(frame, at, sample);
    if (isYuy2(type))
        return yuy2(frame, at);
    if (isPackedRgb(type))
        return packedRgb(frame, at, sample);
    // A type matching none of the layouts above yields none.
    return std::nullopt;
}

QString pixelReadout(QPoint at, const PixelValue& value)
{
    QString text = QStringLiteral("(%1, %2)").arg(at.x()).arg(at.y());
    for (int i = 0; i < 3; ++i) {
        // Unnamed channels are skipped, so a luma-only value shows Y alone.
        if (!value.channels[i].isEmpty())
            text += QStringLiteral("  %1 %2").arg(value.channels[i], value.values[i]);
    }
    return text;
}

} // namespace morvane::preview
