#pragma once
// A world drawn by the SDL backend on SDL's offscreen driver (no display, no sound
// device), with a camera of half-height 5 at the origin: 96 pixels per world unit on
// the 540 x 960 screen, world (0, 0) at pixel (270, 480).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "frame/ProcessState.h"

namespace sdltest {

// Where the screenshot tests leave their pictures: $CARMERGE_TEST_SCREENSHOTS when set
// (the whole-program run draws while the per-test runs do, so it needs a folder of its
// own), else <build>/screenshots.
inline std::filesystem::path ScreenshotFolder() {
    const char* folder = std::getenv("CARMERGE_TEST_SCREENSHOTS");
    if (folder && *folder) return folder;
    return std::filesystem::path(CARMERGE_BINARY_DIR) / "screenshots";
}

// A test of the game drawn on SDL's offscreen driver, silent, with its screenshot folder.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(dir_);
    }

    std::filesystem::path dir_ = ScreenshotFolder();
};

// The docs picture docs/<name> is replaced by `shot` only on request (CARMERGE_UPDATE_DOCS)
// and only by a test that passed, so a test run leaves the checkout clean.
inline void UpdateDocsPicture(const std::filesystem::path& shot, const std::filesystem::path& name) {
    if (::testing::Test::HasFailure() || !std::getenv("CARMERGE_UPDATE_DOCS")) return;
    const auto docs = std::filesystem::path(CARMERGE_SOURCE_DIR) / "docs" / name;
    std::filesystem::copy_file(shot, docs, std::filesystem::copy_options::overwrite_existing);
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

inline bool Near(Rgb a, Rgb b, int tolerance = 14) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Two-argument form for EXPECT_PRED2, which prints both colours on failure.
inline bool Close(Rgb a, Rgb b) { return Near(a, b); }

inline std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "rgb(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A PNG read back in a known pixel format.
class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    // Pixel at (x, y), origin top-left.
    Rgb At(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// Colour tests of the screenshot checks.
inline bool Green(Rgb c) { return c.g > c.r + 40 && c.g > c.b + 20; }
inline int Brightness(Rgb c) { return c.r + c.g + c.b; }

// Pixels in a rectangle of half sizes (hx, hy) world units around a point that pass the test.
template <class Test>
int Count(const Picture& png, const engine::SdlRenderer& r, engine::Vector3 at, float hx, float hy, Test test) {
    const engine::Vector2 c = r.ToScreen(at);
    const int w = static_cast<int>(hx * r.pixelsPerUnit()), h = static_cast<int>(hy * r.pixelsPerUnit());
    int n = 0;
    for (int y = std::max(0, static_cast<int>(c.y) - h); y < std::min(png.height(), static_cast<int>(c.y) + h); ++y)
        for (int x = std::max(0, static_cast<int>(c.x) - w); x < std::min(png.width(), static_cast<int>(c.x) + w); ++x)
            n += test(png.At(x, y));
    return n;
}

// The pixel a world point is drawn at.
inline Rgb At(const Picture& png, const engine::SdlRenderer& r, engine::Vector3 world) {
    const engine::Vector2 p = r.ToScreen(world);
    return png.At(static_cast<int>(p.x), static_cast<int>(p.y));
}

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        world_ = std::make_unique<engine::World>();
        engine::GameObject* cam = engine::GameObject::Create("Main Camera");
        cam->AddComponent<engine::Camera>()->orthographicSize = 5;
        engine::SdlBackendOptions options;
        options.hidden = true;
        backend_ = std::make_unique<engine::SdlBackend>(*world_, options);
        dir_ = std::filesystem::temp_directory_path() /
               ("sdl-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        backend_.reset();
        world_.reset();
        ResetProcessState();
        std::filesystem::remove_all(dir_);
    }

    // Pixel of a world point (origin top-left).
    static int PixelX(float worldX) { return static_cast<int>(270 + worldX * 96); }
    static int PixelY(float worldY) { return static_cast<int>(480 - worldY * 96); }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) backend_->RunFrame(1.0 / 60);
    }

    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::SdlBackend> backend_;
    std::filesystem::path dir_;
};

}  // namespace sdltest
