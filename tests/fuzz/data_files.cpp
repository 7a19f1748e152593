// Every designer data file's loader on text it did not expect. The first byte picks the
// file (and, for the layouts, the panel's schema), the rest is the file's text; every
// loader of that file reads it. A loader may refuse a file only with engine::DataError
// (which names the file and the field); anything else escaping is a crash.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "app/LoadingScene.h"
#include "app/SceneData.h"
#include "board/BoxData.h"
#include "board/FreeCarManager.h"
#include "board/ItemNodeGroupData.h"
#include "board/ItemNodeImage.h"
#include "board/LevelData.h"
#include "board/NumberIcon.h"
#include "board/RandomReward.h"
#include "engagement/BonusData.h"
#include "engagement/MissionData.h"
#include "engagement/WheelLuckyData.h"
#include "engagement/WheelLuckyManager.h"
#include "engine/services/AdCreatives.h"
#include "engine/services/Localization.h"
#include "frame/CurrencyImage.h"
#include "frame/RewardIcon.h"
#include "income/BoostData.h"
#include "income/BoostManager.h"
#include "income/EquipmentData.h"
#include "income/OfflineData.h"
#include "online/RedeemManagerData.h"
#include "progression/DiamondsData.h"
#include "progression/DollarBonus.h"
#include "progression/EquipmentImage.h"
#include "progression/ItemDiamondPrices.h"
#include "progression/ItemShopDetail.h"
#include "progression/ItemsData.h"
#include "progression/LevelPlayerManager.h"
#include "progression/RewardLevelup.h"
#include "progression/ShopViews.h"
#include "state/Unit.h"
#include "ui/LanguageIcon.h"
#include "ui/Layout.h"
#include "ui/SettingManager.h"
#include "ui/SoundRegister.h"
#include "ui/UIGameManager.h"

