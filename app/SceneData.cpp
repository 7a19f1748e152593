/*
 * Builds one SceneData from the data files and refuses broken values while loading.
 * SceneData::Load starts with scene.json, whose sections are read into one shared SceneLayout,
 * then loads the other assets and ends with Validate. Limits within a section are tested as it is
 * read, while Validate also compares files with each other and so needs the layout, catalogue,
 * levels, icons and equipment in place. A failed test reports through a DataContext that has
 * collected the path to the field, and the code after it relies on Fail not returning.
 */
#include "app/SceneData.h"

#include <array>
#include <cmath>
#include <string>

#include "ads/OpeningAd.h"
#include "app/LoadingScene.h"
#include "board/FreeCarManager.h"
#include "board/Gem.h"
#include "engagement/BonusManager.h"
#include "engagement/MissionItems.h"
#include "engagement/TutorialManager.h"
#include "engagement/MoreCashManager.h"
#include "engagement/UIMissionManager.h"
#include "engagement/WheelLuckyManager.h"
#include "online/InviteManager.h"
#include "online/RedeemItem.h"
#include "online/RedeemManager.h"
#include "progression/CocaManager.h"
#include "progression/DiamondManager.h"
#include "frame/PoolEnums.h"
#include "income/BoostManager.h"
#include "income/BoostProperty.h"
#include "income/SpeedUpManager.h"
#include "income/OfflineManager.h"
#include "progression/LevelPlayerManager.h"
#include "progression/UnlockManager.h"
#include "state/PlayerData.h"
#include "ui/SettingManager.h"
#include "ui/ToastView.h"
#include "ui/UIGameManager.h"
#include "ui/UILanguageManager.h"

