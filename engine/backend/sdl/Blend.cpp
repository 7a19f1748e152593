/*
 * Blends, tints and fills rows of 32-bit pixels, four at a time where SSE2 is there and one at a
 * time for what is left, and both ways must give the same colours. Both Over functions blend
 * through OverRow, which rounds with a shift by 8, while OverTinted and FillOver truncate a
 * division by 255, so the two families are not interchangeable. Runs scans a picture's alpha once
 * and keeps only positions, so the Over that takes it needs the same picture beside it. Rectangles
 * must lie inside both pictures.
 */
#include "engine/backend/sdl/Blend.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::blend {

namespace {

#if defined(__SSE2__)
// Four pixels of Over: (s * a >> 8) + (d * (255 - a) >> 8) per channel in 16-bit
// lanes (the products stay below 2^16), a clear source keeps the destination and an
// opaque one replaces it, as SDL does.
inline __m128i Over4(__m128i d, __m128i s) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_srli_epi32(s, 24);
    // A shift by 8 divides by 256, so an opaque 255 would come out as 255 * 255 >> 8 = 254; opaque
    // and clear pixels are therefore picked by mask instead of blended. In between, source 200
    // with alpha 128 over 100 gives (25600 >> 8) + (12700 >> 8) = 100 + 49 = 149.
    const __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
    const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
    // Each pixel's alpha in all four of its 16-bit lanes.
    const __m128i a16 = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    // Unpacking puts pixels 0 and 1 in the low half and 2 and 3 in the high half, so the alphas
    // are spread in that same order.
    const __m128i aLow = _mm_shuffle_epi32(a16, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128i aHigh = _mm_shuffle_epi32(a16, _MM_SHUFFLE(3, 3, 2, 2));
    const __m128i full = _mm_set1_epi16(255);
    const __m128i low = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), aLow), 8),
                                      _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero),
                                                                     _mm_sub_epi16(full, aLow)),
                                                     8));
    const __m128i high = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), aHigh), 8),
                                       _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero),
                                                                      _mm_sub_epi16(full, aHigh)),
                                                      8));
    // The two weights add up to 255, so each sum fits a byte and the saturating pack changes
    // nothing.
    const __m128i mixed = _mm_packus_epi16(low, high);
    const __m128i keep = _mm_or_si128(opaque, clear);
    return _mm_or_si128(_mm_andnot_si128(keep, mixed),
                        _mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, d)));
}

// Tests each group of four for the two cheap cases first: all clear leaves the destination unread,
// all opaque stores the source as it is. Only a group with something else in it pays for Over4.
// Loads and stores are the unaligned kind because a row or run may start at any pixel.
void OverRow(std::uint32_t* dst, const std::uint32_t* src, int w) {
    int x = 0;
    for (; x + 4 <= w; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        // The mask has one bit per byte, so 0xFFFF means that all four pixels matched.
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
        if (clear == 0xFFFF) continue;  // nothing of the source here
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), Over4(d, s));
    }
    // The last 0 to 3 pixels go through the scalar form, which has to round exactly as Over4 does
    // or the right edge would show.
    for (; x < w; ++x) dst[x] = OverPixel(dst[x], src[x]);
}
#else
void OverRow(std::uint32_t* dst, const std::uint32_t* src, int w) {
    for (int x = 0; x < w; ++x) dst[x] = OverPixel(dst[x], src[x]);
}
#endif

constexpr std::uint32_t Div255(std::uint32_t v) { return v / 255; }

}  // namespace

void Over(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h) {
    for (int y = 0; y < h; ++y) {
        // The row offset is widened before the multiplication so that it is not computed in int.
        OverRow(dst + static_cast<std::ptrdiff_t>(y) * dstPitch, src + static_cast<std::ptrdiff_t>(y) * srcPitch, w);
    }
}

// Splits each row into the longest stretches of one kind. A row of 2 clear, 6 opaque and 2 clear
// pixels gives {0, 2}, {2, 6} and {8, 2}. The result describes the alpha at this moment: if the
// picture's alpha changes, the runs have to be built again.
Runs::Runs(const std::uint32_t* pixels, int w, int h, int pitch) {
    firsts_.reserve(static_cast<std::size_t>(h) + 1);
    const auto kindOf = [](std::uint32_t p) {
        const std::uint32_t a = p >> 24;
        return a == 0 ? Kind::Clear : a == 255 ? Kind::Opaque : Kind::Mixed;
    };
    for (int y = 0; y < h; ++y) {
        firsts_.push_back(static_cast<std::uint32_t>(runs_.size()));
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w;) {
            const Kind kind = kindOf(row[x]);
            int end = x + 1;
#if defined(__SSE2__)
            // Four at a time through the long runs (a car's or the globe's middle).
            for (; end + 4 <= w; end += 4) {
                const __m128i alpha =
                    _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + end)), 24);
                const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()));
                const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255)));
                // A mixed run goes on only if none of the four pixels is clear or opaque. When a
                // group fails, the scalar loop below finds the exact end inside it.
                const bool same = kind == Kind::Clear    ? clear == 0xFFFF
                                  : kind == Kind::Opaque ? opaque == 0xFFFF
                                                         : (clear | opaque) == 0;
                if (!same) break;
            }
