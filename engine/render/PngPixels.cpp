#include "engine/render/PngPixels.h"

#include <stb/stb_image.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace engine {
namespace {

constexpr int kMostSide = 8192;

std::uint32_t Big32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

bool Is(const unsigned char* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// The predictor of the "Paeth" row filter, as the PNG format defines it.
inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

#if defined(__SSE2__)
// One RGBA pixel in the low four 16-bit lanes, and back.
__m128i LoadPixel(const unsigned char* at) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}
void StorePixel(__m128i lanes, std::uint8_t* at) {
    const std::int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes));
    std::memcpy(at, &v, 4);
}

// A "Paeth" row of RGBA pixels, the four channels of a pixel at once in 16-bit lanes (the
// differences reach +-510): the same predictor, ties broken the same way.
void PaethRow4(const unsigned char* in, const std::uint8_t* prior, std::uint8_t* out, std::size_t width) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xff);
    auto pick = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = zero, c = zero;  // left of the row: zero
    for (std::size_t x = 0; x < width; ++x) {
        const __m128i b = LoadPixel(prior + x * 4);
        const __m128i d = LoadPixel(in + x * 4);
        const __m128i toA = _mm_sub_epi16(b, c);  // p - a
        const __m128i toB = _mm_sub_epi16(a, c);  // p - b
        const __m128i pa = abs16(toA), pb = abs16(toB), pc = abs16(_mm_add_epi16(toA, toB));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest = pick(_mm_cmpeq_epi16(smallest, pa), a, pick(_mm_cmpeq_epi16(smallest, pb), b, c));
        a = _mm_and_si128(_mm_add_epi16(d, nearest), low);
        StorePixel(a, out + x * 4);
        c = b;
    }
}

// A "Sub", "Up" or "Average" row of RGBA pixels (`first`: the top row, with no row above).
void SimpleRow4(int filter, bool first, const unsigned char* in, const std::uint8_t* prior, std::uint8_t* out,
                std::size_t width) {
    const std::size_t bytes = width * 4;
    if (filter == 2) {  // "Up", never on the top row (it reads as "None" there)
        std::size_t k = 0;
        for (; k + 16 <= bytes; k += 16) {
            const __m128i v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)),
                                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + k)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), v);
        }
        for (; k < bytes; ++k) out[k] = static_cast<std::uint8_t>(in[k] + prior[k]);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xff);
    __m128i a = zero;
    for (std::size_t x = 0; x < width; ++x) {
        const __m128i d = LoadPixel(in + x * 4);
        __m128i predicted = a;  // "Sub"
        if (filter == 3) predicted = _mm_srli_epi16(_mm_add_epi16(first ? zero : LoadPixel(prior + x * 4), a), 1);
        a = _mm_and_si128(_mm_add_epi16(d, predicted), low);
        StorePixel(a, out + x * 4);
    }
}
#endif

