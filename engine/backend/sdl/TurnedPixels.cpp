#include "engine/backend/sdl/TurnedPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Eight pixels at a time where the processor has AVX2, chosen when Turn runs; the
// functions that use it carry their own target, so the rest of the build stays plain
// x86-64.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CARMERGE_TURN_AVX2 1
#include <immintrin.h>
#endif

namespace engine {

namespace {

constexpr int kFraction = 16;  // bits after the point of a sampling position
constexpr std::int32_t kOne = 1 << kFraction;

std::uint32_t Premultiplied(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    const auto scaled = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scaled((p >> 16) & 0xFF) << 16) | (scaled((p >> 8) & 0xFF) << 8) | scaled(p & 0xFF);
}

// 255 * 2^16 / a, rounded: a premultiplied channel times it, shifted, is the straight one.
constexpr std::array<std::uint32_t, 256> kUnpremultiply = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t a = 1; a < 256; ++a) table[a] = (255u * 65536u + a / 2) / a;
    return table;
}();

std::uint32_t Straight(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255 || a == 0) return a == 0 ? 0 : p;
    const std::uint32_t k = kUnpremultiply[a];
    const auto channel = [k](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * k + 0x8000) >> 16); };
    return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

#if !defined(__SSE2__)
// a + (b - a) * f / 256 in each of the four channels, two at a time in one register.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}
#endif

#if defined(__SSE2__)
// The four taps at `at` (two here, two a row below) blended by the fractions, each
// channel in a 16-bit lane: the same sums as the scalar Lerp, four channels at once.
struct Weights {
    __m128i row[256];     // 256 - f, then f, four lanes each: the columns' shares
    __m128i below[256];   // f in every lane
    __m128i above[256];   // 256 - f in every lane
    Weights() {
        for (int f = 0; f < 256; ++f) {
            const auto g = static_cast<short>(256 - f), h = static_cast<short>(f);
            row[f] = _mm_set_epi16(h, h, h, h, g, g, g, g);
            below[f] = _mm_set1_epi16(h);
            above[f] = _mm_set1_epi16(g);
        }
    }
};
const Weights& TapWeights() {
    static const Weights weights;
    return weights;
}

inline std::uint32_t Sample(const Weights& w, const std::uint32_t* at, int stride, std::uint32_t fx,
                            std::uint32_t fy) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), zero);
    __m128i v = _mm_add_epi16(_mm_mullo_epi16(top, w.above[fy]), _mm_mullo_epi16(bottom, w.below[fy]));
    v = _mm_srli_epi16(_mm_add_epi16(v, half), 8);
    __m128i h = _mm_mullo_epi16(v, w.row[fx]);
    h = _mm_add_epi16(h, _mm_srli_si128(h, 8));
    h = _mm_srli_epi16(_mm_add_epi16(h, half), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
}
#endif

// Where each output row starts on the padded picture, in fixed point, and how far one
// pixel to the right moves: the one walk both paths take.
struct Walk {
    double cs, sn, mirrorX, mirrorY, u0, halfOutHeight, halfWidth, halfHeight;
    std::int32_t stepX, stepY;

    static std::int32_t Fixed(double v) { return static_cast<std::int32_t>(std::lround(v * kOne)); }

    // Each output pixel's centre turned back onto the picture: (x, y) on screen came from
    // (cos x + sin y, -sin x + cos y) about the centres; a flip mirrors that position.
    Walk(double clockwise, bool flipX, bool flipY, int width, int height, int outWidth, int outHeight) {
        const double radians = clockwise * std::numbers::pi / 180;
        cs = std::cos(radians);
        sn = std::sin(radians);
        mirrorX = flipX ? -1 : 1;
        mirrorY = flipY ? -1 : 1;
        stepX = Fixed(mirrorX * cs);
        stepY = Fixed(-mirrorY * sn);
        u0 = 0.5 - outWidth * 0.5;
        halfOutHeight = outHeight * 0.5;
        halfWidth = width * 0.5;
        halfHeight = height * 0.5;
    }

