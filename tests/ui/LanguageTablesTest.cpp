// The shipped language tables against what the game reads, and the language start-up
// when a table or the stored choice is bad.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/services/Localization.h"
#include "engine/services/Services.h"
#include "frame/Contains.h"
#include "frame/ProcessState.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/helpers/LanguageData.h"
#include "tests/progression/ShopSceneSetup.h"
#include "ui/ApplicationLanguage.h"
#include "ui/LanguageEnums.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using carmerge::testing::KeysTheGameReads;
using carmerge::testing::ShippedData;
using carmerge::testing::ShippedLanguages;

// The shipped tables, loaded by the game's own loader (a table it refuses is absent).
class ShippedTables : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works on tables that were
    // never loaded.
    void SetUp() override { ASSERT_TRUE(texts_.LoadAvailableLanguages()); }

    const engine::Localization::Table& TableOf(const std::string& code) {
        const engine::Localization::Table* table = texts_.GetTable(code);
        static const engine::Localization::Table none;
        EXPECT_NE(table, nullptr) << code << ": the table was not loaded";
        return table ? *table : none;
    }

    // An instance of its own, apart from the one in engine::Services, so these tests need no
    // running game.
    engine::Localization texts_{ShippedData() / "lang"};
};

// The "{N}" of a text, sorted, so two texts with the same placeholders compare equal
// whatever their word order.
std::vector<std::string> Placeholders(const std::string& text) {
    // "{1} of {0}" gives {0} and {1}. Repeats are kept, so a text that uses {0} twice differs from
    // one that uses it once.
    static const std::regex placeholder(R"(\{\d+\})");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

// Comparing joined strings makes a failure readable: it prints "{0} {1}" against "(none)" instead
// of two containers.
std::string Joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
    return out.empty() ? "(none)" : out;
}

TEST_F(ShippedTables, EveryLanguageOfTheGameHasATableUnderItsOwnName) {
    // A language added to LanguageEnums needs a row here as well, because names.at throws for a
    // code it does not know.
    const std::map<std::string, std::string> names = {
        {"zh-CHS", "中文"}, {"en", "English"},  {"fr", "Français"},
        {"de", "Deutsch"},  {"ru", "Русский"}, {"vi", "Tiếng Việt"},
    };
    EXPECT_EQ(texts_.FallbackLanguage(), "en");
    // The equal count together with the lookup of each code below shows that no extra language is
    // listed.
    ASSERT_EQ(texts_.SupportedCount(), static_cast<int>(LanguageEnums::kLanguageCount));
    for (int id = 0; id < static_cast<int>(LanguageEnums::kLanguageCount); ++id) {
        const std::string code = LanguageEnums::GetLanguageKey(id);
        SCOPED_TRACE(code);
        EXPECT_TRUE(texts_.IsSupported(code));
        const auto& listed = texts_.SupportedLanguages();
        const auto row = std::find_if(listed.begin(), listed.end(), [&](const auto& l) { return l.code == code; });
        // Fatal, since the next line reads through the iterator.
        ASSERT_NE(row, listed.end());
        EXPECT_EQ(row->name, names.at(code));
    }
}

TEST_F(ShippedTables, EveryTableHoldsExactlyTheKeysTheGameReads) {
    // Maps each key to the place that reads it, so a failure can say who will miss the text.
    const std::map<std::string, std::string> wanted = KeysTheGameReads();
    for (const std::string& code : ShippedLanguages()) {
        const engine::Localization::Table& table = TableOf(code);
        for (const auto& [key, readBy] : wanted)
            EXPECT_TRUE(table.contains(key)) << code << ": no text for " << key << " (read by " << readBy << ")";
        // The reverse direction: a text whose last reader was removed fails here and has to leave
        // every table, just as a new key has to enter all of them.
        for (const auto& [key, text] : table)
            EXPECT_TRUE(wanted.contains(key)) << code << ": " << key << " is never read by the game";
    }
}

