// Every text of every language, measured with the game's fonts, fits the box its layout
// gives it at a legible size: the layout texts shown by key (every layout file, so a new
// panel is covered by itself) and the texts the panels' code writes into an element.
//
// Legible: a text too long for its box is drawn smaller, down to the size that fits.
// Below 60 % of the layout's font size it no longer reads: the smallest layout fonts
// (0.22 to 0.26 world units, 13 to 16 pixels) would drop under 8 to 10 pixels, where
// DejaVu's lower case and the strokes of Chinese characters blur together on a
// 540-pixel-wide screen. A text that needs more shrinking wants shorter wording or a
// bigger box.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/backend/sdl/SdlTextCache.h"
#include "engine/services/Localization.h"
#include "tests/helpers/LanguageData.h"
#include "ui/StringExtensions.h"

namespace {

using carmerge::testing::LayoutText;
using carmerge::testing::LayoutTexts;
using carmerge::testing::ReadJson;
using carmerge::testing::ShippedData;
using carmerge::testing::ShippedLanguages;

// A whole percentage, so the check in ExpectFits compares integers and has no rounding of its own.
constexpr int kLegiblePercent = 60;

// The renderer and the font cache are shared by the whole suite, while the language tables and the
// scale belong to the fixture object, which gtest creates anew for each test. Both tests go
// through ExpectFits, so layout texts and code-written texts are held to the same rule.
class TextFitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A software renderer on a surface: measuring needs no window.
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
        // The renderer draws into the surface, and the cache is built on the renderer, so each has
        // to outlive the one made after it.
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        cache_ = std::make_unique<engine::SdlTextCache>(renderer_);
    }
    static void TearDownTestSuite() {
        // Taken down in the reverse order of creation: the cache goes while its renderer still
        // exists, and the renderer before the surface it draws into.
        cache_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so without a font or the
        // language tables nothing is measured and no misleading list of misfits appears.
        ASSERT_TRUE(cache_->hasFont()) << "no DejaVu Sans font installed";
        ASSERT_TRUE(texts_.LoadAvailableLanguages());
        // The game's screen: its height in pixels over the camera's height in units.
        const nlohmann::json camera = ReadJson(ShippedData() / "scene.json").at("Camera");
        // The orthographic size is half the height the camera sees, hence the factor of two. A
        // screen 960 pixels high with a size of 8 would give 960 / 16 = 60 pixels per unit.
        pixelsPerUnit_ = camera.at("screenHeight").get<float>() / (2 * camera.at("orthographicSize").get<float>());
    }

    // The text as the SDL renderer asks for it (same rounding), checked against the floor.
    void ExpectFits(const LayoutText& element, const std::string& text, const std::string& what) {
        // The font size goes to the nearest pixel but the box is rounded down, so a text is not
        // credited with a part of a pixel. At 60 pixels per unit, a font of 0.22 units is 13.2 and
        // becomes 13, while a box 1.99 units wide is 119.4 and becomes 119.
        const int pixels = static_cast<int>(std::lround(element.fontSize * pixelsPerUnit_));
        const engine::SdlTextCache::Box box{static_cast<int>(std::floor(element.boxWidth * pixelsPerUnit_)),
                                            static_cast<int>(std::floor(element.boxHeight * pixelsPerUnit_)),
                                            element.wrap};
        const engine::SdlTextCache::Fitted fitted = cache_->Fit(text, pixels, box);
        const std::string where = element.file + " " + element.name + " (" + std::to_string(box.width) + "x" +
                                  std::to_string(box.height) + " px" + (box.wrap ? ", wrapped" : "") + "), " + what +
                                  ": \"" + text + "\"";
        // Both checks are non-fatal, so one run lists every text that is too big or too small
        // instead of stopping at the first.
        EXPECT_TRUE(fitted.fits) << where << " is " << fitted.width << "x" << fitted.height << " px at "
                                 << fitted.pixelSize << " px";
        // With a 13 pixel font the right side is 780, so 8 pixels (800) pass and 7 (700) fail.
        // With 16 pixels it is 960, so 10 pass and 9 fail.
        EXPECT_GE(fitted.pixelSize * 100, pixels * kLegiblePercent)
            << where << " shrinks to " << fitted.pixelSize << " of " << pixels << " px";
    }

    // An unknown language, an unknown key and an entry that is itself empty all come back as an
    // empty string. The tests take that as a missing translation and report it with language and
    // key.
    std::string Text(const std::string& code, const std::string& key) {
        const engine::Localization::Table* table = texts_.GetTable(code);
        if (!table) return {};
        const auto found = table->find(key);
        return found == table->end() ? std::string() : found->second;
    }

    // Returns the first text with this file and name. When there is none, the failure is recorded
    // here and a default LayoutText comes back; callers recognise it by its empty name and must
    // not measure it.
    static LayoutText Element(const std::string& file, const std::string& name) {
        for (const LayoutText& text : LayoutTexts())
            if (text.file == file && text.name == name) return text;
        ADD_FAILURE() << file << " has no text element " << name;
        return {};
    }

    engine::Localization texts_{ShippedData() / "lang"};
    // Only a starting value: SetUp replaces it with the scale from the scene file before a test
    // body runs.
    float pixelsPerUnit_ = 60;

    // Static because SetUpTestSuite and TearDownTestSuite run without a fixture object.
    static inline SDL_Surface* surface_ = nullptr;
    static inline SDL_Renderer* renderer_ = nullptr;
    static inline std::unique_ptr<engine::SdlTextCache> cache_;
};

