// Turning pixels about the picture's centre: quarter turns and flips move every pixel
// exactly where it belongs, what the picture does not reach stays transparent, a
// half-covered edge keeps its colour instead of darkening toward the transparent
// outside, and the fast path gives the plain one's pixels exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/backend/sdl/TurnedPixels.h"

namespace {

constexpr int kW = 4, kH = 2;

// Every pixel opaque and different: 0xFF, then its column and row.
std::vector<std::uint32_t> Picture() {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) pixels.push_back(0xFF000000u | (static_cast<std::uint32_t>(x) << 16) | (static_cast<std::uint32_t>(y) << 8) | 0x40);
    return pixels;
}

std::uint32_t Source(int x, int y) { return Picture()[static_cast<std::size_t>(y * kW + x)]; }

struct Case {
    const char* name;
    double clockwise;
    bool flipX, flipY;
    int outW, outH;
    // The source pixel that output pixel (x, y) of the inner area shows.
    std::uint32_t (*expected)(int x, int y);
};

TEST(TurnedPixelsTest, QuarterTurnsAndFlipsPutEveryPixelInItsPlace) {
    const std::vector<std::uint32_t> picture = Picture();
    const engine::TurnSource source(picture.data(), kW, kH, kW);
    // Outputs a pixel larger on each side: the picture sits in the middle, its border clear.
    const Case cases[] = {
        {"none", 0, false, false, kW + 2, kH + 2, [](int x, int y) { return Source(x, y); }},
        {"flip x", 0, true, false, kW + 2, kH + 2, [](int x, int y) { return Source(kW - 1 - x, y); }},
        {"flip y", 0, false, true, kW + 2, kH + 2, [](int x, int y) { return Source(x, kH - 1 - y); }},
        {"half turn", 180, false, false, kW + 2, kH + 2, [](int x, int y) { return Source(kW - 1 - x, kH - 1 - y); }},
        // A quarter clockwise on screen: the left column becomes the top row, read right to left.
        {"quarter clockwise", 90, false, false, kH + 2, kW + 2, [](int x, int y) { return Source(y, kH - 1 - x); }},
        {"quarter back", -90, false, false, kH + 2, kW + 2, [](int x, int y) { return Source(kW - 1 - y, x); }},
        {"quarter, flipped first", 90, true, false, kH + 2, kW + 2,
         [](int x, int y) { return Source(kW - 1 - y, kH - 1 - x); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.outW * c.outH), 0x12345678u);
        source.Turn(c.clockwise, c.flipX, c.flipY, out.data(), c.outW, c.outH);
        for (int y = 0; y < c.outH; ++y)
            for (int x = 0; x < c.outW; ++x) {
                const std::uint32_t got = out[static_cast<std::size_t>(y * c.outW + x)];
                const bool border = x == 0 || y == 0 || x == c.outW - 1 || y == c.outH - 1;
                EXPECT_EQ(got, border ? 0u : c.expected(x - 1, y - 1)) << "at " << x << "," << y;
            }
    }
}

TEST(TurnedPixelsTest, ATurnedEdgeFadesOutInItsOwnColour) {
    // A red square with a transparent (black) surround, turned by an odd angle: every
    // pixel with some alpha keeps the square's red, however little alpha it has.
    constexpr int kSide = 16;
    std::vector<std::uint32_t> square(kSide * kSide, 0xFFC02010u);
    const engine::TurnSource source(square.data(), kSide, kSide, kSide);
    constexpr int kOut = 26;
    std::vector<std::uint32_t> out(kOut * kOut);
    source.Turn(27, false, false, out.data(), kOut, kOut);
    int partial = 0, opaque = 0, clear = 0;
    for (std::uint32_t p : out) {
        const std::uint32_t a = p >> 24;
        if (a == 0) {
            EXPECT_EQ(p, 0u);
            ++clear;
            continue;
        }
        a == 255 ? ++opaque : ++partial;
        // Un-premultiplied from few bits of alpha, a channel may be off by a few.
        if (a >= 32) {
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 0xC0, 4) << std::hex << p;
            EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x20, 4) << std::hex << p;
            EXPECT_NEAR(static_cast<int>(p & 0xFF), 0x10, 4) << std::hex << p;
        }
    }
    EXPECT_GT(opaque, 150);   // most of the 256 pixels' area
    EXPECT_GT(partial, 30);   // the smoothed rim
    EXPECT_GT(clear, 150);    // the corners of the turned bounds
    // The area is kept: alpha summed over the output is the square's.
    double alpha = 0;
    for (std::uint32_t p : out) alpha += (p >> 24) / 255.0;
    EXPECT_NEAR(alpha, kSide * kSide, kSide * kSide * 0.02);
}

