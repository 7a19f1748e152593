// Every text of every layout is readable on what it is drawn on: its colour against the
// pictures of its own layout beneath it (their art as SDL_image draws it, times their
// tint, blended by their alpha over what lies below, the sky at the bottom) has a
// contrast ratio of at least 4.5:1 by the WCAG relative luminance. A bar counts filled
// and empty; a button counts pressable and not.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/SceneData.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/input/Camera.h"
#include "ui/Layout.h"

namespace {

constexpr double kMinimumContrast = 4.5;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(Rgb c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double Contrast(Rgb a, Rgb b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastTest, TheRatioFollowsTheRelativeLuminance) {
    EXPECT_NEAR(Contrast({1, 1, 1}, {0, 0, 0}), 21.0, 1e-9);
    EXPECT_NEAR(Contrast({1, 1, 1}, {1, 1, 1}), 1.0, 1e-9);
    // #777777 on white is the usual example of a ratio just under 4.5.
    EXPECT_NEAR(Contrast({0x77 / 255.0, 0x77 / 255.0, 0x77 / 255.0}, {1, 1, 1}), 4.48, 0.01);
}

// A picture as SDL_image draws it, read back as colours with alpha.
class Art {
public:
    struct Pixel {
        Rgb rgb;
        double alpha = 0;
    };
    explicit Art(const std::string& name) {
        const std::string file = engine::DataPath("art/" + name + ".svg").string();
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Art() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Art(const Art&) = delete;
    Art& operator=(const Art&) = delete;

    bool loaded() const { return surface_ != nullptr; }
    // The pixel at (u, v) in 0..1 from the top left.
    Pixel At(double u, double v) const {
        const int x = std::clamp(static_cast<int>(u * surface_->w), 0, surface_->w - 1);
        const int y = std::clamp(static_cast<int>(v * surface_->h), 0, surface_->h - 1);
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {{((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0}, (p >> 24) / 255.0};
    }

private:
    SDL_Surface* surface_ = nullptr;
};

class LayoutContrastTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>();
        engine::SdlBackendOptions options;
        options.hidden = true;
        backend_ = std::make_unique<engine::SdlBackend>(world_, options);
        const engine::Color sky = backend_->renderer().background;
        sky_ = {sky.r, sky.g, sky.b};
    }

    const Art& ArtOf(const std::string& name) {
        auto found = art_.find(name);
        if (found == art_.end()) found = art_.emplace(name, std::make_unique<Art>(name)).first;
        return *found->second;
    }

    // The colour at `p` (layout coordinates) of what lies beneath `above` in the
    // layout's drawing order, leaving out `skipped`; over the sky.
    Rgb Beneath(const Layout& layout, std::size_t above, engine::Vector3 p, const std::set<std::size_t>& skipped,
                const std::vector<engine::Color>& tints) {
        const int order = layout.SortingOrderOf(layout.elements[above]);
        std::optional<std::size_t> top;
        for (std::size_t i = 0; i < layout.elements.size(); ++i) {
            const LayoutElement& e = layout.elements[i];
            if (skipped.count(i) || (e.sprite.empty() && e.cornerRadius <= 0)) continue;
            if (e.kind != LayoutKind::Picture && e.kind != LayoutKind::Button && e.kind != LayoutKind::Bar) continue;
            const int o = layout.SortingOrderOf(e);
            if (o > order || (o == order && i >= above)) continue;
            const engine::Vector3 c = layout.RootPosition(e);
            if (std::fabs(p.x - c.x) > e.size.x / 2 || std::fabs(p.y - c.y) > e.size.y / 2) continue;
            if (!top || o > layout.SortingOrderOf(layout.elements[*top]) ||
                (o == layout.SortingOrderOf(layout.elements[*top]) && i > *top))
                top = i;
        }
        if (!top) return sky_;
        const LayoutElement& surface = layout.elements[*top];
        if (surface.sprite.empty()) {  // a plain rectangle of its tint
            const engine::Color tint = tints[*top];
            Rgb below{};
            if (tint.a < 0.999) below = Beneath(layout, *top, p, skipped, tints);
            return {tint.r * tint.a + below.r * (1 - tint.a), tint.g * tint.a + below.g * (1 - tint.a),
                    tint.b * tint.a + below.b * (1 - tint.a)};
        }
        const Art& art = ArtOf(surface.sprite);
        EXPECT_TRUE(art.loaded()) << surface.sprite;
        if (!art.loaded()) return sky_;
        const engine::Vector3 c = layout.RootPosition(surface);
        double u = (p.x - (c.x - surface.size.x / 2)) / surface.size.x;
        if (surface.flipX) u = 1 - u;
        const double v = ((c.y + surface.size.y / 2) - p.y) / surface.size.y;
        const Art::Pixel pixel = art.At(u, v);
        const engine::Color tint = tints[*top];
        const double alpha = pixel.alpha * tint.a;
        Rgb below{};
        if (alpha < 0.999) below = Beneath(layout, *top, p, skipped, tints);
        return {pixel.rgb.r * tint.r * alpha + below.r * (1 - alpha), pixel.rgb.g * tint.g * alpha + below.g * (1 - alpha),
                pixel.rgb.b * tint.b * alpha + below.b * (1 - alpha)};
    }

    // The worst contrast of a text over the states of what lies beneath it (bars full
    // and empty, buttons pressable and not), taken at the quartiles of its box.
    double WorstContrast(const Layout& layout, std::size_t textIndex, std::string& where) {
        const LayoutElement& text = layout.elements[textIndex];
        const engine::Vector3 anchor = layout.RootPosition(text);
        // The box a few characters of the text cover, inside its own box when it has one.
        const float width = text.box.x > 0 ? std::min(3 * text.fontSize, text.box.x) : 3 * text.fontSize;
        const float height = 0.7f * text.fontSize;
        const float left = text.align == engine::Text::Align::Left    ? anchor.x
                           : text.align == engine::Text::Align::Right ? anchor.x - width
                                                                      : anchor.x - width / 2;
        std::vector<std::size_t> bars, buttons;
        for (std::size_t i = 0; i < layout.elements.size(); ++i) {
            if (layout.elements[i].kind == LayoutKind::Bar) bars.push_back(i);
            if (layout.elements[i].kind == LayoutKind::Button) buttons.push_back(i);
        }
        double worst = 21;
        for (int state = 0; state < 4; ++state) {
            std::set<std::size_t> skipped;
            if (state & 1) skipped.insert(bars.begin(), bars.end());
            std::vector<engine::Color> tints;
            for (const LayoutElement& e : layout.elements) {
                const bool disabled = (state & 2) && e.kind == LayoutKind::Button;
                tints.push_back(disabled ? engine::Color{e.color.r * e.disabledTint.r, e.color.g * e.disabledTint.g,
                                                         e.color.b * e.disabledTint.b, e.color.a * e.disabledTint.a}
                                         : e.color);
            }
            std::vector<double> luminances;
            for (int i = 0; i < 7; ++i)
                for (int j = 0; j < 3; ++j) {
                    const engine::Vector3 p{left + width * (i + 0.5f) / 7, anchor.y + height * (j - 1) / 2, 0};
                    luminances.push_back(Luminance(Beneath(layout, textIndex, p, skipped, tints)));
                }
            std::sort(luminances.begin(), luminances.end());
            const Rgb ink{text.color.r, text.color.g, text.color.b};
            const double inkLuminance = Luminance(ink);
            for (double quartile : {luminances[luminances.size() / 4], luminances[luminances.size() * 3 / 4]}) {
                const double ratio =
                    (std::max(inkLuminance, quartile) + 0.05) / (std::min(inkLuminance, quartile) + 0.05);
                if (ratio < worst) {
                    worst = ratio;
                    where = std::string(state & 1 ? "bars empty" : "bars full") +
                            (state & 2 ? ", buttons disabled" : ", buttons pressable");
                }
            }
        }
        return worst;
    }

    engine::World world_;
    std::unique_ptr<engine::SdlBackend> backend_;
    Rgb sky_;
    std::map<std::string, std::unique_ptr<Art>> art_;
};

TEST_F(LayoutContrastTest, EveryTextOfEveryLayoutStandsOutFromWhatItIsDrawnOn) {
    const carmerge::SceneData data = carmerge::SceneData::Load();
    const std::vector<const Layout*> layouts = data.PanelLayouts();
    // Every layout file of the game is checked, so a new panel is too.
    std::set<std::string> checked;
    for (const Layout* layout : layouts) checked.insert(std::filesystem::path(layout->file).filename().string());
    for (const auto& file : std::filesystem::directory_iterator(engine::DataPath("layouts")))
        EXPECT_EQ(checked.count(file.path().filename().string()), 1u) << file.path() << " is not a layout of the scene";

    int texts = 0;
    for (const Layout* layout : layouts) {
        for (std::size_t i = 0; i < layout->elements.size(); ++i) {
            if (layout->elements[i].kind != LayoutKind::Text) continue;
            ++texts;
            std::string where;
            const double ratio = WorstContrast(*layout, i, where);
            EXPECT_GE(ratio, kMinimumContrast) << layout->file << ": '" << layout->elements[i].name << "' ("
                                               << where << ")";
        }
    }
    EXPECT_GT(texts, 0);
}

}  // namespace