TEST_F(TextFitTest, EveryLayoutTextShownByKeyFitsItsBoxInEveryLanguage) {
    // Counts pairs of element and language. Without it, a layout list that came back empty, or one
    // with no keys in it, would let the test pass having measured nothing.
    int checked = 0;
    for (const LayoutText& element : LayoutTexts()) {
        // An element without a key gets its text from code, so it is measured only if WrittenTexts
        // below has a row for it.
        if (element.key.empty()) continue;
        EXPECT_GT(element.boxWidth, 0) << element.file << " " << element.name << " has no box to fit";
        for (const std::string& code : ShippedLanguages()) {
            const std::string text = Text(code, element.key);
            // A missing translation is a failure in its own right and is then left out of the
            // measuring, since an empty text would say nothing about the box.
            EXPECT_FALSE(text.empty()) << code << ": " << element.key;
            if (!text.empty()) ExpectFits(element, text, code + " " + element.key);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no layout text is shown by key";
}

// Texts the code writes into a layout element: the element, the key and the arguments
// that make it longest (largest amounts, longest times).
struct Written {
    std::string file;
    std::string element;
    std::string key;                // empty: args[0] is the text, the same in every language
    std::vector<std::string> args;  // the value of "{0}", if any
};

const std::string kAmount = "888.88ab";  // a big amount as the shop and the HUD print it
const std::string kTime = "23:59:59";

// Unlike the layout texts, these are not found automatically: a panel that starts writing a new
// text into an element needs a row here. An element that can show several texts has one row for
// each, as the toast's MessageText does. Names have to match the layout file, or Element reports a
// failure.
std::vector<Written> WrittenTexts() {
    std::vector<Written> rows = {
        {"hud.json", "Exp", "Text_label_maxed", {}},
        {"hud.json", "ProfitPerSec", "Text_description_earning_each_sec", {kAmount}},
        {"hud.json", "QuickBuyPrice", "", {kAmount}},
        {"toast.json", "MessageText", "Text_description_no_more_ads", {}},
        {"toast.json", "MessageText", "Text_description_no_more_park", {}},
        {"toast.json", "MessageText", "Text_description_mission_not_complete", {}},
        {"toast.json", "MessageText", "Text_description_not_enough_diamonds", {}},
        {"toast.json", "MessageText", "Text_description_not_enough_cash", {}},
        {"toast.json", "MessageText", "Text_description_not_enough_coca", {}},
        {"toast.json", "MessageText", "Text_description_locked", {}},
        {"toast.json", "MessageText", "Text_description_require_level", {"30"}},
        {"toast.json", "MessageText", "Text_description_coming_soon", {}},
        {"toast.json", "MessageText", "Text_description_reward_needs_whole_video", {}},
        {"toast.json", "MessageText", "Text_description_more_cash_full", {kTime}},
        {"message_notice.json", "NoticeText", "Text_completed_mission", {}},
        {"message_force.json", "ForceText", "Text_description_update_android", {}},
        {"message_force.json", "ForceText", "Text_description_update_ios", {}},
        {"message_rate.json", "DescriptionRate", "Text_description_rate_me", {}},
        {"message_rate.json", "LabelRateNow", "Text_label_rate_now", {}},
        {"shop_items.json", "label_shop", "Text_label_shop", {}},
        {"shop_items.json", "label_total_items", "", {"30/30"}},
        {"shop_items.json", "label_speed", "Text_label_speed", {}},
        {"shop_items.json", "label_earning", "Text_label_earning", {}},
        {"shop_items.json", "label_earning_items", "Text_description_earning_each_sec", {kAmount}},
        {"shop_items.json", "label_upgrade_level", "Text_description_lv", {"30"}},
        {"shop_items.json", "label_buy", "Text_label_buy", {}},
        {"shop_items.json", "label_upgrade", "Text_label_upgrade", {}},
        {"shop_items.json", "label_price_buy", "", {kAmount}},
        {"shop_items.json", "label_price_upgrade", "", {kAmount}},
        {"shop_items.json", "label_buy_discount", "", {"-45.00%"}},
        {"shop_upgrades.json", "label_title", "Text_label_upgrade", {}},
        {"shop_row.json", "level_equipment", "Text_description_lv", {"20"}},
        {"shop_row.json", "description_equipment", "Text_description_equip_earning", {"888.88"}},
        {"shop_row.json", "description_equipment", "Text_description_equip_discount_buy", {"45.00"}},
        {"shop_row.json", "description_equipment", "Text_description_equip_discount_upgrade", {"45.00"}},
        {"shop_row.json", "price_upgrade_equipment", "Text_label_max", {}},
        {"shop_row.json", "price_upgrade_equipment", "", {"$" + kAmount}},
        {"speed_up.json", "LabelSpeedUp", "Text_label_speed_up", {}},
        {"speed_up.json", "DescriptionSpeedIn", "Text_description_speed_in", {"2"}},
        {"speed_up.json", "TextProcessTime", "", {kTime}},
        {"speed_up.json", "DescriptionAddSeconds", "Text_description_add_seconds", {"150"}},
        {"speed_up.json", "LabelFree", "Text_label_free", {}},
        {"more_cash.json", "LabelProfit", "Text_label_get_x_profit", {"2"}},
        {"more_cash.json", "LabelWatch", "Text_label_gimme_that", {}},
        {"offline.json", "LabelOfflineEarning", "Text_label_offline_earning", {}},
        {"offline.json", "DescriptionTimeGoAway", "Text_description_get_revenue_for_times", {kTime}},
        {"offline.json", "LabelEarned", "Text_description_you_earned", {}},
        {"offline.json", "DescriptionGetRevenueFromAds", "Text_description_revenue_from_ads", {"3"}},
        {"offline.json", "DescriptionGetRevenueFromDiamonds", "Text_description_revenue_from_diamonds", {"5"}},
        {"unlock.json", "LabelUnlocked", "Text_label_unlocked", {}},
        {"unlock.json", "LabelLevel", "Text_description_lv", {"30"}},
        {"unlock.json", "LabelSpeed", "Text_label_speed", {}},
        {"unlock.json", "LabelEarning", "Text_label_earning", {}},
        {"unlock.json", "LabelEarningValue", "Text_description_earning_each_sec", {kAmount}},
        {"unlock.json", "LabelShare", "Text_description_revenue_from_ads", {"2"}},
        {"level_up.json", "LabelLevelUp", "Text_label_level_up", {}},
        {"level_up.json", "LabelReward", "Text_description_here_your_reward", {}},
        {"level_up.json", "LabelDouble", "Text_description_revenue_from_ads", {"2"}},
        {"free_car.json", "TextLevel", "Text_description_lv", {"30"}},
        {"diamond_shop.json", "LabelDiamondShop", "Text_label_diamond_shop", {}},
        {"diamond_shop.json", "TextPrices", "Text_label_free", {}},
        {"diamond_shop.json", "TextNextTime", "Text_label_watch_now", {}},
        {"diamond_shop.json", "TextNextTime", "", {"59:59"}},
        {"coca_exchange.json", "LabelCurrencyExchange", "Text_label_currency_exchange", {}},
        {"coca_exchange.json", "LabelMin", "Text_label_min", {}},
        {"coca_exchange.json", "LabelMax", "Text_label_max", {}},
        {"coca_exchange.json", "LabelExchange", "Text_label_exchange", {}},
        {"boost_row.json", "description_value_coins", "Text_label_get", {kAmount}},
    };
    // The number of days is part of the key, not an argument, so each length has its own
    // translation, such as Text_description_time_jump_7_day.
    for (const char* day : {"1", "7", "14", "30"})
        rows.push_back({"boost_row.json", "description_jump_time", std::string("Text_description_time_jump_") + day + "_day", {}});
    // Every car's name where a panel shows one, and every ability's name in its row.
    for (int level = 1; level <= ApplicationLanguage::kItemNameCount; ++level) {
        // Keys count from 1 and the loop includes the last number, so each name is measured in
        // three boxes of different panels; a name that fits one may still be too long for another.
        const std::string key = "Text_label_item_name_" + std::to_string(level);
        rows.push_back({"shop_items.json", "label_item_name", key, {}});
        rows.push_back({"unlock.json", "NameItem", key, {}});
        rows.push_back({"free_car.json", "TextName", key, {}});
    }
    // Kept in a named variable because the loop below walks a reference into it. Calling at()
    // directly on the result of ReadJson in the loop header could leave that reference pointing at
    // a destroyed object.
    const nlohmann::json equipment = ReadJson(ShippedData() / "equipment.json");
    // The Name field serves as a translation key here, not as the text to show, so equipment whose
    // name has no translation fails the test too.
    for (const nlohmann::json& row : equipment.at("_EquipmentData"))
        rows.push_back({"shop_row.json", "label_name", row.at("Name").get<std::string>(), {}});
    return rows;
}

TEST_F(TextFitTest, EveryTextTheCodeWritesFitsItsElementInEveryLanguage) {
    for (const Written& row : WrittenTexts()) {
        const LayoutText element = Element(row.file, row.element);
        // Element has already recorded the failure, and its default result has no real box to
        // measure against.
        if (element.name.empty()) continue;
        if (row.key.empty()) {
            // Text without a key is the same in every language, so one measurement is enough. A
            // row without a key must have an argument, because at(0) throws on an empty list.
            ExpectFits(element, row.args.at(0), "a number");
            continue;
        }
        for (const std::string& code : ShippedLanguages()) {
            const std::string pattern = Text(code, row.key);
            EXPECT_FALSE(pattern.empty()) << code << ": " << row.key;
            // Only the first argument is used, so a row can fill just "{0}". A pattern like "Lv
            // {0}" with the argument "30" is measured as "Lv 30", the length the player sees, not
            // the length of the pattern.
            const std::string text = row.args.empty() ? pattern : StringExtensions::Format(pattern, row.args.at(0));
            ExpectFits(element, text, code + " " + row.key);
        }
    }
}

}  // namespace