// The reach sets a picture's turn step and the size of its turned copy: it must cover
// every painted pixel's far corner and no more.
TEST(TurnedPixelsTest, ReachIsTheFarthestPaintedCorner) {
    constexpr int kSide = 10;
    struct Case {
        const char* name;
        bool (*painted)(int x, int y);
        double reach;
    };
    const Case cases[] = {
        {"full square", [](int, int) { return true; }, std::hypot(5.0, 5.0)},
        {"one pixel beside the centre", [](int x, int y) { return x == 5 && y == 5; }, std::hypot(1.0, 1.0)},
        {"a disc", [](int x, int y) { return (x - 4.5) * (x - 4.5) + (y - 4.5) * (y - 4.5) <= 9; },
         std::hypot(3.0, 2.0)},  // pixel (7, 6) and the like: its corner (8, 7) is 3 and 2 from the centre
        {"nothing", [](int, int) { return false; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) pixels.push_back(c.painted(x, y) ? 0x80FFFFFFu : 0x00FFFFFFu);
        EXPECT_NEAR(engine::TurnSource(pixels.data(), kSide, kSide, kSide).reach(), c.reach, 1e-9);
    }
}

// A random picture in one of four kinds: any alpha per pixel (0 and 255 often), a disc
// with a soft edge and maybe a hole, opaque with clear rectangles cut out, or clear with
// a few faint or solid dots (the hardest for skipping clear blocks). Clear pixels keep
// random colour channels, as a drawn picture's do.
std::vector<std::uint32_t> RandomPicture(std::mt19937& random, int w, int h) {
    std::uniform_int_distribution<std::uint32_t> any(0, 0xFFFFFFFFu);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    const auto alphaOf = [&](std::uint32_t& p, std::uint32_t a) { p = (p & 0x00FFFFFFu) | (a << 24); };
    const int kind = static_cast<int>(random() % 4);
    for (std::uint32_t& p : pixels) p = any(random);
    if (kind == 0) {
        for (std::uint32_t& p : pixels) {
            const std::uint32_t pick = random() % 4;
            alphaOf(p, pick == 0 ? 0 : pick == 1 ? 255 : p >> 24);
        }
    } else if (kind == 1) {
        const double outer = std::max(w, h) * std::uniform_real_distribution<double>(0.2, 0.6)(random);
        const double inner = random() % 2 ? outer * 0.5 : -1;
        const double soft = std::uniform_real_distribution<double>(0.5, 4)(random);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const double d = std::hypot(x + 0.5 - w * 0.5, y + 0.5 - h * 0.5);
                const double cover = std::clamp(std::min(outer - d, inner < 0 ? outer : d - inner) / soft, 0.0, 1.0);
                alphaOf(pixels[static_cast<std::size_t>(y) * w + x], static_cast<std::uint32_t>(std::lround(cover * 255)));
            }
    } else if (kind == 2) {
        for (std::uint32_t& p : pixels) alphaOf(p, 255);
        for (int cuts = static_cast<int>(random() % 4); cuts > 0; --cuts) {
            const int x0 = static_cast<int>(random() % w), y0 = static_cast<int>(random() % h);
            const int x1 = std::min(w, x0 + 1 + static_cast<int>(random() % w)), y1 = std::min(h, y0 + 1 + static_cast<int>(random() % h));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) alphaOf(pixels[static_cast<std::size_t>(y) * w + x], 0);
        }
    } else {
        for (std::uint32_t& p : pixels) alphaOf(p, 0);
        for (int dots = 1 + static_cast<int>(random() % 6); dots > 0; --dots)
            alphaOf(pixels[random() % pixels.size()], random() % 2 ? 1 + random() % 255 : 255);
    }
    return pixels;
}

// Turn takes eight pixels at a time where the processor allows (and skips clear blocks);
// TurnReference is the plain path it must equal, for any picture, angle, flip and size.
TEST(TurnedPixelsTest, FastTurnEqualsThePlainOneBitForBit) {
    std::mt19937 random(20240611);
    const double special[] = {0, 90, -90, 180, 270, 45, 1e-4, -1e-4, 359.9999, 0.5};
    int mismatched = 0;
    for (int round = 0; round < 400 && mismatched < 5; ++round) {
        // Mostly small pictures, tiny and odd ones among them; some large enough for the
        // clear blocks and long spans.
        const int most = round % 10 == 0 ? 150 : round % 3 == 0 ? 3 : 40;
        const int w = 1 + static_cast<int>(random() % most), h = 1 + static_cast<int>(random() % most);
        const int pitch = w + static_cast<int>(random() % 3);
        std::vector<std::uint32_t> picture = RandomPicture(random, w, h);
        std::vector<std::uint32_t> pitched(static_cast<std::size_t>(pitch) * h, 0xA1B2C3D4u);
        for (int y = 0; y < h; ++y)
            std::copy_n(picture.begin() + static_cast<std::ptrdiff_t>(y) * w, w, pitched.begin() + static_cast<std::ptrdiff_t>(y) * pitch);
        const engine::TurnSource source(pitched.data(), w, h, pitch);
        const double clockwise = round < 10 ? special[round] : std::uniform_real_distribution<double>(-720, 720)(random);
        // From a pixel to twice the picture's diagonal and more.
        const int largest = 2 * (w + h) + 6;
        const int outW = 1 + static_cast<int>(random() % largest), outH = 1 + static_cast<int>(random() % largest);
        for (int flip = 0; flip < 4; ++flip) {
            SCOPED_TRACE(testing::Message() << "round " << round << ": " << w << "x" << h << " turned " << clockwise
                                            << " flip " << flip << " into " << outW << "x" << outH);
            const std::size_t size = static_cast<std::size_t>(outW) * outH, guard = 8;
            // Different fillings, so a pixel either path leaves unwritten shows.
            std::vector<std::uint32_t> fast(size + guard, 0x5EC0FFEEu), plain(size + guard, 0x0BADF00Du);
            source.Turn(clockwise, flip & 1, (flip & 2) != 0, fast.data(), outW, outH);
            source.TurnReference(clockwise, flip & 1, (flip & 2) != 0, plain.data(), outW, outH);
            const auto differ = std::mismatch(fast.begin(), fast.begin() + static_cast<std::ptrdiff_t>(size), plain.begin());
            if (differ.first != fast.begin() + static_cast<std::ptrdiff_t>(size)) {
                const auto at = differ.first - fast.begin();
                ADD_FAILURE() << "pixel " << at % outW << "," << at / outW << ": " << std::hex << *differ.first
                              << " instead of " << *differ.second;
                ++mismatched;
            }
            for (std::size_t i = size; i < size + guard; ++i) EXPECT_EQ(fast[i], 0x5EC0FFEEu) << "written past the end";
        }
    }
}

}  // namespace