#endif
            while (end < w && kindOf(row[end]) == kind) ++end;
            runs_.push_back({x, end - x, kind});
            x = end;
        }
    }
    // The closing entry lets end(y) read firsts_[y + 1] for the last row too.
    firsts_.push_back(static_cast<std::uint32_t>(runs_.size()));
}

// Here src is the whole picture the runs were made from, with x and y counted from its corner,
// while dst already points at the first pixel to write. Each run is cut to the columns from x up
// to right: the run {2, 6} with x = 4 and w = 3 becomes 4 to 7 and lands on destination columns 0
// to 2.
void Over(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, const Runs& runs, int x, int y,
          int w, int h) {
    const int right = x + w;
    for (int row = 0; row < h; ++row) {
        std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(row) * dstPitch;
        const std::uint32_t* from = src + static_cast<std::ptrdiff_t>(y + row) * srcPitch;
        for (const Runs::Run* run = runs.begin(y + row); run != runs.end(y + row); ++run) {
            const int start = std::max(run->start, x), end = std::min(run->start + run->length, right);
            if (start >= end) {
                // Runs are in order from left to right, so one that starts at or past the right
                // edge ends the row, while one left of x is only passed over.
                if (run->start >= right) break;
                continue;
            }
            if (run->kind == Runs::Kind::Opaque) std::copy(from + start, from + end, to + (start - x));
            else if (run->kind == Runs::Kind::Mixed) OverRow(to + (start - x), from + start, end - start);
        }
    }
}

// Rounds differently from Over even with a tint of all 255: source 255 with alpha 128 over 0 gives
// 128 here and 127 there.
void OverTinted(std::uint32_t* dst, int dstPitch, const std::uint32_t* src, int srcPitch, int w, int h,
                std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // SDL's general blit: the colour and alpha applied with /255, the colour
    // premultiplied by the alpha, then d * (255 - a) / 255 added.
    const std::uint32_t mod[4] = {b, g, r, a};
    const auto pixel = [&](std::uint32_t s, std::uint32_t d) {
        const std::uint32_t sa = Div255((s >> 24) * a);
        // The scalar form keeps the destination's top byte, while the vector form blends its alpha
        // lane into it; only the three colour bytes have to agree.
        std::uint32_t out = d & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t sc = Div255(Div255(((s >> (8 * c)) & 0xFF) * mod[c]) * sa);
            out |= (sc + Div255((255 - sa) * ((d >> (8 * c)) & 0xFF))) << (8 * c);
        }
        return out;
    };
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi16(255);
    const auto m16 = [&](int i) { return static_cast<short>(mod[i]); };
    const __m128i tint = _mm_set_epi16(m16(3), m16(2), m16(1), m16(0), m16(3), m16(2), m16(1), m16(0));
    // v / 255 for v up to 255 * 255, exactly: (v + 1 + (v >> 8)) >> 8.
    const auto div255 = [&](__m128i v) {
        // The largest input, 65025, sums to 65025 + 1 + 254 = 65280, which still fits 16 unsigned
        // bits, and 65280 >> 8 = 255.
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    // Two pixels in 16-bit lanes.
    const auto two = [&](__m128i s16, __m128i d16) {
        const __m128i t = div255(_mm_mullo_epi16(s16, tint));  // colour and alpha tinted
        // Copies each pixel's tinted alpha, its lane 3, over all four of its lanes.
        const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i sc = div255(_mm_mullo_epi16(t, sa));
        // The first term is at most sa and the second at most 255 - sa, so the sum cannot pass
        // 255.
        return _mm_add_epi16(sc, div255(_mm_mullo_epi16(d16, _mm_sub_epi16(full, sa))));
    };
#endif
    for (int y = 0; y < h; ++y) {
        std::uint32_t* to = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
        const std::uint32_t* from = src + static_cast<std::ptrdiff_t>(y) * srcPitch;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + x));
            const __m128i low = two(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i high = two(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(low, high));
        }
#endif
        for (; x < w; ++x) to[x] = pixel(from[x], to[x]);
    }
}

void Fill(std::uint32_t* dst, int pitch, int w, int h, std::uint32_t xrgb) {
    for (int y = 0; y < h; ++y) std::fill_n(dst + static_cast<std::ptrdiff_t>(y) * pitch, w, xrgb);
}

void FillOver(std::uint32_t* dst, int pitch, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
              std::uint8_t a) {
    // The colour's share is the same for every pixel, so it is worked out once. Red 200 with alpha
    // 128 gives 25600 / 255 = 100, and over a red of 100 the pixel adds 127 * 100 / 255 = 49,
    // making 149. Alpha 0 leaves the pixels unchanged.
    const std::uint32_t inverse = 255u - a;
    const std::uint32_t colour[3] = {Div255(std::uint32_t{b} * a), Div255(std::uint32_t{g} * a),
                                     Div255(std::uint32_t{r} * a)};
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = dst + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t d = row[x];
            std::uint32_t out = d & 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                out |= (colour[c] + Div255(inverse * ((d >> (8 * c)) & 0xFF))) << (8 * c);
            }
            row[x] = out;
        }
    }
}

}  // namespace engine::blend
