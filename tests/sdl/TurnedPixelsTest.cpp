// Turning pixels about the picture's centre: quarter turns and flips move every pixel
// exactly where it belongs, what the picture does not reach stays transparent, and a
// half-covered edge keeps its colour instead of darkening toward the transparent
// outside.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

}  // namespace
