// The shipped pictures: every name the game's data files use exists and loads, and the
// thirty cars really differ from each other.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/data/DataLoader.h"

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
    for (const std::string& name : names) {
        const std::vector<Uint32> pixels = Raster(name);
        ASSERT_FALSE(pixels.empty()) << name << ": " << IMG_GetError();
        EXPECT_GT(Opaque(pixels), 200) << name;
    }
}

TEST(ArtTest, ThirtyCarsLookDifferentAndHigherOnesAreRicher) {
    std::vector<std::vector<Uint32>> cars;
    for (int level = 1; level <= 30; ++level) {
        char name[16];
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

}  // namespace