    void Start(int y, std::int32_t& px, std::int32_t& py) const {
        const double v = y + 0.5 - halfOutHeight;
        // In padded pixels, whose centres sit at whole numbers (the border is pixel 0).
        px = Fixed(mirrorX * (cs * u0 + sn * v) + halfWidth + 0.5);
        py = Fixed(mirrorY * (-sn * u0 + cs * v) + halfHeight + 0.5);
    }
};

#if defined(CARMERGE_TURN_AVX2)
#define CARMERGE_AVX2 __attribute__((target("avx2")))

constexpr int kBlockShift = 3;  // clear blocks are 8 x 8 tap origins

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Narrows [first, last) to the x where lo <= p + x * step <= hi.
void Clip(std::int64_t p, std::int64_t step, std::int64_t lo, std::int64_t hi, std::int64_t& first,
          std::int64_t& last) {
    if (step == 0) {
        if (p < lo || p > hi) last = first;
        return;
    }
    if (step < 0) {  // mirrored: -p + x * -step within [-hi, -lo]
        Clip(-p, -step, -hi, -lo, first, last);
        return;
    }
    first = std::max(first, -FloorDiv(p - lo, step));  // ceil((lo - p) / step)
    last = std::min(last, FloorDiv(hi - p, step) + 1);
}

// A padded pixel and the one below it, byte by byte (blue, blue below, green, ...), each
// byte's top bit flipped: the layout the AVX2 path reads four taps from at once.
std::uint64_t Column(std::uint32_t top, std::uint32_t bottom) {
    const auto spread = [](std::uint64_t v) {  // byte i to byte 2i
        v = (v | v << 16) & 0x0000FFFF0000FFFFu;
        return (v | v << 8) & 0x00FF00FF00FF00FFu;
    };
    return (spread(top) | spread(bottom) << 8) ^ 0x8080808080808080u;
}

// What the AVX2 path reads.
struct Taps {
    const std::uint32_t* padded;
    const std::uint64_t* columns;  // Column of each padded pixel and the one below
    const std::uint8_t* clear;     // Fast::clearBlocks
    int stride, blocksWide;
};

// The 16-bit lane at byte 4n of each half in all eight 16-bit lanes of that half.
CARMERGE_AVX2 inline __m256i Spread(__m256i f, int n) {
    const char b = static_cast<char>(4 * n), c = static_cast<char>(4 * n + 1);
    return _mm256_shuffle_epi8(f, _mm256_setr_epi8(b, c, b, c, b, c, b, c, b, c, b, c, b, c, b, c, b, c, b, c, b, c,
                                                   b, c, b, c, b, c, b, c, b, c));
}

// The same from lanes at bytes 4n and 4n + 4, four 16-bit lanes each.
CARMERGE_AVX2 inline __m256i SpreadPair(__m256i f, int n) {
    const char b = static_cast<char>(4 * n), c = static_cast<char>(4 * n + 1), d = static_cast<char>(4 * n + 4),
               e = static_cast<char>(4 * n + 5);
    return _mm256_shuffle_epi8(f, _mm256_setr_epi8(b, c, b, c, b, c, b, c, d, e, d, e, d, e, d, e, b, c, b, c, b, c,
                                                   b, c, d, e, d, e, d, e, d, e));
}

// Down the column as Sample does, (t * (256 - f) + b * f + 128) >> 8, for the Column pairs
// in `taps` and weights 255 - f and f in the low and high byte of each 16-bit lane. With
// the top bits flipped, t and b are signed t - 128 and b - 128, so the byte products add
// up to (255 - f) t + f b - 32640 without saturating; t + 32768 more makes the sum, which
// fits 16 bits.
CARMERGE_AVX2 inline __m256i DownColumn(__m256i taps, __m256i weights) {
    const __m256i top = _mm256_xor_si256(_mm256_and_si256(taps, _mm256_set1_epi16(0xFF)), _mm256_set1_epi16(-0x7F80));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(weights, taps), top), 8);
}

// Across, a * (256 - f) + b * f rounded down by 256 in 16-bit lanes, as Sample sums it.
// That is (a << 8) + (b - a) * f, and the sum fits 16 bits, so lanes that wrap on the
// way still end on it.
CARMERGE_AVX2 inline __m256i Across(__m256i a, __m256i b, __m256i f) {
    const __m256i sum = _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f));
    return _mm256_srli_epi16(_mm256_add_epi16(sum, _mm256_set1_epi16(128)), 8);
}