namespace carmerge {

namespace {

// The index of a name is its pool id, so the order must follow PoolEnums::PoolId: "BaseItemGrid"
// stands at index 2, and PoolIdFromName returns 2 for it. A name moved out of step would make
// scene.json fill another pool. One name too many does not compile, but one too few does and
// leaves an empty view at the end.
constexpr std::array<std::string_view, PoolEnums::kPoolCount> kPoolNames = {
    "None",           "BaseItemMoving", "BaseItemGrid",  "BaseItemBox",         "FxRaiseGold",
    "FxExplode_Firework", "FxSunshine", "FxItem_Diamond", "FxStarExp",          "FxItem_Coins",
    "FxUIDisplaySpeedUp", "Mission_Layout", "Reward_Layout", "FxTapUpgrade",    "InteractEquipmentView",
    "FxUIRaiseGold",  "FxTapBox",       "FxTapDiamonds", "InteractBoostView",   "FxTapCoins",
    "FxTapFlower",    "FxLevelUp",      "FxTapButton",   "FxLevelUpItem",
};

// The field's own context is made before the read, so that errors about shape or range name the
// field and not the object around it.
engine::Vector3 ReadPoint(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    engine::DataContext here = at.Field(field);
    std::vector<float> xy = engine::Require<std::vector<float>>(object, field, at);
    // The length is tested before the elements are touched, because a shorter list has no xy[1] to
    // read. A third number is refused rather than ignored.
    if (xy.size() != 2) here.Fail("expected [x, y]");
    // A number such as 1e39 is valid JSON but too large for a float, so being a number is not
    // enough.
    if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) here.Fail("not a finite point");
    return {xy[0], xy[1], 0};
}

float RequirePositive(const nlohmann::json& object, std::string_view field, const engine::DataContext& at) {
    float value = engine::Require<float>(object, field, at);
    // Written as a negated "above 0" so that NaN, for which value > 0 is false, is refused along
    // with 0 and negatives.
    if (!(value > 0)) at.Field(field).Fail("must be above 0");
    return value;
}

void ParseCamera(SceneLayout& layout, const nlohmann::json& camera, const engine::DataContext& at) {
    layout.orthographicSize = RequirePositive(camera, "orthographicSize", at);
    layout.screenWidth = engine::Require<int>(camera, "screenWidth", at);
    // The screen sizes are whole numbers, so a plain comparison is enough here; there is no NaN to
    // catch.
    if (layout.screenWidth <= 0) at.Field("screenWidth").Fail("must be above 0");
    layout.screenHeight = engine::Require<int>(camera, "screenHeight", at);
    if (layout.screenHeight <= 0) at.Field("screenHeight").Fail("must be above 0");
}

void ParseBoard(SceneLayout& layout, const nlohmann::json& board, const engine::DataContext& at) {
    layout.boardPosition = ReadPoint(board, "Position", at);
    // Validate later multiplies columns by rows to get the number of cells that levels.json may
    // not exceed.
    layout._MaxColumn = engine::Require<int>(board, "_MaxColumn", at);
    if (layout._MaxColumn < 2) at.Field("_MaxColumn").Fail("the board needs at least 2 columns");
    layout._MaxRow = engine::Require<int>(board, "_MaxRow", at);
    if (layout._MaxRow < 2) at.Field("_MaxRow").Fail("the board needs at least 2 rows");
    layout._WidthOffset = RequirePositive(board, "_WidthOffset", at);
    layout._HeightOffset = RequirePositive(board, "_HeightOffset", at);
    // A negative gap is allowed as long as the cells still step forward.
    layout._DistanceOffset = engine::Require<float>(board, "_DistanceOffset", at);
    // The sum is the distance from one cell to the next, and both directions must stay above 0.
    // With cells of 1.6 by 1.4, a gap of -1.3 leaves steps of 0.3 and 0.1 and passes; a gap of
    // -1.4 leaves 0.2 and 0 and fails on the height.
    if (!(layout._WidthOffset + layout._DistanceOffset > 0) || !(layout._HeightOffset + layout._DistanceOffset > 0))
        at.Field("_DistanceOffset").Fail("cell size plus gap must be above 0");
}

void ParseTrack(SceneLayout& layout, const nlohmann::json& track, const engine::DataContext& at) {
    layout.trackPosition = ReadPoint(track, "Position", at);
    layout.Width_Earth = RequirePositive(track, "Width_Earth", at);
    layout.Height_Earth = RequirePositive(track, "Height_Earth", at);

    const nlohmann::json& points = engine::RequireArray(track, "PathPoints", at);
    engine::DataContext pointsAt = at.Field("PathPoints");
    if (points.size() < 2) pointsAt.Fail("the loop needs at least two path points");
    // Starting from an empty list means that back(), front() and size() below speak only of the
    // points in this document.
    layout.pathPoints.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        engine::DataContext pointAt = pointsAt.Index(i);
        // An element of an array has no field name, so the point is converted directly and errors
        // carry its index instead.
        std::vector<float> xy = engine::As<std::vector<float>>(points[i], pointAt);
        if (xy.size() != 2) pointAt.Fail("expected [x, y]");
        engine::Vector3 p{xy[0], xy[1], 0};
        // A repeated point gives a zero-length segment the path motion cannot orient on;
        // the loop closes by itself, so the last point must not repeat the first either.
        const engine::Vector3& previous = i > 0 ? layout.pathPoints.back() : p;
        // Points closer than 0.0001 count as the same, so tiny rounding differences do not hide a
        // repeat. For the first point, previous refers to p itself, and the i > 0 test keeps that
        // from being taken for a repeat.
        if (i > 0 && engine::Vector3::Distance(p, previous) < 1e-4f) pointAt.Fail("repeats the point before it");
        // Only the last point is compared with the first. For (0,0), (3,0), (3,2), (0,0) the last
        // one has distance 0 to the first and fails; leaving it out describes the same closed
        // loop.
        if (i + 1 == points.size() && i > 0 && engine::Vector3::Distance(p, layout.pathPoints.front()) < 1e-4f)
            pointAt.Fail("repeats the first point (the loop closes by itself)");
        // The point is added after both tests, so back() still meant the point before it. From
        // here on previous must not be used: push_back may move the elements it refers to.
        layout.pathPoints.push_back(p);
    }
    // Read after the path because its upper limit is the number of points loaded: with four
    // points, 0 to 3 pass and 4 fails.
    layout._StartIndexPoint = engine::Require<int>(track, "_StartIndexPoint", at);
    if (layout._StartIndexPoint < 0 || layout._StartIndexPoint >= static_cast<int>(layout.pathPoints.size()))
        at.Field("_StartIndexPoint").Fail("not an index of PathPoints");
    layout.endLine = ReadPoint(track, "EndLine", at);
    layout.planetPosition = ReadPoint(track, "Planet", at);
    layout.moonPosition = ReadPoint(track, "Moon", at);
    layout.counterPosition = ReadPoint(track, "Counter", at);
}

