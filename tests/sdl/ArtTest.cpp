// The shipped pictures: every name the game's data files use exists and loads, and the
// thirty cars really differ from each other.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include "engine/data/DataLoader.h"
#include "progression/ShopViews.h"
#include "ui/Layout.h"

namespace {

// The picture as ARGB pixels at its own size; empty when it does not load.
std::vector<Uint32> Raster(const std::string& name) {
    const std::string file = engine::DataPath("art/" + name + ".svg").string();
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    std::vector<Uint32> pixels;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        pixels.insert(pixels.end(), row, row + s->w);
    }
    SDL_FreeSurface(s);
    return pixels;
}

// The picture with its width, mirrored when `flipX` (as the sprite draws it).
struct Raster2D {
    int width = 0, height = 0;
    std::vector<Uint32> pixels;
    Uint32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Raster2D RasterOf(const std::string& name, bool flipX) {
    Raster2D raster;
    raster.pixels = Raster(name);
    if (raster.pixels.empty()) return raster;
    const std::string file = engine::DataPath("art/" + name + ".svg").string();
    SDL_Surface* loaded = IMG_Load(file.c_str());
    raster.width = loaded->w;
    raster.height = loaded->h;
    SDL_FreeSurface(loaded);
    if (flipX)
        for (int y = 0; y < raster.height; ++y) {
            auto row = raster.pixels.begin() + y * raster.width;
            std::reverse(row, row + raster.width);
        }
    return raster;
}

bool White(Uint32 p) { return (p >> 24) > 200 && ((p >> 16) & 0xFF) > 225 && ((p >> 8) & 0xFF) > 225 && (p & 0xFF) > 225; }

// Which way an arrow drawn in white points: its tip is the end of its white shape
// where the shape is thinnest. -1 left, 1 right, 0 neither.
int PointsTo(const Raster2D& arrow) {
    int left = arrow.width, right = -1;
    for (int y = 0; y < arrow.height; ++y)
        for (int x = 0; x < arrow.width; ++x)
            if (White(arrow.At(x, y))) left = std::min(left, x), right = std::max(right, x);
    if (right - left < 8) return 0;
    auto span = [&](int x) {
        int n = 0;
        for (int y = 0; y < arrow.height; ++y) n += White(arrow.At(x, y));
        return n;
    };
    const int atLeft = span(left + 3), atRight = span(right - 3);
    return atLeft < atRight ? -1 : atRight < atLeft ? 1 : 0;
}

int Opaque(const std::vector<Uint32>& pixels) {
    int n = 0;
    for (Uint32 p : pixels) n += (p >> 24) > 128;
    return n;
}

// Every string value of the document that looks like a picture name ("fx/coin").
void PictureNames(const nlohmann::json& value, std::set<std::string>& out) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s.find('/') != std::string::npos && s.find('.') == std::string::npos) out.insert(s);
    } else if (value.is_structured()) {
        for (const auto& item : value) PictureNames(item, out);
    }
}

TEST(ArtTest, EveryPictureTheDataNamesLoadsAndShowsSomething) {
    std::set<std::string> names = {
        "boxes/box_1", "boxes/box_2", "boxes/box_3", "board/cell", "board/cell_ghost", "board/outline",
        "board/back_icon", "board/level_badge", "board/trash", "track/globe", "track/road", "track/planet",
        "track/moon", "track/finish_line", "fx/coin", "fx/diamond", "fx/coca", "fx/gem", "fx/star", "fx/burst",
        "ui/hand", "ui/panel", "ui/button", "ui/icon_shop", "ui/icon_wheel", "ui/icon_mission",
        "ui/icon_settings", "ui/icon_upgrade", "ui/icon_speed"};
    for (int level = 1; level <= 30; ++level) {
        char badge[24];
        std::snprintf(badge, sizeof badge, "board/level_%02d", level);
        names.insert(badge);
    }
    PictureNames(engine::LoadJsonFile(engine::DataPath("icons.json")), names);
    PictureNames(engine::LoadJsonFile(engine::DataPath("shop.json")), names);
    for (const auto& file : std::filesystem::directory_iterator(engine::DataPath("layouts")))
        PictureNames(engine::LoadJsonFile(file.path()), names);
    for (const std::string& name : names) {
        const std::vector<Uint32> pixels = Raster(name);
        ASSERT_FALSE(pixels.empty()) << name << ": " << IMG_GetError();
        EXPECT_GT(Opaque(pixels), 200) << name;
    }
}

TEST(ArtTest, ThirtyCarsLookDifferentAndHigherOnesAreRicher) {
    std::vector<std::vector<Uint32>> cars;
    for (int level = 1; level <= 30; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "cars/car_%02d", level);
        cars.push_back(Raster(name));
        ASSERT_FALSE(cars.back().empty()) << name;
    }
    // Two cars differ in at least a third of what they paint.
    for (std::size_t a = 0; a < cars.size(); ++a) {
        for (std::size_t b = a + 1; b < cars.size(); ++b) {
            ASSERT_EQ(cars[a].size(), cars[b].size());
            int differ = 0;
            for (std::size_t i = 0; i < cars[a].size(); ++i) {
                const Uint32 p = cars[a][i], q = cars[b][i];
                int d = 0;
                for (int shift = 0; shift < 32; shift += 8) d += std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                differ += d > 60;
            }
            const int painted = std::max(Opaque(cars[a]), Opaque(cars[b]));
            EXPECT_GT(differ, painted / 3) << "cars " << a + 1 << " and " << b + 1;
        }
    }
    // Richer: more distinct colours on the last car of each round of body shapes.
    auto colours = [](const std::vector<Uint32>& pixels) {
        std::set<Uint32> distinct;
        for (Uint32 p : pixels)
            if ((p >> 24) == 0xFF) distinct.insert(p & 0xF0F0F0);  // coarse, so edges do not count
        return distinct.size();
    };
    EXPECT_LT(colours(cars[0]), colours(cars[29]));
    EXPECT_LT(colours(cars[5]), colours(cars[23]));
}

// The car panel's browse buttons show arrows that point the way they browse, each the
// other's mirror; neither is the board's recall marker.
TEST(ArtTest, TheShopsBrowseArrowsPointTheWayTheyBrowse) {
    const Layout layout = Layout::Load("shop_items", ShopViews::ItemSchema());
    auto bound = [&layout](const char* operation) -> const LayoutElement& {
        for (const LayoutElement& element : layout.elements)
            if (element.click == operation) return element;
        throw std::logic_error(operation);
    };
    const LayoutElement& previous = bound("Previous");
    const LayoutElement& next = bound("Next");
    for (const LayoutElement* arrow : {&previous, &next}) EXPECT_NE(arrow->sprite, "board/back_icon") << arrow->name;

    const Raster2D back = RasterOf(previous.sprite, previous.flipX), forth = RasterOf(next.sprite, next.flipX);
    ASSERT_FALSE(back.pixels.empty()) << previous.sprite;
    ASSERT_FALSE(forth.pixels.empty()) << next.sprite;
    EXPECT_EQ(PointsTo(back), -1) << previous.sprite;
    EXPECT_EQ(PointsTo(forth), 1) << next.sprite;
    ASSERT_EQ(back.width, forth.width);
    ASSERT_EQ(back.height, forth.height);
    int differ = 0;
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x) differ += White(back.At(x, y)) != White(forth.At(back.width - 1 - x, y));
    EXPECT_LT(differ, back.width * back.height / 50) << "the two arrows are not mirror images";
}

}  // namespace