// One channel of Straight: min(255, (c * k + 0x8000) >> 16), back in its place.
CARMERGE_AVX2 inline __m256i StraightChannel(__m256i p, __m256i k, int shift) {
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(p, shift), byte);
    const __m256i straight =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c, k), _mm256_set1_epi32(0x8000)), 16);
    return _mm256_slli_epi32(_mm256_min_epu32(straight, byte), shift);
}

// The four taps of pixel `a` in the low half, of pixel `b` in the high one.
CARMERGE_AVX2 inline __m256i TapsOf(const std::uint64_t* columns, std::uint32_t a, std::uint32_t b) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + a));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + b)), 1);
}

// Eight pixels sampled and un-premultiplied exactly as Sample and Straight do each. `px`, `py`
// hold their positions; every tap they read is inside the padded picture.
CARMERGE_AVX2 inline __m256i TurnedPixels8(const Taps& taps, __m256i px, __m256i py) {
    const __m256i byte = _mm256_set1_epi32(0xFF), zero = _mm256_setzero_si256();
    alignas(32) std::uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(py, kFraction), _mm256_set1_epi32(taps.stride)),
                                        _mm256_srai_epi32(px, kFraction)));
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(px, kFraction - 8), byte);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(py, kFraction - 8), byte);
    const __m256i wy = _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(fy, 8), fy), byte);  // 255 - fy, fy
    // Each register holds one pixel's left and right column per half (pixels 0|4, 1|5,
    // 2|6, 3|7), so the fractions of lane n of each half go with it.
    const __m256i v04 = DownColumn(TapsOf(taps.columns, at[0], at[4]), Spread(wy, 0));
    const __m256i v15 = DownColumn(TapsOf(taps.columns, at[1], at[5]), Spread(wy, 1));
    const __m256i v26 = DownColumn(TapsOf(taps.columns, at[2], at[6]), Spread(wy, 2));
    const __m256i v37 = DownColumn(TapsOf(taps.columns, at[3], at[7]), Spread(wy, 3));
    // Then across: the left columns of two pixels against their right ones.
    const __m256i h0145 = Across(_mm256_unpacklo_epi64(v04, v15), _mm256_unpackhi_epi64(v04, v15), SpreadPair(fx, 0));
    const __m256i h2367 = Across(_mm256_unpacklo_epi64(v26, v37), _mm256_unpackhi_epi64(v26, v37), SpreadPair(fx, 2));
    const __m256i p = _mm256_packus_epi16(h0145, h2367);  // pixels 0 to 7 in order
    // Straight's table maps alpha 255 to the same channels and 0 to nothing, so eight
    // pixels that are all opaque or clear are done.
    const __m256i alpha = _mm256_srli_epi32(p, 24);
    const __m256i plain = _mm256_or_si256(_mm256_cmpeq_epi32(p, zero), _mm256_cmpeq_epi32(alpha, byte));
    if (_mm256_movemask_epi8(plain) == -1) return p;
    const __m256i k = _mm256_i32gather_epi32(reinterpret_cast<const int*>(kUnpremultiply.data()), alpha, 4);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(alpha, 24), StraightChannel(p, k, 16)),
                           _mm256_or_si256(StraightChannel(p, k, 8), StraightChannel(p, k, 0)));
}