void ParsePools(SceneLayout& layout, const nlohmann::json& document, const engine::DataContext& at) {
    const nlohmann::json& rows = engine::RequireArray(document, "Pools", at);
    engine::DataContext table = at.Field("Pools");
    layout.pools.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        engine::DataContext row = table.Index(i);
        ScenePool pool;
        std::string name = engine::Require<std::string>(rows[i], "Id", row);
        // The file names its pools and the scene works with ids, so the name is translated once
        // here and kept only for error messages.
        pool.poolId = PoolIdFromName(name);
        // One test refuses two cases: PoolIdFromName gives -1 for an unknown name and 0 for
        // "None", which is in the table but is not a pool a scene may list.
        if (pool.poolId <= 0) row.Field("Id").Fail("not a pool name: '" + name + "'");
        // The search comes before the row is added, so it sees earlier rows only. A second row for
        // the same pool would have no effect, since FindPool stops at the first match.
        if (layout.FindPool(pool.poolId)) row.Field("Id").Fail("pool '" + name + "' is listed twice");
        pool.quantity = engine::Require<int>(rows[i], "Quantity", row);
        // Zero is accepted and means that the pool starts without copies.
        if (pool.quantity < 0) row.Field("Quantity").Fail("cannot be negative");
        pool.isExpand = engine::Require<bool>(rows[i], "IsExpand", row);
        layout.pools.push_back(pool);
    }
    // The board and the track cannot work without these two.
    for (auto id : {PoolEnums::PoolId::BaseItemGrid, PoolEnums::PoolId::BaseItemMoving}) {
        // Checked after the loop, so the rows may come in any order. The error points at the whole
        // table because there is no row to name.
        if (!layout.FindPool(static_cast<std::int32_t>(id)))
            table.Fail("pool '" + std::string(kPoolNames[static_cast<std::size_t>(id)]) + "' is missing");
    }
}

void RequireIconsForEveryLevel(const ItemNodeImage& icons, const ItemNodeGroupData& catalogue,
                               const std::string& set) {
    // The walk follows the catalogue and not the icon set, so icons for levels the catalogue lacks
    // do no harm. The set name serves only to place the error in icons.json.
    for (const ItemNodeData& item : catalogue._ItemNodeDatas) {
        if (!icons.GetIcon(item.Level))
            engine::DataContext::ForFile(engine::DataPath("icons.json"))
                .Field("ItemNodeImage")
                .Field(set)
                .Field("_Item")
                .Fail("no icon for car level " + std::to_string(item.Level));
    }
}

// Amounts are compared unit first, so a stored amount must already be in normal form:
// up to 1,000,000 at unit 0, from 1000 to 1,000,000 above it.
void RequireNormalAmount(float value, int unit, const engine::DataContext& row, const char* field) {
    // Negated so that NaN fails as well. Zero passes here at unit 0; a caller that needs a real
    // price has to test for that itself.
    if (!(value >= 0)) row.Field(field).Fail("cannot be negative");
    if (value > 1000000.0f) row.Field(field).Fail("above 1,000,000: write it with a higher unit");
    // The lower limit holds only above unit 0: 999 is accepted at unit 0 and refused at unit 1,
    // where 1000 is the least. This gives an amount one spelling, without which comparing units
    // first could order two amounts wrongly.
    if (unit > 0 && value < 1000.0f)
        row.Field(field).Fail("below 1000 at unit " + std::to_string(unit) + ": write it with a lower unit");
}

}  // namespace

// The match is exact, including upper and lower case.
std::int32_t PoolIdFromName(const std::string& name) {
    for (std::size_t i = 0; i < kPoolNames.size(); ++i)
        if (kPoolNames[i] == name) return static_cast<std::int32_t>(i);
    // Index 0 is a real entry, so "not found" needs a value outside the table.
    return -1;
}

