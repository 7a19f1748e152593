// The game in each of its six languages: a returning player whose stored language it
// is, the car shop open, drawn by the SDL backend on the offscreen driver. The shop's
// labels must show that language's texts, drawn (ink on the buttons), and differently
// from every other language. With CARMERGE_UPDATE_DOCS set, the pictures replace
// docs/lang_<code>.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlRenderer.h"
#include "engine/services/Services.h"
#include "progression/UIItemView.h"
#include "state/PlayerData.h"
#include "tests/helpers/LanguageData.h"
#include "tests/progression/ShopSceneSetup.h"
#include "tests/sdl/SdlFixture.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using engine::Vector3;
using sdltest::Brightness;
using sdltest::Count;
using sdltest::Picture;
using sdltest::Rgb;

// The pixels of a rectangle of half sizes (hx, hy) world units around a point.
std::vector<Rgb> Region(const Picture& png, const engine::SdlRenderer& r, Vector3 at, float hx, float hy) {
    const engine::Vector2 c = r.ToScreen(at);
    const int w = static_cast<int>(hx * r.pixelsPerUnit()), h = static_cast<int>(hy * r.pixelsPerUnit());
    std::vector<Rgb> pixels;
    for (int y = static_cast<int>(c.y) - h; y < static_cast<int>(c.y) + h; ++y)
        for (int x = static_cast<int>(c.x) - w; x < static_cast<int>(c.x) + w; ++x) pixels.push_back(png.At(x, y));
    return pixels;
}

bool Same(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) return false;
    return true;
}

class LanguageScreenshotsTest : public sdltest::OffscreenTest {};

TEST_F(LanguageScreenshotsTest, TheShopShowsEachLanguagesOwnTexts) {
    struct Shot {
        std::filesystem::path file;
        std::vector<Rgb> buy, upgrade;
    };
    std::map<std::string, Shot> shots;
    for (const std::string& code : carmerge::testing::ShippedLanguages()) {
        SCOPED_TRACE(code);
        shoptest::ShopScene scene(shoptest::Options([code] {
            PlayerData::LastLevelUnlocked = 7;
            PlayerData::Level = 7;
            PlayerData::Coins = 500;
            PlayerData::CoinUnit = 2;
            PlayerData::DefaultLanguage = code;
        }));
        carmerge::testing::GameHarness& game = scene.game;
        ASSERT_EQ(engine::Services::Localization().CurrentLanguage(), code);
        engine::SdlBackendOptions window;
        window.hidden = true;
        engine::SdlBackend backend(game.World(), window);
        const engine::SdlRenderer& drawer = backend.renderer();

        game.Tap(UIGameManager::Instance()->transform_shop_button.get()->transform()->position());
        ASSERT_TRUE(scene.Shop()->IsOpen());
        game.RunSeconds(0.5);  // the tap effects settle
        UIItemView* panel = scene.Panel();
        const engine::Localization::Table& table = *engine::Services::Localization().GetTable(code);
        EXPECT_EQ(panel->label_buy.get()->text(), table.at("Text_label_buy"));
        EXPECT_EQ(panel->label_shop.get()->text(), table.at("Text_label_shop"));
        EXPECT_EQ(panel->label_item_name.get()->text(), ApplicationLanguage::GetItemName(panel->level));

        Shot& shot = shots[code];
        shot.file = dir_ / ("lang_" + code + ".png");
        ASSERT_TRUE(backend.SaveScreenshot(shot.file));
        Picture png(shot.file);
        ASSERT_TRUE(png.loaded());
        // The title and the car's name in ink on the cream board, the labels in white on the buttons.
        for (const engine::Text* ink : {panel->label_shop.get(), panel->label_item_name.get()}) {
            EXPECT_GT(Count(png, drawer, ink->transform()->position(), 1.0f, 0.25f,
                            [](Rgb c) { return Brightness(c) < 200; }),
                      40)
                << ink->text();
        }
        const auto white = [](Rgb c) { return sdltest::Near(c, {255, 255, 255}, 30); };
        const Vector3 buy = panel->label_buy.get()->transform()->position();
        const Vector3 upgrade = panel->label_upgrade.get()->transform()->position();
        EXPECT_GT(Count(png, drawer, buy, 1.2f, 0.22f, white), 30) << panel->label_buy.get()->text();
        EXPECT_GT(Count(png, drawer, upgrade, 1.2f, 0.22f, white), 30) << panel->label_upgrade.get()->text();
        shot.buy = Region(png, drawer, buy, 1.2f, 0.22f);
        shot.upgrade = Region(png, drawer, upgrade, 1.2f, 0.22f);
    }
    ASSERT_EQ(shots.size(), 6u);
    for (auto a = shots.begin(); a != shots.end(); ++a) {
        for (auto b = std::next(a); b != shots.end(); ++b) {
            EXPECT_FALSE(Same(a->second.buy, b->second.buy) && Same(a->second.upgrade, b->second.upgrade))
                << a->first << " and " << b->first << " draw the same shop buttons";
        }
    }

    // The docs pictures are replaced only on request, so a test run leaves the checkout clean.
    for (const auto& [code, shot] : shots) sdltest::UpdateDocsPicture(shot.file, shot.file.filename());
}

}  // namespace
