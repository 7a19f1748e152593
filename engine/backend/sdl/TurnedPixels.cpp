#include "engine/backend/sdl/TurnedPixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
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
}

void TurnSource::Turn(double clockwise, bool flipX, bool flipY, std::uint32_t* out, int outWidth,
                      int outHeight) const {
    if (outWidth <= 0 || outHeight <= 0) return;
    if (empty()) {
        std::fill_n(out, static_cast<std::size_t>(outWidth) * outHeight, 0u);
        return;
    }
    // Each output pixel's centre turned back onto the picture: (x, y) on screen came from
    // (cos x + sin y, -sin x + cos y) about the centres; a flip mirrors that position.
    const double radians = clockwise * std::numbers::pi / 180;
    const double cs = std::cos(radians), sn = std::sin(radians);
    const double mirrorX = flipX ? -1 : 1, mirrorY = flipY ? -1 : 1;
    const auto fixed = [](double v) { return static_cast<std::int32_t>(std::lround(v * kOne)); };
    const std::int32_t stepX = fixed(mirrorX * cs), stepY = fixed(-mirrorY * sn);  // per output pixel to the right
    const int stride = width_ + 2;
    const std::uint32_t* source = padded_.data();
#if defined(__SSE2__)
    const Weights& weights = TapWeights();
#endif
    const double u0 = 0.5 - outWidth * 0.5;
    for (int y = 0; y < outHeight; ++y) {
        const double v = y + 0.5 - outHeight * 0.5;
        // In padded pixels, whose centres sit at whole numbers (the border is pixel 0).
        std::int32_t px = fixed(mirrorX * (cs * u0 + sn * v) + width_ * 0.5 + 0.5);
        std::int32_t py = fixed(mirrorY * (-sn * u0 + cs * v) + height_ * 0.5 + 0.5);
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