// The result points into pools, so adding or removing rows can leave it dangling.
const ScenePool* SceneLayout::FindPool(std::int32_t poolId) const {
    for (const ScenePool& pool : pools)
        if (pool.poolId == poolId) return &pool;
    // Null is an ordinary answer: ParsePools uses it both to accept a new row and to detect a
    // required pool that is not listed.
    return nullptr;
}

// The same path goes to the reader and to the context, so errors found in Parse name the file.
// Parse itself can take a document that is already in memory.
SceneLayout SceneLayout::LoadFile(const std::filesystem::path& file) {
    return Parse(engine::LoadJsonFile(file), engine::DataContext::ForFile(file));
}

// The layout is local and returned only after the last section has passed, so a caller never
// receives a half-read one.
SceneLayout SceneLayout::Parse(const nlohmann::json& document, const engine::DataContext& at) {
    SceneLayout layout;
    ParseCamera(layout, engine::RequireObject(document, "Camera", at), at.Field("Camera"));
    ParseBoard(layout, engine::RequireObject(document, "Board", at), at.Field("Board"));

    const nlohmann::json& trash = engine::RequireObject(document, "Trash", at);
    engine::DataContext trashAt = at.Field("Trash");
    layout.trashPosition = ReadPoint(trash, "Position", trashAt);
    std::vector<float> size = engine::Require<std::vector<float>>(trash, "Size", trashAt);
    // The length comes first, and || stops there when it is wrong, so size[0] and size[1] are read
    // only if they exist.
    if (size.size() != 2 || !(size[0] > 0) || !(size[1] > 0)) trashAt.Field("Size").Fail("expected [width, height] above 0");
    layout.trashSize = {size[0], size[1]};

    ParseTrack(layout, engine::RequireObject(document, "Track", at), at.Field("Track"));

    const nlohmann::json& hud = engine::RequireObject(document, "Hud", at);
    engine::DataContext hudAt = at.Field("Hud");
    layout.hudCoins = ReadPoint(hud, "Coins", hudAt);
    layout.hudDiamonds = ReadPoint(hud, "Diamonds", hudAt);
    layout.hudExp = ReadPoint(hud, "Exp", hudAt);
    layout.hudGems = ReadPoint(hud, "Gems", hudAt);

    // Optional: a scene without it has no idle hints.
    if (document.contains("Tutorial")) {
        // Once the section is present, both of its fields are required. Without it the defaults
        // stay: no automatic hints and 20 seconds.
        const nlohmann::json& tutorial = engine::RequireObject(document, "Tutorial", at);
        engine::DataContext tutorialAt = at.Field("Tutorial");
        layout.IsAutoTutorials = engine::Require<bool>(tutorial, "IsAutoTutorials", tutorialAt);
        layout._TimeForRecallBack = engine::Require<float>(tutorial, "_TimeForRecallBack", tutorialAt);
        // The negated form refuses NaN too; exactly 1 passes and 0.5 fails.
        if (!(layout._TimeForRecallBack >= 1)) tutorialAt.Field("_TimeForRecallBack").Fail("at least one second");
    }

    // "Pools" stands at the top level of the document, so this helper gets the whole document and
    // its context rather than a section.
    ParsePools(layout, document, at);
    return layout;
}

// The pointers lead into this SceneData and copy nothing. They hold only while it lives and its
// optional members are not reset or assigned again. Layouts that are not set are left out, so the
// result contains no null.
std::vector<const Layout*> SceneData::PanelLayouts() const {
    std::vector<const Layout*> layouts;
    for (const std::optional<Layout>* layout : {&hud, &levelUpLayout, &unlockLayout, &freeCarLayout, &toastLayout,
                                                     &openingAdLayout, &loadingLayout, &speedUpLayout, &boostLayout,
                                                     &boostRowLayout, &moreCashLayout,
                                                     &offlineLayout, &diamondShopLayout, &cocaExchangeLayout,
                                                     &tutorialLayout, &settingsLayout, &languageLayout,
                                                     &languageRowLayout, &missionsLayout, &missionRowLayout,
                                                     &bonusLayout, &offlineLayout, &diamondShopLayout,
                                                     &cocaExchangeLayout, &wheelLayout, &gemLayout, &inviteLayout,
                                                     &redeemLayout, &redeemRowLayout})
        if (*layout) layouts.push_back(&**layout);
    // The shop's three layouts share one optional, so either all of them are added or none.
    if (shopLayout)
        for (const Layout* layout : {&shopLayout->items, &shopLayout->upgrades, &shopLayout->row}) layouts.push_back(layout);
    // The message layer's toast is the file toastLayout already lists.
    if (messageLayouts)
        for (const Layout* layout : {&messageLayouts->notice, &messageLayouts->force, &messageLayouts->rate})
            layouts.push_back(layout);
    return layouts;
}

