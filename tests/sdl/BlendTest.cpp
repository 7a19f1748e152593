// The renderer's own pixel loops against SDL's software renderer drawing the same into
// an XRGB picture: every source alpha and colour over many destinations, rows of every
// length (the four-pixel loop and its tail), tints, and filled rectangles. They must
// agree to the bit, or frames drawn partly by one and partly by the other would show
// seams.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/backend/sdl/Blend.h"

namespace {

constexpr int kSide = 256;

// A software renderer drawing into an XRGB target texture, as the game's kept screen is.
class SdlTarget {
public:
    SdlTarget()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_RGB888), SDL_FreeSurface),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_.get()) : nullptr, SDL_DestroyRenderer) {
        if (!renderer_) return;
        target_ = SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, kSide, kSide);
        source_ = SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
        SDL_SetTextureBlendMode(source_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer_.get(), target_);
    }
    ~SdlTarget() {
        // Back to the surface first: SDL sets an error (a buffer never freed) when the
        // renderer goes while drawing into a texture.
        if (renderer_) SDL_SetRenderTarget(renderer_.get(), nullptr);
    }
    SdlTarget(const SdlTarget&) = delete;
    SdlTarget& operator=(const SdlTarget&) = delete;
    bool ready() const { return target_ && source_; }
    SDL_Renderer* renderer() { return renderer_.get(); }

    void Set(const std::vector<std::uint32_t>& pixels) { SDL_UpdateTexture(target_, nullptr, pixels.data(), kSide * 4); }
    void SetSource(const std::vector<std::uint32_t>& pixels) {
        SDL_UpdateTexture(source_, nullptr, pixels.data(), kSide * 4);
    }
    // The source copied at (x, y), w x h of it, with a tint.
    void Copy(int x, int y, int w, int h, SDL_Color tint = {255, 255, 255, 255}) {
        SDL_SetTextureColorMod(source_, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(source_, tint.a);
        const SDL_Rect src{0, 0, w, h}, dst{x, y, w, h};
        SDL_RenderCopy(renderer_.get(), source_, &src, &dst);
    }
    std::vector<std::uint32_t> Read() {
        std::vector<std::uint32_t> pixels(kSide * kSide);
        SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), kSide * 4);
        return pixels;
    }

private:
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface_;
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer_;
    SDL_Texture* target_ = nullptr;
    SDL_Texture* source_ = nullptr;
};

// The colour of each pixel (the top byte is not one).
long long Differences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    long long differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
    return differ;
}

std::vector<std::uint32_t> Random(std::mt19937& random) {
    std::vector<std::uint32_t> pixels(kSide * kSide);
    std::uniform_int_distribution<std::uint32_t> any;
    for (std::uint32_t& p : pixels) {
        p = any(random);
        // Plenty of the two alphas SDL treats apart.
        const std::uint32_t pick = p & 7;
        if (pick == 0) p &= 0x00FFFFFFu;
        if (pick == 1) p |= 0xFF000000u;
    }
    return pixels;
}

TEST(BlendTest, OverGivesSdlsPixelsForEveryAlphaColourAndDestination) {
    SdlTarget sdl;
    ASSERT_TRUE(sdl.ready()) << SDL_GetError();
    // Alpha along x and the colour along y (all three channels apart), over a
    // destination that runs through every value.
    std::vector<std::uint32_t> source(kSide * kSide);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x)
            source[y * kSide + x] = (x << 24) | (y << 16) | ((255 - y) << 8) | ((y * 7 + x) & 0xFF);
    sdl.SetSource(source);
    long long differ = 0;
    for (std::uint32_t d = 0; d < 256; d += 3) {
        const std::vector<std::uint32_t> before(kSide * kSide, (d << 16) | ((d ^ 0x5A) << 8) | (255 - d));
        sdl.Set(before);
        sdl.Copy(0, 0, kSide, kSide);
        std::vector<std::uint32_t> ours = before;
        engine::blend::Over(ours.data(), kSide, source.data(), kSide, kSide, kSide);
        differ += Differences(ours, sdl.Read());
    }
    EXPECT_EQ(differ, 0);
}

