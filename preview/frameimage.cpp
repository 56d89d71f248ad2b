#include "preview/frameimage.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define MORVANE_PREVIEW_SSE2 1
#include <emmintrin.h>
// Wider vectors where the compiler can build them for one function and the processor is asked
// at run time: the program itself is built for any x86-64.
#if defined(__GNUC__)
#define MORVANE_PREVIEW_WIDE_VECTORS 1
#include <immintrin.h>
#endif
#endif

namespace morvane::preview {

namespace {

// Read as a little-endian word, the bytes B, G, R, A are 0xAARRGGBB, Format_RGB32's layout but
// for A, which must read 0xff for Qt to treat the picture as opaque.
constexpr quint32 opaqueAlpha = 0xff000000u;

quint32 opaquePixel(const uchar* source)
{
    return qFromLittleEndian<quint32>(source) | opaqueAlpha;
}

// These run over every pixel of every frame. Each pixel is loaded, given its A and stored in one
// pass: a plain copy followed by a second pass over the row to set A takes about twice as long.

// Where the first vector store may go: stores around the cache take addresses aligned to their
// width, so the pixels before such an address go one by one. A target that is not even 4-byte
// aligned never gets there and goes one by one throughout.
int firstAligned(const quint32* target, int width, int alignment)
{
    int x = 0;
    while (x < width && (reinterpret_cast<quintptr>(target + x) & (alignment - 1)) != 0)
        ++x;
    return x;
}

// Without vector instructions: a plain copy, then fixed-size blocks the compiler vectorises, set
// A while the row is still in the cache.
int copyPortableBlocks(const uchar* source, quint32* target, int width)
{
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        return 0;
    constexpr int block = 16;
    const int blocks = width / block * block;
    std::memcpy(target, source, static_cast<size_t>(blocks) * 4);
    for (int x = 0; x < blocks; x += block) {
        for (int i = 0; i < block; ++i)
            target[x + i] |= opaqueAlpha;
    }
    return blocks;
}

#if defined(MORVANE_PREVIEW_SSE2)

// Each copies pixels from `x` on, a vector at a time while a vector's worth is left, and returns
// where it stopped.
template <bool streaming> int copySse2(const uchar* source, quint32* target, int x, int width)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(opaqueAlpha));
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x * 4)), alpha);
        auto* out = reinterpret_cast<__m128i*>(target + x);
        if constexpr (streaming)
            _mm_stream_si128(out, pixels);
        else
            _mm_storeu_si128(out, pixels);
    }
    return x;
}

#if defined(MORVANE_PREVIEW_WIDE_VECTORS)

// Wider stores around the cache write whole cache lines at once: a 1080p frame into the backing
// store took 0.70-0.85 ms in 16-byte stores, 0.50-0.63 in 32-byte and 0.46-0.48 in 64-byte ones,
// which is what the C library's own copy takes without setting A.
template <bool streaming>
__attribute__((target("avx2"))) int copyAvx2(const uchar* source, quint32* target, int x, int width)
{
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(opaqueAlpha));
    for (; x + 8 <= width; x += 8) {
        const __m256i pixels = _mm256_or_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x * 4)), alpha);
        auto* out = reinterpret_cast<__m256i*>(target + x);
        if constexpr (streaming)
            _mm256_stream_si256(out, pixels);
        else
            _mm256_storeu_si256(out, pixels);
    }
    return x;
}

template <bool streaming>
__attribute__((target("avx512f"))) int copyAvx512(const uchar* source, quint32* target, int x,
                                                  int width)
{
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(opaqueAlpha));
    for (; x + 16 <= width; x += 16) {
        const __m512i pixels = _mm512_or_si512(_mm512_loadu_si512(source + x * 4), alpha);
        if constexpr (streaming)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(target + x), pixels);
        else
            _mm512_storeu_si512(target + x, pixels);
    }
    return x;
}

#endif
#endif

// Copies the first pixels of a row, as many as the vectors take, and says how many.
template <bool streaming>
int copyPixelBlocks(const uchar* source, quint32* target, int width, PixelVectors vectors)
{
    // The scalar pixels before the first aligned store (no vectors in some builds, no head).
    [[maybe_unused]] auto head = [&](int alignment) {
        const int x = streaming ? firstAligned(target, width, alignment) : 0;
        for (int i = 0; i < x; ++i)
            target[i] = opaquePixel(source + i * 4);
        return x;
    };
    switch (vectors) {
#if defined(MORVANE_PREVIEW_SSE2)
#if defined(MORVANE_PREVIEW_WIDE_VECTORS)
    case PixelVectors::Avx512:
        return copyAvx512<streaming>(source, target, head(64), width);
    case PixelVectors::Avx2:
        return copyAvx2<streaming>(source, target, head(32), width);
#endif
    case PixelVectors::Sse2:
        return copySse2<streaming>(source, target, head(16), width);
#endif
    default:
        return copyPortableBlocks(source, target, width);
    }
}