namespace {

using Path = std::filesystem::path;

// Ties one data file to the code that reads it. The name is also the relative path the text is
// written to, so an entry such as "lang/en.json" lands in its own subfolder of the scratch area.
struct DataFile {
    const char* name;  // as under data/
    // Runs the file's loaders on the written path. An engine::DataError may leave it, because the
    // entry point catches that type; an entry with several loaders must therefore catch the
    // earlier refusals itself, or the later loaders would not run.
    std::function<void(const Path&)> load;
};

// The schemas a layout input can be read against. The position in the list is what the first byte
// selects, so reordering or inserting entries changes the meaning of saved inputs. The list is
// built on the first call and keeps addresses, which relies on each schema living as long as the
// process.
const std::vector<const LayoutSchema*>& Schemas() {
    static const std::vector<const LayoutSchema*> schemas = {
        &UIGameManager::Schema(), &LevelPlayerManager::Schema(), &BoostManager::Schema(),
        &FreeCarManager::Schema(), &WheelLuckyManager::Schema(), &SettingManager::Schema(),
        &ShopViews::RowSchema(), &carmerge::LoadingScene::ScreenSchema()};
    return schemas;
}

// The data files in selector order, before the layouts. The size of this list is part of the
// selector's modulus and the offset of the layouts, so adding a file also shifts which panel
// schema a saved input reaches.
const std::vector<DataFile>& Files() {
    static const std::vector<DataFile> files = {
        {"units.json", [](const Path& f) { Unit::LoadFile(f); }},
        {"levels.json", [](const Path& f) { LevelData::LoadFile(f); }},
        {"catalogue.json", [](const Path& f) { ItemNodeGroupData::LoadFile(f); }},
        {"icons.json",
         [](const Path& f) {
             // Each reader of the file refuses on its own, so each gets its own try.
             const std::vector<std::function<void()>> readers = {
                 [&] { NumberIcon::LoadFile(f); },        [&] { ItemNodeImage::LoadFile(f, "board"); },
                 [&] { ItemNodeImage::LoadFile(f, "moving"); }, [&] { ItemNodeImage::LoadFile(f, "idle"); },
                 [&] { RewardIcon::LoadFile(f); },        [&] { CurrencyImage::LoadFile(f); }};
             // A refusal ends only the reader that threw it. The catch names engine::DataError
             // alone, so an exception of another type still leaves the target and is reported as a
             // crash.
             for (const auto& read : readers) {
                 try {
                     read();
                 } catch (const engine::DataError&) {
                 }
             }
         }},
        {"rewards.json",
         [](const Path& f) {
             // Without this catch, a file refused for its first table would never reach the second
             // one, and most damaged inputs would test only half of the entry.
             try {
                 RandomReward::LoadFile(f, "RandomReward");
             } catch (const engine::DataError&) {
             }
             // The last loader needs no catch of its own, since nothing follows it here and the
             // entry point takes its refusal.
             RandomReward::LoadFile(f, "RandomTouchBox");
         }},
        {"boxes.json", [](const Path& f) { BoxData::LoadFile(f); }},
        {"shop.json",
         [](const Path& f) {
             // The readers hold the path by reference, which is sound because they are all called
             // before this lambda returns.
             const std::vector<std::function<void()>> readers = {
                 [&] { ItemsData::LoadFile(f, "ItemHeadData"); }, [&] { ItemsData::LoadFile(f, "ItemFaceData"); },
                 [&] { ItemShopDetail::LoadFile(f); },            [&] { EquipmentImage::LoadFile(f); },
                 [&] { ItemDiamondPrices::LoadFile(f); }};
             for (const auto& read : readers) {
                 try {
                     read();
                 } catch (const engine::DataError&) {
                 }
             }
         }},
        {"levelup.json",
         [](const Path& f) {
             // DollarBonus goes over the same file twice, once for each table name, so damage in
             // one table does not keep the other from being read.
             const std::vector<std::function<void()>> readers = {
                 [&] { RewardLevelup::LoadFile(f); }, [&] { DollarBonus::LoadFile(f, "DollarBonusLevelUp"); },
                 [&] { DollarBonus::LoadFile(f, "DollarBonusUnlock"); }};
             for (const auto& read : readers) {
                 try {
                     read();
                 } catch (const engine::DataError&) {
                 }
             }
         }},
        {"diamonds.json", [](const Path& f) { DiamondsData::LoadFile(f); }},
        {"boosts.json", [](const Path& f) { BoostData::LoadFile(f); }},
        {"equipment.json",
         [](const Path& f) {
             // The group loader's refusal is dropped here so that the multi-reward loader still
             // gets the same text.
             try {
                 EquipmentGroupData::LoadFile(f);
             } catch (const engine::DataError&) {
             }
             EquipmentData::LoadMultiRewardDataFile(f);
         }},
        {"offline.json", [](const Path& f) { OfflineData::LoadFile(f); }},
        {"missions.json", [](const Path& f) { MissionTable::LoadFile(f); }},
        {"wheel.json", [](const Path& f) { WheelLuckyData::LoadFile(f); }},
        {"bonus.json", [](const Path& f) { BonusData::LoadFile(f); }},
        {"redeem.json", [](const Path& f) { RedeemManagerData::LoadFile(f); }},
        {"scene.json", [](const Path& f) { carmerge::SceneLayout::LoadFile(f); }},
        {"lang/flags.json", [](const Path& f) { LanguageIcon::Load(f); }},
        {"sound/register.json",
         [](const Path& f) {
             // A new object for each input, so items read from one input do not pile up in the
             // reader for the next.
             SoundRegister reader;
             reader.LoadItems(f);
         }},
        {"ads/creative.json", [](const Path& f) { engine::LoadAdCreative(f); }},
        {"settings.json", [](const Path& f) { engine::Settings::FromFile(f, [](const std::string&) { return std::optional<std::string>(); }); }},
        {"lang/en.json",
         [](const Path& f) {
             // A language table beside the real index: a bad table is left out, never fatal.
             static const Path index = fuzz::WriteScratch(
                 "lang/languages.json", R"({"fallback": "en", "languages": [{"code": "en", "name": "English"}]})");
             // Localization is given only a folder, so the table and its index have to share one.
             // The index is static and written once, while the table has already been rewritten
             // for this input by the time this lambda runs.
             if (f.parent_path() != index.parent_path()) fuzz::Fail("the table is not beside its index");
             engine::Localization languages(f.parent_path());
             languages.LoadAvailableLanguages();
             // A damaged table can leave "en" unavailable, which is an accepted result; a text is
             // asked for only when the language was really set.
             if (languages.SetLanguage("en")) languages.GetText("Text_ok");
         }},
    };
    return files;
}

}  // namespace

// Turns one input into a file on disk and a loader call: the first byte chooses the reader, the
// remaining bytes become the text. Both lists are indexed from the same number, files first and
// layouts after them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no selector byte, and size - 1 below would wrap round to a huge length.
    if (size == 0) return 0;
    fuzz::Process();
    const std::string text = fuzz::Text(data + 1, size - 1);
    const std::size_t layouts = Schemas().size();
    // With the 22 files and 8 schemas listed above the modulus is 30: byte 33 gives 3, which is
    // icons.json, and byte 25 gives 25, which is past the files and means schema 25 - 22 = 3, the
    // one of FreeCarManager.
    const std::size_t pick = data[0] % (Files().size() + layouts);
    try {
        if (pick < Files().size()) {
            const DataFile& file = Files()[pick];
            file.load(fuzz::WriteScratch(file.name, text));
        } else {
            // Layouts share one scratch name, because the schema and not the file name decides how
            // the panel is read.
            Layout::LoadFile(fuzz::WriteScratch("layouts/panel.json", text), *Schemas()[pick - Files().size()]);
        }
    } catch (const engine::DataError&) {
        // The refusal the game logs and stops on.
    }
    // A refused file and a loaded one both end here, as both are normal results for the fuzzer.
    return 0;
}