// Assets loaded without a test are required. The others are loaded only when their file exists,
// and their members otherwise stay empty, which users of the data must check. The test looks only
// at presence: a file that is there still has to get through its loader.
SceneData SceneData::Load() {
    SceneData data;
    data.layout = SceneLayout::LoadFile(engine::DataPath("scene.json"));
    data.catalogue = ItemNodeGroupData::Load();
    data.levels = LevelData::Load();
    data.equipment = EquipmentGroupData::Load();
    data.multiReward = EquipmentData::LoadMultiRewardData();
    data.boardIcons = ItemNodeImage::Load("board");
    data.movingIcons = ItemNodeImage::Load("moving");
    data.idleIcons = ItemNodeImage::Load("idle");
    data.numberIcon = NumberIcon::Load();
    data.currencyImage = CurrencyImage::Load();
    data.rewardIcon = RewardIcon::Load();
    data.units = Unit::Load();
    // Both tables come from one file, so after loading they are either both set or both empty.
    if (std::filesystem::exists(engine::DataPath("rewards.json"))) {
        data.randomReward = RandomReward::Load("RandomReward");
        data.randomTouchBox = RandomReward::Load("RandomTouchBox");
    }
    // The name given to Exists and to Load must be the same, here and in the lines like it;
    // otherwise one file is tested and another opened.
    if (Layout::Exists("hud")) data.hud = Layout::Load("hud", UIGameManager::Schema());
    if (std::filesystem::exists(engine::DataPath("boxes.json"))) data.boxes = BoxData::Load();
    // The shop's data and its layouts are tested separately, so either can be present without the
    // other.
    if (std::filesystem::exists(engine::DataPath("shop.json"))) {
        data.shopDetail = ItemShopDetail::Load();
        data.diamondPrices = ItemDiamondPrices::Load();
    }
    if (ShopLayouts::Exists()) data.shopLayout = ShopLayouts::Load();
    // One file fills three members. The level-up and unlock layouts below depend on files of their
    // own, so code that needs data and layout has to check both.
    if (std::filesystem::exists(engine::DataPath("levelup.json"))) {
        data.rewardLevelup = RewardLevelup::Load();
        data.dollarLevelUp = DollarBonus::Load("DollarBonusLevelUp");
        data.dollarUnlock = DollarBonus::Load("DollarBonusUnlock");
    }
    if (Layout::Exists("level_up")) data.levelUpLayout = Layout::Load("level_up", LevelPlayerManager::Schema());
    if (Layout::Exists("unlock")) data.unlockLayout = Layout::Load("unlock", UnlockManager::Schema());
    if (Layout::Exists("free_car")) data.freeCarLayout = Layout::Load("free_car", FreeCarManager::Schema());
    if (Layout::Exists("more_cash")) data.moreCashLayout = Layout::Load("more_cash", MoreCashManager::Schema());
    if (Layout::Exists("toast")) data.toastLayout = Layout::Load("toast", ToastView::Schema());
    if (Layout::Exists("opening_ad")) data.openingAdLayout = Layout::Load("opening_ad", OpeningAd::Schema());
    if (Layout::Exists("loading")) data.loadingLayout = Layout::Load("loading", LoadingScene::ScreenSchema());
    if (MessageLayouts::Exists()) data.messageLayouts = MessageLayouts::Load();
    if (Layout::Exists("speed_up")) data.speedUpLayout = Layout::Load("speed_up", SpeedUpManager::Schema());
    if (std::filesystem::exists(engine::DataPath("boosts.json"))) data.boosts = BoostData::Load();
    if (Layout::Exists("boost")) data.boostLayout = Layout::Load("boost", BoostManager::Schema());
    if (Layout::Exists("boost_row")) data.boostRowLayout = Layout::Load("boost_row", BoostProperty::Schema());
    if (std::filesystem::exists(engine::DataPath("offline.json"))) data.offline = OfflineData::Load();
    if (Layout::Exists("offline")) data.offlineLayout = Layout::Load("offline", OfflineManager::Schema());
    if (std::filesystem::exists(engine::DataPath("diamonds.json"))) data.diamonds = DiamondsData::Load();
    if (Layout::Exists("diamond_shop")) data.diamondShopLayout = Layout::Load("diamond_shop", DiamondManager::Schema());
    if (Layout::Exists("coca_exchange")) data.cocaExchangeLayout = Layout::Load("coca_exchange", CocaManager::Schema());
    if (Layout::Exists("tutorial")) data.tutorialLayout = Layout::Load("tutorial", TutorialManager::Schema());
    if (Layout::Exists("settings")) data.settingsLayout = Layout::Load("settings", SettingManager::Schema());
    if (Layout::Exists("language")) data.languageLayout = Layout::Load("language", UILanguageManager::Schema());
    if (Layout::Exists("language_row"))
        data.languageRowLayout = Layout::Load("language_row", UILanguageManager::RowSchema());
    if (std::filesystem::exists(engine::DataPath("lang/flags.json"))) data.languageIcon = LanguageIcon::LoadDefault();
    if (std::filesystem::exists(engine::DataPath("missions.json"))) data.missions = MissionTable::Load();
    if (Layout::Exists("missions")) data.missionsLayout = Layout::Load("missions", UIMissionManager::Schema());
    if (Layout::Exists("mission_row")) data.missionRowLayout = Layout::Load("mission_row", MissionItems::Schema());
    if (std::filesystem::exists(engine::DataPath("bonus.json"))) data.bonus = BonusData::Load();
    if (Layout::Exists("bonus")) data.bonusLayout = Layout::Load("bonus", BonusManager::Schema());
    if (std::filesystem::exists(engine::DataPath("wheel.json"))) data.wheel = WheelLuckyData::Load();
    if (Layout::Exists("wheel")) data.wheelLayout = Layout::Load("wheel", WheelLuckyManager::Schema());
    if (Layout::Exists("invite")) data.inviteLayout = Layout::Load("invite", InviteManager::Schema());
    if (std::filesystem::exists(engine::DataPath("redeem.json"))) data.redeem = RedeemManagerData::Load();
    if (Layout::Exists("redeem")) data.redeemLayout = Layout::Load("redeem", RedeemManager::Schema());
    if (Layout::Exists("redeem_row")) data.redeemRowLayout = Layout::Load("redeem_row", RedeemItem::Schema());
    if (Layout::Exists("gem")) data.gemLayout = Layout::Load("gem", Gem::Schema());
    if (std::filesystem::exists(engine::DataPath("sound/register.json"))) {
        // The reader is only a carrier: its lists are moved out and it is then dropped. Without
        // the file both vectors stay empty, which looks the same as a register with no entries.
        SoundRegister reader;
        reader.LoadItems(engine::DataPath("sound/register.json"));
        data.sounds = std::move(reader.soundItems);
        data.music = std::move(reader.musicItems);
    }
    // This runs last because it compares assets loaded above. An error leaves Load before the
    // return, so the caller gets either a checked SceneData or none.
    data.Validate();
    return data;
}