// `count` pixels of a row, all of whose taps are inside the picture, from (px, py) on.
CARMERGE_AVX2 void TurnSpanAvx2(const Taps& taps, std::int32_t px, std::int32_t py, std::int32_t stepX,
                                std::int32_t stepY, std::uint32_t* out, int count) {
    if (count < 8) {  // one at a time, as TurnReference does
        const Weights& weights = TapWeights();
        for (int x = 0; x < count; ++x, px += stepX, py += stepY) {
            const std::uint32_t* at =
                taps.padded + static_cast<std::ptrdiff_t>(py >> kFraction) * taps.stride + (px >> kFraction);
            out[x] = Straight(Sample(weights, at, taps.stride, (static_cast<std::uint32_t>(px) >> (kFraction - 8)) & 0xFF,
                                     (static_cast<std::uint32_t>(py) >> (kFraction - 8)) & 0xFF));
        }
        return;
    }
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i alongX = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(stepX));
    const __m256i alongY = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(stepY));
    // Eight pixels reach at most two blocks each way; the block of their least origin is
    // marked clear when it and the blocks right of and below it are.
    const std::int32_t leastX = std::min(0, 7 * stepX), leastY = std::min(0, 7 * stepY);
    constexpr int kToBlock = kFraction + kBlockShift;
    // The last eight end the span exactly, overlapping the eight before when the count is
    // not a multiple of eight (they compute the same pixels again).
    for (int x = 0;; x += 8) {
        if (x > count - 8) x = count - 8;
        const std::int32_t ax = px + x * stepX, ay = py + x * stepY;
        __m256i pixels = _mm256_setzero_si256();
        if (!taps.clear[((ay + leastY) >> kToBlock) * taps.blocksWide + ((ax + leastX) >> kToBlock)])
            pixels = TurnedPixels8(taps, _mm256_add_epi32(_mm256_set1_epi32(ax), alongX),
                                   _mm256_add_epi32(_mm256_set1_epi32(ay), alongY));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
        if (x == count - 8) break;
    }
}
#endif

}  // namespace

TurnSource::TurnSource(const std::uint32_t* pixels, int width, int height, int pitch)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    if (empty()) return;
    const int stride = width_ + 2;
    padded_.assign(static_cast<std::size_t>(stride) * (height_ + 2), 0);
    double farthest = 0;  // squared
    const auto corner = [](int i, int size) { return std::max(std::fabs(i - size * 0.5), std::fabs(i + 1 - size * 0.5)); };
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint32_t* to = padded_.data() + static_cast<std::ptrdiff_t>(y + 1) * stride + 1;
        const double dy = corner(y, height_);
        for (int x = 0; x < width_; ++x) {
            to[x] = Premultiplied(row[x]);
            if (row[x] >> 24) {
                const double dx = corner(x, width_);
                farthest = std::max(farthest, dx * dx + dy * dy);
            }
        }
    }
    reach_ = std::sqrt(farthest);

#if defined(CARMERGE_TURN_AVX2)
    if (!__builtin_cpu_supports("avx2")) return;
    std::vector<std::uint64_t>& columns = fast_.columns;
    columns.resize(static_cast<std::size_t>(stride) * (height_ + 1));
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = Column(padded_[i], padded_[i + stride]);
    // Tap origins run from 0 to width (height); a block of 8 x 8 origins reads the 9 x 9
    // padded pixels from its corner. Blocks past the last origins are clear.
    const int wide = (width_ >> kBlockShift) + 2, high = (height_ >> kBlockShift) + 2;
    std::vector<std::uint8_t> own(static_cast<std::size_t>(wide) * high, 1);
    for (int by = 0; by < high; ++by)
        for (int bx = 0; bx < wide; ++bx) {
            const int x0 = bx << kBlockShift, y0 = by << kBlockShift;
            const int x1 = std::min(x0 + (1 << kBlockShift), stride - 1), y1 = std::min(y0 + (1 << kBlockShift), height_ + 1);
            bool clear = true;
            for (int y = y0; y <= y1 && clear; ++y) {
                const std::uint32_t* row = padded_.data() + static_cast<std::ptrdiff_t>(y) * stride;
                for (int x = x0; x <= x1; ++x) clear = clear && row[x] == 0;
            }
            own[static_cast<std::size_t>(by) * wide + bx] = clear;
        }
    fast_.clearBlocks.assign(own.size(), 1);
    fast_.blocksWide = wide;
    for (int by = 0; by + 1 < high; ++by)
        for (int bx = 0; bx + 1 < wide; ++bx) {
            const std::size_t b = static_cast<std::size_t>(by) * wide + bx;
            fast_.clearBlocks[b] = own[b] & own[b + 1] & own[b + wide] & own[b + wide + 1];
        }