// Undoes the row filters of `raw` (each row a filter byte, then the row) into `out`, rows of N
// bytes a pixel; false for an unknown filter.
template <int N>
bool Unfilter(const unsigned char* raw, std::size_t width, std::size_t height, std::uint8_t* out) {
    const std::size_t rowBytes = width * N;
    for (std::size_t y = 0; y < height; ++y) {
        const int filter = *raw++;
        const unsigned char* in = raw;
        raw += rowBytes;
        std::uint8_t* c = out + rowBytes * y;
        const std::uint8_t* p = y > 0 ? c - rowBytes : c;  // not read on the top row
        // The row above the first is all zero: its filters reduce to simpler ones.
        const int f = y > 0 ? filter : filter == 2 ? 0 : filter == 4 ? 1 : filter;
#if defined(__SSE2__)
        if constexpr (N == 4) {
            if (f == 1 || f == 2 || f == 3) {
                SimpleRow4(f, y == 0, in, p, c, width);
                continue;
            }
        }
#endif
        switch (f) {
            case 0:
                std::memcpy(c, in, rowBytes);
                break;
            case 1:
                for (std::size_t k = 0; k < N; ++k) c[k] = in[k];
                for (std::size_t k = N; k < rowBytes; ++k) c[k] = static_cast<std::uint8_t>(in[k] + c[k - N]);
                break;
            case 2:
                for (std::size_t k = 0; k < rowBytes; ++k) c[k] = static_cast<std::uint8_t>(in[k] + p[k]);
                break;
            case 3:
                if (y == 0) {
                    for (std::size_t k = 0; k < N; ++k) c[k] = in[k];
                    for (std::size_t k = N; k < rowBytes; ++k) c[k] = static_cast<std::uint8_t>(in[k] + (c[k - N] >> 1));
                } else {
                    for (std::size_t k = 0; k < N; ++k) c[k] = static_cast<std::uint8_t>(in[k] + (p[k] >> 1));
                    for (std::size_t k = N; k < rowBytes; ++k)
                        c[k] = static_cast<std::uint8_t>(in[k] + ((p[k] + c[k - N]) >> 1));
                }
                break;
            case 4:
#if defined(__SSE2__)
                if constexpr (N == 4) {
                    PaethRow4(in, p, c, width);
                    break;
                }
#endif
                for (std::size_t k = 0; k < N; ++k) c[k] = static_cast<std::uint8_t>(in[k] + p[k]);
                for (std::size_t k = N; k < rowBytes; ++k)
                    c[k] = static_cast<std::uint8_t>(in[k] + Paeth(c[k - N], p[k], p[k - N]));
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace

bool PngPixels::DecodePlain(std::string_view png, PngPixels* out) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* bytes = reinterpret_cast<const unsigned char*>(png.data());
    const std::size_t size = png.size();
    if (size < 8 + 25 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        std::memcmp(bytes, kSignature, 8) != 0)
        return false;
    // The header, first.
    const unsigned char* ihdr = bytes + 8;
    if (Big32(ihdr) != 13 || !Is(ihdr + 4, "IHDR")) return false;
    const std::uint32_t w = Big32(ihdr + 8), h = Big32(ihdr + 12);
    const int depth = ihdr[16], color = ihdr[17];
    if (w < 1 || h < 1 || w > kMostSide || h > kMostSide || depth != 8 || (color != 2 && color != 6) || ihdr[18] != 0 ||
        ihdr[19] != 0 || ihdr[20] != 0)
        return false;
    const int channels = color == 6 ? 4 : 3;
    // The data chunks, up to the end chunk; any other chunk the pixels could depend on is left to
    // the general decoder.
    struct DataSpan {
        const unsigned char* at;
        std::uint32_t length;
    };
    std::vector<DataSpan> data;
    std::size_t at = 8 + 25;
    for (;;) {
        if (size - at < 12) return false;
        const std::uint32_t length = Big32(bytes + at);
        const unsigned char* type = bytes + at + 4;
        if (length > (1u << 30) || length > size - at - 12) return false;
        if (Is(type, "IEND")) break;
        if (Is(type, "IDAT")) {
            data.push_back({bytes + at + 8, length});
        } else if (!(type[0] & 0x20) || Is(type, "tRNS")) {
            return false;  // critical (another header, a palette, ...) or changes the pixels
        }
        at += 12 + length;
    }
    if (data.empty()) return false;

    // The same inflating as the general decoder, on the same bytes.
    std::string joined;
    for (const DataSpan& span : data) joined.append(reinterpret_cast<const char*>(span.at), span.length);
    const std::size_t rawLength = (static_cast<std::size_t>(w) * channels + 1) * h;
    int inflated = 0;
    std::unique_ptr<char, decltype(&stbi_image_free)> raw(
        stbi_zlib_decode_malloc_guesssize_headerflag(joined.data(), static_cast<int>(joined.size()),
                                                     static_cast<int>(rawLength), &inflated, 1),
        &stbi_image_free);
    if (!raw || inflated < 0 || static_cast<std::size_t>(inflated) < rawLength) return false;  // damaged or short
    const auto* rows = reinterpret_cast<const unsigned char*>(raw.get());

    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    if (channels == 4) {
        if (!Unfilter<4>(rows, w, h, rgba.data())) return false;
    } else {
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
        if (!Unfilter<3>(rows, w, h, rgb.data())) return false;
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
            rgba[i * 4] = rgb[i * 3];
            rgba[i * 4 + 1] = rgb[i * 3 + 1];
            rgba[i * 4 + 2] = rgb[i * 3 + 2];
            rgba[i * 4 + 3] = 255;
        }
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->rgba = std::move(rgba);
    return true;
}

}  // namespace engine