TEST_F(ShippedTables, EveryTextIsWrittenAndKeepsThePlaceholdersOfItsEnglishText) {
    const engine::Localization::Table& english = TableOf("en");
    for (const std::string& code : ShippedLanguages()) {
        for (const auto& [key, text] : TableOf(code)) {
            EXPECT_FALSE(text.empty()) << code << ": " << key << " is empty";
            const auto source = english.find(key);
            if (source == english.end()) continue;  // reported by the key test
            EXPECT_EQ(Joined(Placeholders(text)), Joined(Placeholders(source->second)))
                << code << ": " << key << " = \"" << text << "\"";
            // A sentence left as it reads in English was forgotten (short labels such as
            // "OK" or a car's brand name may rightly be the same).
            const bool sentence = std::count(source->second.begin(), source->second.end(), ' ') >= 2;
            // Two spaces in the English text, so three words or more, count as a sentence: "Watch
            // a video" is compared, "Level up" is not. English is left out because it always
            // equals itself.
            if (code != "en" && sentence) {
                EXPECT_NE(text, source->second) << code << ": " << key << " is still in English";
            }
        }
    }
}

// Punctuation each language's readers expect; the pattern must not occur in any text.
// No-break spaces (U+00A0, U+202F) read as '~' here, as std::regex works on bytes.
TEST_F(ShippedTables, EveryTableUsesItsLanguagesPunctuation) {
    struct Rule {
        const char* code;
        const char* pattern;
        const char* why;
    };
    // The Chinese patterns want a space or the end after the mark, so "1,000" and "3:20" pass. The
    // French one wants a character other than "~" before the mark, so "50%" fails and "50~%"
    // passes. The German one matches case, so "autos" fails and "Autos" passes.
    const Rule rules[] = {
        {"zh-CHS", R"([!?,;:](\s|$))", "Chinese takes full-width ！？，；："},
        {"zh-CHS", R"(\.(\s|$))", "Chinese ends a sentence with 。"},
        {"fr", R"([^~][!?;:%])", "French puts a no-break space before ! ? ; : %"},
        {"de", R"(\b(auto|autos|münzen|diamanten|belohnung|strecke)\b)", "German nouns are capitalised"},
    };
    // These are the UTF-8 bytes of the two spaces. Unless replaced by a single character, the
    // French pattern would see only their last byte before the mark and report correct texts.
    const std::regex noBreak("\xC2\xA0|\xE2\x80\xAF");
    // Languages without a row are not checked for punctuation.
    for (const Rule& rule : rules) {
        const std::regex bad(rule.pattern);
        for (const auto& [key, text] : TableOf(rule.code)) {
            EXPECT_FALSE(std::regex_search(std::regex_replace(text, noBreak, "~"), bad))
                << rule.code << ": " << key << " = \"" << text << "\": " << rule.why;
        }
    }
}

// Bad input: a broken or incomplete table, an unknown stored code.
class LanguageStartUp : public ::testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's name into
        // it.
        char pattern[] = "/tmp/carmerge-lang-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // German is listed here but gets no file: each test that wants one writes its own de.json
        // before it starts the game.
        Write("languages.json", R"({"fallback": "en", "languages": [
            {"code": "en", "name": "English"}, {"code": "de", "name": "Deutsch"}]})");
        Write("en.json", R"({"Text_label_shop": "Shop", "Text_label_buy": "Buy", "Text_label_upgrade": "Upgrade"})");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the game reads it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(folder_ / file) << text; }

    // The game scene of a player whose stored language is `code`, on these tables.
    HarnessOptions StoredLanguage(std::string code, bool ownTables = true) {
        HarnessOptions options;
        options.completeFirstTutorial = true;
        // The code is captured by value because the function runs after this one has returned. It
        // also holds the fixture, which outlives the game made in the test body.
        options.preparePlayer = [this, code, ownTables] {
            // With ownTables false the tables already in place stay, which a test needs when it
            // reads texts the small en.json does not have.
            if (ownTables) engine::Services::Install(std::make_unique<engine::Localization>(folder_));
            PlayerData::DefaultLanguage = code;
            PlayerData::SaveDefaultLanguage();
        };
        return options;
    }

    std::filesystem::path folder_;
};

TEST_F(LanguageStartUp, ATableThatIsNotJsonIsLeftOutWithALineNamingItsFileAndReadsInEnglish) {
    Write("de.json", "{ \"Text_label_shop\": \"Shop\", oops");
    // The capture has to exist before the game, because the tables are loaded while the harness
    // starts.
    engine::LogCapture log;
    GameHarness game(StoredLanguage("de"));
    EXPECT_TRUE(log.Contains("de.json")) << "the log names the broken file";
    // The broken file also spells this word "Shop", so it is the upgrade text and the current
    // language below that show English was used.
    EXPECT_EQ(ApplicationLanguage::Text_label_shop, "Shop");
    EXPECT_EQ(ApplicationLanguage::Text_label_upgrade, "Upgrade");
    // The broken table is dropped as a whole, so the game does not run under "de" with borrowed
    // texts.
    EXPECT_EQ(engine::Services::Localization().CurrentLanguage(), "en");
}