#endif
}

void TurnSource::Turn(double clockwise, bool flipX, bool flipY, std::uint32_t* out, int outWidth,
                      int outHeight) const {
#if defined(CARMERGE_TURN_AVX2)
    if (outWidth <= 0 || outHeight <= 0 || fast_.columns.empty()) {
        TurnReference(clockwise, flipX, flipY, out, outWidth, outHeight);
        return;
    }
    const Walk walk(clockwise, flipX, flipY, width_, height_, outWidth, outHeight);
    const Taps taps{padded_.data(), fast_.columns.data(), fast_.clearBlocks.data(), width_ + 2, fast_.blocksWide};
    // Tap origins from 0 to width (height) read only the padded picture.
    const std::int64_t lastX = (static_cast<std::int64_t>(width_) + 1) * kOne - 1;
    const std::int64_t lastY = (static_cast<std::int64_t>(height_) + 1) * kOne - 1;
    for (int y = 0; y < outHeight; ++y) {
        std::int32_t px = 0, py = 0;
        walk.Start(y, px, py);
        std::int64_t first = 0, last = outWidth;
        Clip(px, walk.stepX, 0, lastX, first, last);
        Clip(py, walk.stepY, 0, lastY, first, last);
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * outWidth;
        if (first >= last) {  // the row misses the picture
            std::fill(row, row + outWidth, 0u);
            continue;
        }
        const int x0 = static_cast<int>(first), x1 = static_cast<int>(last);
        std::fill(row, row + x0, 0u);
        TurnSpanAvx2(taps, px + x0 * walk.stepX, py + x0 * walk.stepY, walk.stepX, walk.stepY, row + x0, x1 - x0);
        std::fill(row + x1, row + outWidth, 0u);
    }
#else
    TurnReference(clockwise, flipX, flipY, out, outWidth, outHeight);
#endif
}

void TurnSource::TurnReference(double clockwise, bool flipX, bool flipY, std::uint32_t* out, int outWidth,
                               int outHeight) const {
    if (outWidth <= 0 || outHeight <= 0) return;
    if (empty()) {
        std::fill_n(out, static_cast<std::size_t>(outWidth) * outHeight, 0u);
        return;
    }
    const Walk walk(clockwise, flipX, flipY, width_, height_, outWidth, outHeight);
    const std::int32_t stepX = walk.stepX, stepY = walk.stepY;
    const int stride = width_ + 2;
    const std::uint32_t* source = padded_.data();
#if defined(__SSE2__)
    const Weights& weights = TapWeights();
#endif
    for (int y = 0; y < outHeight; ++y) {
        std::int32_t px = 0, py = 0;
        walk.Start(y, px, py);
        std::uint32_t* row = out + static_cast<std::ptrdiff_t>(y) * outWidth;
        for (int x = 0; x < outWidth; ++x, px += stepX, py += stepY) {
            const std::int32_t ix = px >> kFraction, iy = py >> kFraction;
            if (static_cast<std::uint32_t>(ix) > static_cast<std::uint32_t>(width_) ||
                static_cast<std::uint32_t>(iy) > static_cast<std::uint32_t>(height_)) {
                row[x] = 0;
                continue;
            }
            const std::uint32_t* at = source + static_cast<std::ptrdiff_t>(iy) * stride + ix;
            // Where all four taps are clear (a round picture's corners, a ring's hole)
            // there is nothing to blend.
            if ((at[0] | at[1] | at[stride] | at[stride + 1]) == 0) {
                row[x] = 0;
                continue;
            }
            const std::uint32_t fx = (static_cast<std::uint32_t>(px) >> (kFraction - 8)) & 0xFF;
            const std::uint32_t fy = (static_cast<std::uint32_t>(py) >> (kFraction - 8)) & 0xFF;
#if defined(__SSE2__)
            row[x] = Straight(Sample(weights, at, stride, fx, fy));
#else
            const std::uint32_t top = Lerp(at[0], at[1], fx), bottom = Lerp(at[stride], at[stride + 1], fx);
            row[x] = Straight(Lerp(top, bottom, fy));
#endif
        }
    }
}

}  // namespace engine