TEST(BlendTest, RowsOfEveryLengthAndPlaceAndTintsAgreeWithSdl) {
    SdlTarget sdl;
    ASSERT_TRUE(sdl.ready()) << SDL_GetError();
    std::mt19937 random(7);
    const std::vector<std::uint32_t> source = Random(random);
    sdl.SetSource(source);
    const SDL_Color tints[] = {{255, 255, 255, 255}, {255, 255, 255, 128}, {40, 200, 255, 255},
                               {10, 20, 30, 1},      {255, 0, 128, 254},   {0, 0, 0, 0}};
    for (const SDL_Color& tint : tints) {
        const std::vector<std::uint32_t> before = Random(random);
        sdl.Set(before);
        std::vector<std::uint32_t> ours = before;
        // Widths 1 to 13 at every offset within four pixels, on rows of their own.
        for (int w = 1; w <= 13; ++w) {
            for (int offset = 0; offset < 4; ++offset) {
                const int x = offset + 20 * (w - 1) % 200, y = (w - 1) * 16 + offset * 4;
                sdl.Copy(x, y, w, 3, tint);
                std::uint32_t* to = ours.data() + y * kSide + x;
                const bool plain = tint.r == 255 && tint.g == 255 && tint.b == 255 && tint.a == 255;
                if (plain) engine::blend::Over(to, kSide, source.data(), kSide, w, 3);
                else engine::blend::OverTinted(to, kSide, source.data(), kSide, w, 3, tint.r, tint.g, tint.b, tint.a);
            }
        }
        EXPECT_EQ(Differences(ours, sdl.Read()), 0) << "tint " << int(tint.r) << "," << int(tint.g) << ","
                                                     << int(tint.b) << "," << int(tint.a);
    }
}

// Runs found once per picture draw any part of it as the plain loop does.
TEST(BlendTest, OverByRunsGivesThePlainLoopsPixels) {
    std::mt19937 random(3);
    constexpr int kW = 61, kH = 23;
    // Rows of clear, opaque and partly clear stretches of random lengths.
    std::vector<std::uint32_t> source(kW * kH);
    std::uniform_int_distribution<std::uint32_t> any, length(1, 9);
    for (int i = 0; i < kW * kH;) {
        const std::uint32_t kind = any(random) % 3, n = length(random);
        for (std::uint32_t k = 0; k < n && i < kW * kH; ++k, ++i) {
            const std::uint32_t colour = any(random) & 0xFFFFFFu;
            source[i] = kind == 0 ? colour : kind == 1 ? colour | 0xFF000000u : colour | ((1 + any(random) % 254) << 24);
        }
    }
    const engine::blend::Runs runs(source.data(), kW, kH, kW);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    for (int round = 0; round < 200; ++round) {
        const int x = pick(random) % kW, y = pick(random) % kH;
        const int w = 1 + pick(random) % (kW - x), h = 1 + pick(random) % (kH - y);
        std::vector<std::uint32_t> plain(kW * kH), byRuns;
        for (std::uint32_t& p : plain) p = any(random);
        byRuns = plain;
        engine::blend::Over(plain.data(), kW, source.data() + y * kW + x, kW, w, h);
        engine::blend::Over(byRuns.data(), kW, source.data(), kW, runs, x, y, w, h);
        ASSERT_EQ(plain, byRuns) << "part " << x << "," << y << " " << w << "x" << h;
    }
}

TEST(BlendTest, FilledRectanglesAgreeWithSdl) {
    SdlTarget sdl;
    ASSERT_TRUE(sdl.ready()) << SDL_GetError();
    std::mt19937 random(11);
    const std::vector<std::uint32_t> before = Random(random);
    sdl.Set(before);
    std::vector<std::uint32_t> ours = before;
    // One row per alpha, the colour changing with it, over random pixels.
    SDL_SetRenderDrawBlendMode(sdl.renderer(), SDL_BLENDMODE_BLEND);
    for (int a = 0; a < 256; ++a) {
        const auto r = static_cast<std::uint8_t>(a), g = static_cast<std::uint8_t>(255 - a),
                   b = static_cast<std::uint8_t>(a * 5);
        SDL_SetRenderDrawColor(sdl.renderer(), r, g, b, static_cast<std::uint8_t>(a));
        const SDL_Rect row{0, a, kSide, 1};
        SDL_RenderFillRect(sdl.renderer(), &row);
        engine::blend::FillOver(ours.data() + a * kSide, kSide, kSide, 1, r, g, b, static_cast<std::uint8_t>(a));
    }
    // And a plain fill over part of it.
    SDL_SetRenderDrawBlendMode(sdl.renderer(), SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl.renderer(), 12, 34, 56, 255);
    const SDL_Rect block{30, 40, 50, 60};
    SDL_RenderFillRect(sdl.renderer(), &block);
    engine::blend::Fill(ours.data() + 40 * kSide + 30, kSide, 50, 60, 0x0C2238u);
    EXPECT_EQ(Differences(ours, sdl.Read()), 0);
}

}  // namespace