void copyRow(const BottomUpFrame& frame, int y, quint32* target, PictureReader reader,
             PixelVectors vectors)
{
    const uchar* source = frame.row(y);
    const int done = reader == PictureReader::WindowingSystem
                         ? copyPixelBlocks<true>(source, target, frame.width, vectors)
                         : copyPixelBlocks<false>(source, target, frame.width, vectors);
    for (int x = done; x < frame.width; ++x)
        target[x] = opaquePixel(source + x * 4);
}

// One screen row of a scaled picture: the pixel at `offsets[x]` bytes into `source` for each x.
// Only the windowing system reads the row, so whole vectors go around the cache.
void scaleRow(const uchar* source, const qsizetype* offsets, quint32* target, int width)
{
    int x = 0;
#if defined(MORVANE_PREVIEW_SSE2)
    const int aligned = firstAligned(target, width, 16);
    for (; x < aligned; ++x)
        target[x] = opaquePixel(source + offsets[x]);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(opaqueAlpha));
    const auto pixelAt = [&](int i) {
        quint32 pixel = 0;
        std::memcpy(&pixel, source + offsets[i], sizeof pixel);
        return static_cast<int>(pixel);
    };
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels =
            _mm_set_epi32(pixelAt(x + 3), pixelAt(x + 2), pixelAt(x + 1), pixelAt(x));
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + x), _mm_or_si128(pixels, alpha));
    }
#endif
    for (; x < width; ++x)
        target[x] = opaquePixel(source + offsets[x]);
}

} // namespace

QList<PixelVectors> availablePixelVectors()
{
    QList<PixelVectors> vectors{PixelVectors::None};
#if defined(MORVANE_PREVIEW_SSE2)
    vectors.append(PixelVectors::Sse2);
#if defined(MORVANE_PREVIEW_WIDE_VECTORS)
    // The processor's and the system's word together: the wide registers must also be saved
    // across task switches.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        vectors.append(PixelVectors::Avx2);
    if (__builtin_cpu_supports("avx512f"))
        vectors.append(PixelVectors::Avx512);
#endif
#endif
    return vectors;
}

namespace {

// Asked once: the answer does not change while the program runs.
PixelVectors widestPixelVectors()
{
    static const PixelVectors widest = availablePixelVectors().constLast();
    return widest;
}

} // namespace

void copyRowAsRgb32(const BottomUpFrame& frame, int y, quint32* target)
{
    copyRow(frame, y, target, PictureReader::ThisProcess, widestPixelVectors());
}

int nearestClipPixel(int from, int size, int clipSize)
{
    const qint64 centre = (2 * static_cast<qint64>(from) + 1) * clipSize / (2 * qint64{size});
    return static_cast<int>(std::clamp<qint64>(centre, 0, clipSize - 1));
}

void copyScaledRgb32(const BottomUpFrame& frame, const QRect& target, const QRect& clip,
                     uchar* bits, qsizetype bytesPerLine)
{
    const QRect shown = target & clip;
    if (!frame.isValid() || shown.isEmpty())
        return;
    // Each column's place in a row is worked out once for all rows: a painter's general
    // transform, working it out for every pixel, took about twice as long.
    std::vector<qsizetype> offsets(static_cast<size_t>(shown.width()));
    for (int x = 0; x < shown.width(); ++x)
        offsets[static_cast<size_t>(x)] =
            qsizetype{4} *
            nearestClipPixel(shown.left() + x - target.left(), target.width(), frame.width);
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const int row = nearestClipPixel(y - target.top(), target.height(), frame.height);
        scaleRow(frame.row(row), offsets.data(),
                 reinterpret_cast<quint32*>(bits + y * bytesPerLine) + shown.left(), shown.width());
    }
#if defined(MORVANE_PREVIEW_SSE2)
    _mm_sfence();
#endif
}

void copyUprightRgb32(const BottomUpFrame& frame, uchar* bits, qsizetype bytesPerLine,
                      PictureReader reader)
{
    copyUprightRgb32(frame, bits, bytesPerLine, reader, widestPixelVectors());
}

void copyUprightRgb32(const BottomUpFrame& frame, uchar* bits, qsizetype bytesPerLine,
                      PictureReader reader, PixelVectors vectors)
{
    // Front to back through AviSynth's memory, so from the picture's bottom row up: walked
    // against the addresses, the processor's prefetching falls behind, and a 1080p frame takes
    // nearly twice as long.
    for (int y = frame.height - 1; y >= 0; --y)
        copyRow(frame, y, reinterpret_cast<quint32*>(bits + y * bytesPerLine), reader, vectors);
#if defined(MORVANE_PREVIEW_SSE2)
    // Stores around the cache become visible to other processors only after a fence.
    if (reader == PictureReader::WindowingSystem)
        _mm_sfence();
#endif
}

bool readBottomUpRgb32(const BottomUpFrame& frame, QImage* picture)
{
    if (!frame.isValid())
        return false;
    const QSize size(frame.width, frame.height);
    if (picture->size() != size || picture->format() != QImage::Format_RGB32) {
        *picture = QImage(size, QImage::Format_RGB32);
        if (picture->isNull())
            return false;
    }
    // bits() detaches a shared picture.
    copyUprightRgb32(frame, picture->bits(), picture->bytesPerLine(), PictureReader::ThisProcess);
    return true;
}

} // namespace morvane::preview
