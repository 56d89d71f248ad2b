#include "preview/frameimage.h"

#include <QtEndian>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)
#define MORVANE_PREVIEW_SSE2 1
#include <emmintrin.h>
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
#if defined(MORVANE_PREVIEW_SSE2)

// Copies pixels from `x` on, four at a time while four are left; returns where it stopped.
template <bool streaming>
int copyPixelVectors(const uchar* source, quint32* target, int x, int width)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(opaqueAlpha));
    for (; x + 4 <= width; x += 4) {
        const auto* in = reinterpret_cast<const __m128i*>(source + x * 4);
        auto* out = reinterpret_cast<__m128i*>(target + x);
        const __m128i pixels = _mm_or_si128(_mm_loadu_si128(in), alpha);
        if constexpr (streaming)
            _mm_stream_si128(out, pixels);
        else
            _mm_storeu_si128(out, pixels);
    }
    return x;
}

// Copies the first pixels of a row, as many as the vectors take, and says how many.
int copyPixelBlocks(const uchar* source, quint32* target, int width, PictureReader reader)
{
    if (reader == PictureReader::ThisProcess)
        return copyPixelVectors<false>(source, target, 0, width);
    // Stores around the cache take 16-byte aligned addresses.
    int x = 0;
    for (; x < width && (reinterpret_cast<quintptr>(target + x) & 15) != 0; ++x)
        target[x] = opaquePixel(source + x * 4);
    return copyPixelVectors<true>(source, target, x, width);
}

#else

int copyPixelBlocks(const uchar* source, quint32* target, int width, PictureReader)
{
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        return 0;
    // Without those vectors: a plain copy, then fixed-size blocks the compiler vectorises, set
    // A while the row is still in the cache.
    constexpr int block = 16;
    const int blocks = width / block * block;
    std::memcpy(target, source, static_cast<size_t>(blocks) * 4);
    for (int x = 0; x < blocks; x += block) {
        for (int i = 0; i < block; ++i)
            target[x + i] |= opaqueAlpha;
    }
    return blocks;
}

#endif

void copyRow(const BottomUpFrame& frame, int y, quint32* target, PictureReader reader)
{
    const uchar* source = frame.row(y);
    for (int x = copyPixelBlocks(source, target, frame.width, reader); x < frame.width; ++x)
        target[x] = opaquePixel(source + x * 4);
}

} // namespace

void copyRowAsRgb32(const BottomUpFrame& frame, int y, quint32* target)
{
    copyRow(frame, y, target, PictureReader::ThisProcess);
}

void copyUprightRgb32(const BottomUpFrame& frame, uchar* bits, qsizetype bytesPerLine,
                      PictureReader reader)
{
    // Front to back through AviSynth's memory, so from the picture's bottom row up: walked
    // against the addresses, the processor's prefetching falls behind, and a 1080p frame takes
    // nearly twice as long.
    for (int y = frame.height - 1; y >= 0; --y)
        copyRow(frame, y, reinterpret_cast<quint32*>(bits + y * bytesPerLine), reader);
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