// Changes nothing and stops at the first failure, so a second mistake shows only once the first is
// mended. Nothing runs it again after a loaded copy is edited; whoever edits one has to call it.
void SceneData::Validate() const {
    // The store keeps shop counters for levels 1 to 30 only.
    if (catalogue.GetSize() > PlayerData::ShopItemLevelCount)
        engine::DataContext::ForFile(engine::DataPath("catalogue.json"))
            .Field("_ItemNodeDatas")
            .Fail("at most " + std::to_string(PlayerData::ShopItemLevelCount) + " car levels");
    // The index serves as the row number in error messages, and the pointer from GetDataWithIndex
    // is used without a null test, which relies on i staying below GetSize().
    for (int i = 0; i < catalogue.GetSize(); ++i) {
        const ItemNodeData& item = *catalogue.GetDataWithIndex(i);
        engine::DataContext row = engine::DataContext::ForFile(engine::DataPath("catalogue.json"))
                                      .Field("_ItemNodeDatas")
                                      .Index(static_cast<std::size_t>(i));
        RequireNormalAmount(item.ProfitPerSec, item.ProfitPerSecUnit, row, "ProfitPerSec");
        RequireNormalAmount(item.Prices, item.PricesUnit, row, "Prices");
        RequireNormalAmount(item.PricesUpgrade, item.PricesUnitUpgrade, row, "PricesUpgrade");
        // RequireNormalAmount lets 0 through, so the purchase price needs this stricter test.
        // ProfitPerSec and PricesUpgrade may be 0.
        if (!(item.Prices > 0)) row.Field("Prices").Fail("must be above 0");
        // A coefficient of exactly 1 is accepted and 0.9 is refused.
        if (!(item.PricesCoefficient >= 1)) row.Field("PricesCoefficient").Fail("prices must not fall per purchase");
    }

    // A board of 4 columns and 5 rows has 20 cells, so a level with MaxItem 20 passes and one with
    // 21 fails.
    const int cells = layout._MaxColumn * layout._MaxRow;
    for (int i = 0; i < levels.GetSize(); ++i) {
        const LevelProperty& row = levels._LevelProperties[static_cast<std::size_t>(i)];
        engine::DataContext at = engine::DataContext::ForFile(engine::DataPath("levels.json"))
                                     .Field("_LevelProperties")
                                     .Index(static_cast<std::size_t>(i));
        if (row.MaxItem > cells)
            at.Field("MaxItem").Fail("more cells than the board has (" + std::to_string(cells) + ")");
        // The board only ever shows more cells; a smaller block would strand parked cars.
        if (i > 0 && row.MaxItem < levels._LevelProperties[static_cast<std::size_t>(i) - 1].MaxItem)
            at.Field("MaxItem").Fail("fewer cells than the level before");
        // Tested for each level on its own; unlike MaxItem, this value may fall from one level to
        // the next.
        if (row.MaxItemInPlay < 1) at.Field("MaxItemInPlay").Fail("at least one car must be able to run");
    }

    // The three sets are checked separately, since a level can have its icon in one and lack it in
    // another. With 30 car levels, 90 icons must be found.
    RequireIconsForEveryLevel(boardIcons, catalogue, "board");
    RequireIconsForEveryLevel(movingIcons, catalogue, "moving");
    RequireIconsForEveryLevel(idleIcons, catalogue, "idle");

    // A discount is c^level percent: unbounded or reaching 100 % would make prices
    // free or negative.
    for (int i = 0; i < equipment.GetSize(); ++i) {
        const EquipmentData& row = *equipment.GetData(i);
        engine::DataContext at = engine::DataContext::ForFile(engine::DataPath("equipment.json"))
                                     .Field("_EquipmentData")
                                     .Index(static_cast<std::size_t>(i));
        // The price is checked for every row, so this has to stand before the line that skips
        // equipment without a discount.
        RequireNormalAmount(row.Price, row.PriceUnit, at, "Price");
        if (row.AbilityId != AbilityId::DiscountBuy && row.AbilityId != AbilityId::DiscountUpgradeItems) continue;
        // Comes before the power because c^0 is 1, which would pass the test below and let a
        // discount without a highest level through.
        if (row.MaxLevel <= 0) at.Field("MaxLevel").Fail("a discount needs a highest level");
        // Only the highest level is tested, since with a coefficient of 1 or more the lower levels
        // cannot give a larger discount. A coefficient of 1.5 gives about 86.5 at level 11 and
        // passes, but about 129.7 at level 12 and fails.
        if (std::pow(static_cast<double>(row.UpgradeCoefficient), row.MaxLevel) >= 100)
            at.Field("UpgradeCoefficient").Fail("the discount reaches 100 % at its highest level");
    }
}

}  // namespace carmerge