TEST_F(LanguageStartUp, ATableLackingKeysReadsThemInEnglishWithAWarningNamingTheFileAndTheKeys) {
    Write("de.json", R"({"Text_label_shop": "Laden"})");
    engine::LogCapture log;
    GameHarness game(StoredLanguage("de"));
    // In contrast to a broken file, an incomplete one keeps its language, and only the missing
    // keys are filled from English.
    ASSERT_EQ(engine::Services::Localization().CurrentLanguage(), "de");
    EXPECT_EQ(ApplicationLanguage::Text_label_shop, "Laden");
    EXPECT_EQ(ApplicationLanguage::Text_label_buy, "Buy");
    EXPECT_EQ(ApplicationLanguage::Text_label_upgrade, "Upgrade");
    // All three names must stand in the same line; a separate warning for each key would not pass.
    bool named = false;
    for (const std::string& line : log.Lines())
        named = named || (line.find("de.json") != std::string::npos && line.find("Text_label_buy") != std::string::npos &&
                          line.find("Text_label_upgrade") != std::string::npos);
    EXPECT_TRUE(named) << "one line names the file and its missing keys";
}

TEST_F(LanguageStartUp, AnUnknownStoredLanguageLoadsEnglishAndStoresIt) {
    // Uses the shipped tables, since the item name checked below is not in the fixture's own.
    GameHarness game(StoredLanguage("pt", false));
    const engine::Localization::Table* english = engine::Services::Localization().GetTable("en");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(engine::Services::Localization().CurrentLanguage(), "en");
    EXPECT_EQ(ApplicationLanguage::Text_label_shop, english->at("Text_label_shop"));
    EXPECT_EQ(ApplicationLanguage::GetItemName(1), english->at("Text_label_item_name_1"));
    // Read back after a restart, so the replaced choice must last beyond the session that made it.
    // The table pointer from above is not used past this point.
    game.Restart();
    EXPECT_EQ(PlayerData::DefaultLanguage, "en");
}

// The texts the code writes, not the layouts, follow the language too: a Russian game
// says so in Russian where an English literal once stood.
TEST(LanguageOfCodeTexts, TheHudsTopLevelBadgeAndTheNoRoomToastReadTheLanguage) {
    shoptest::ShopScene scene(shoptest::Options([] { PlayerData::DefaultLanguage = "ru"; }));
    const engine::Localization::Table* russian = engine::Services::Localization().GetTable("ru");
    ASSERT_NE(russian, nullptr);
    // Without this check, a start that fell back to another language would show up only as a
    // puzzling text mismatch further down.
    ASSERT_EQ(engine::Services::Localization().CurrentLanguage(), "ru");

    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    Contains::ExpNeedReach = 0;  // the top player level
    // Changing the field does not redraw the badge; the text is chosen in this call.
    hud->UpdateTextExp();
    EXPECT_EQ(hud->_TextExp->text(), russian->at("Text_label_maxed"));

    // The board must be full before the video is watched, as the toast is the answer to having no
    // place for the car.
    scene.FillBoard();
    scene.FreeCar()->EnableHud();
    scene.FreeCar()->WatchVideo();
    EXPECT_EQ(scene.LastAlert(), russian->at("Text_description_no_more_park"));
}

// Screens before the game scene (loading, opening) have no language controller and
// still show the stored language's texts, not their keys.
TEST(LanguageWithoutController, LayoutTextsReadTheStoredLanguage) {
    // The stored language is static, so it is reset before the test and again at its end to keep
    // one test's choice from reaching another.
    ResetProcessState();
    PlayerData::DefaultLanguage = "de";
    const std::string shown = ApplicationLanguage::GetText("Text_label_loading");
    const engine::Localization& service = engine::Services::Localization();
    ASSERT_NE(service.GetTable("de"), nullptr);
    EXPECT_EQ(shown, service.GetTable("de")->at("Text_label_loading"));
    // The new code is followed by the next GetText without a reload. No table exists for "pt", so
    // the text comes from English.
    PlayerData::DefaultLanguage = "pt";
    EXPECT_EQ(ApplicationLanguage::GetText("Text_label_loading"), service.GetTable("en")->at("Text_label_loading"));
    ResetProcessState();
}

}  // namespace
