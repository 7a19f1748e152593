// Missions in the game scene, played with the real pointer on the test clock: counters
// moved by merges, taps on parked cars, the shop's buy and upgrade buttons and the
// HUD's quick-buy; a claim through the panel's button that pays once; the level gate;
// the daily reset at UTC midnight (at start-up and by the panel's count-down); a claim
// with the panel closed straight after; damaged stored progress.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <sstream>
#include <string>

#include "board/GameManager.h"
#include "board/GemFx.h"
#include "engagement/MessageManager.h"
#include "engagement/MissionManager.h"
#include "engagement/UIMissionManager.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Widgets.h"
#include "frame/ApplicationManager.h"
#include "progression/ShopManager.h"
#include "progression/UIItemView.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "ui/ApplicationLanguage.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using namespace std::chrono;

// PlayerData and the managers take mission ids as plain ints, hence the casts.
constexpr int kMerge = static_cast<int>(MissionId::Merge);
constexpr int kUpgrade = static_cast<int>(MissionId::UpgradeItem);
// The ids checked after every played action. GetBonus is listed although no case below plays it,
// so it has to stay at zero throughout.
constexpr MissionId kCounted[] = {MissionId::Merge,   MissionId::GetBonus,  MissionId::UpgradeItem,
                                  MissionId::BuyItem, MissionId::TapOnItem, MissionId::TapOnBox};

// Searches depth first, testing the node before its children, and returns the first match or
// nullptr. With repeated names the earlier branch wins. The starting node must not be null.
engine::GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

engine::Vector3 At(const engine::Component* widget) { return widget->transform()->position(); }
engine::Vector3 At(const engine::GameObject* object) { return object->transform()->position(); }

// A player past the tutorial at `level` with coins to spare and today's daily reset
// done, so the progress `store` writes is kept.
HarnessOptions Player(int level, std::function<void()> store = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    // Captured by value, because the harness runs this after Player has returned and its
    // parameters are gone.
    options.preparePlayer = [level, store] {
        PlayerData::Level = level;
        PlayerData::SaveLevel();
        // Level-1 merges then open no unlock panel over the HUD.
        PlayerData::LastLevelUnlocked = 5;
        PlayerData::SaveUnlockItemLevel();
        PlayerData::Coins = 1000;
        PlayerData::CoinUnit = 3;
        PlayerData::SaveCoins();
        PlayerData::_LastTimeDailyQuest = Helper::GetUtcTimeStringNonHours();
        PlayerData::SaveTimeDailyQuest();
        // Runs last, so a test's own progress is written on top of the defaults above. The check
        // is needed because calling an empty std::function throws.
        if (store) store();
    };
    return options;
}

// Looks the manager up on each call, so tests don't hold on to one from before a Restart. Throwing
// turns a missing manager into a failed test instead of a null dereference.
MissionManager& Missions() {
    MissionManager* manager = MissionManager::Instance();
    if (!manager) throw std::runtime_error("no MissionManager in the scene");
    return *manager;
}

UIMissionManager& Panel() {
    UIMissionManager* panel = UIMissionManager::Instance();
    if (!panel) throw std::runtime_error("no UIMissionManager in the scene");
    return *panel;
}

// The HUD's mission button, pressed where it is drawn.
void OpenMissions(GameHarness& game) {
    engine::GameObject* button = FindUnder(UIGameManager::Instance()->transform(), "Mission");
    ASSERT_NE(button, nullptr);
    game.Tap(button->transform()->position());
    game.RunFrames(1);
    ASSERT_TRUE(Panel().IsOpen());
}

// Only queues the press; callers run the clock themselves, which lets one test close the panel
// straight after it. A failing ASSERT returns from this helper alone, and the calling test goes
// on.
void PressClaim(GameHarness& game, int id) {
    engine::Vector3 point;
    ASSERT_TRUE(Panel().ClaimButtonPoint(id, point)) << "no row listed for mission " << id;
    game.Tap(point);
}

// Puts two equal cars side by side and drags one onto the other, then gives the merge a second to
// finish. A test that merges twice passes another row, so the car left by the first merge is not
// in the way.
void MergeByDrag(GameHarness& game, int row) {
    game.PlaceCar(1, row, 0);
    game.PlaceCar(1, row, 1);
    game.DragTo(game.CellPoint(row, 0), game.CellPoint(row, 1));
    game.RunSeconds(1);
}

// Lines of the analytics journal holding `text`.
int JournalLines(GameHarness& game, const std::string& text) {
    std::ifstream journal(game.DataDirectory() / "analytics.jsonl");
    int count = 0;
    // Adds one per matching line, however often the text occurs in it. A journal that does not
    // exist gives zero.
    for (std::string line; std::getline(journal, line);) count += line.find(text) != std::string::npos;
    return count;
}

// The count is a running total, so tests compare it with a reading taken before the claim.
int GemsFlown() { return GemFx::Instance() ? GemFx::Instance()->CreatedCount() : -1; }

// The view is looked up only after the tap and one frame, once the shop has had a chance to open.
// It throws because gtest's ASSERT macros work only in functions returning void.
UIItemView& OpenCarShop(GameHarness& game) {
    game.Tap(At(UIGameManager::Instance()->transform_shop_button.get()));
    game.RunFrames(1);
    UIItemView* view = ShopManager::Instance() ? ShopManager::Instance()->cat_shop_view.get() : nullptr;
    if (!view) throw std::runtime_error("the car panel did not open");
    return *view;
}

struct Play {
    const char* name;
    MissionId counted;
    std::function<void(GameHarness&)> act;
};

class MissionPlayTest : public testing::TestWithParam<Play> {};

// Checks the live counter and the stored one, so an action that counts but is not saved fails too.
// A key absent from the store reads as 0, which is right for the missions that must not move.
TEST_P(MissionPlayTest, ThePlayersActionMovesItsOwnCounterByOneAndNoOther) {
    const Play& play = GetParam();
    GameHarness game(Player(5));
    play.act(game);
    for (MissionId id : kCounted) {
        const int want = id == play.counted ? 1 : 0;
        EXPECT_EQ(Missions().GetQuantity(static_cast<int>(id)), want) << MissionEnums::GetKey(id);
        EXPECT_EQ(PlayerData::LoadPref("MissionId-" + std::to_string(static_cast<int>(id)), 0), want)
            << MissionEnums::GetKey(id) << " in the store";
    }
}

// The shop cases also open the panel first, and that tap must not count. QuickBuy has to raise
// TapOnBox and leave BuyItem at zero, which separates it from the shop's buy button.
INSTANTIATE_TEST_SUITE_P(
    RealPlay, MissionPlayTest,
    testing::Values(
        Play{"MergeByDrag", MissionId::Merge, [](GameHarness& game) { MergeByDrag(game, 0); }},
        Play{"TapOnParkedCar", MissionId::TapOnItem,
             [](GameHarness& game) {
                 game.PlaceCar(1, 0, 0);
                 game.Tap(game.CellPoint(0, 0));
             }},
        Play{"ShopBuyButton", MissionId::BuyItem,
             [](GameHarness& game) { game.Tap(At(OpenCarShop(game).interact_buy_items.get())); }},
        Play{"ShopUpgradeButton", MissionId::UpgradeItem,
             [](GameHarness& game) { game.Tap(At(OpenCarShop(game).interact_upgrade_items.get())); }},
        Play{"QuickBuy", MissionId::TapOnBox,
             [](GameHarness& game) { game.Tap(At(UIGameManager::Instance()->transform_box.get())); }}),
    [](const testing::TestParamInfo<Play>& info) { return std::string(info.param.name); });

TEST(MissionSceneTest, ACompletedMissionLightsTheBadgeAndIsPaidOnceThroughTheClaimButton) {
    // Four of five, so the single merge below is the one that completes the mission, and the badge
    // can be seen going from off to on.
    GameHarness game(Player(5, [] { PlayerData::SaveMissionValue(kMerge, 4); }));
    UIGameManager& hud = *UIGameManager::Instance();
    EXPECT_FALSE(hud.icon_new_mission->activeSelf());

    MergeByDrag(game, 0);
    ASSERT_EQ(Missions().GetQuantity(kMerge), 5);
    EXPECT_TRUE(hud.icon_new_mission->activeSelf()) << "the HUD's badge";
    EXPECT_TRUE(MessageManager::Instance()->IsNoticeShown()) << "the completed notice";

    OpenMissions(game);
    const int gemsBefore = GemsFlown();
    PressClaim(game, kMerge);
    game.RunSeconds(2);
    EXPECT_EQ(JournalLines(game, "TaskMeger5"), 1);
    EXPECT_EQ(JournalLines(game, "merge-Lv.0"), 1);
    // One flying gem stands for 20 gems of the reward, so the difference should be kRewardGems /
    // 20.
    EXPECT_EQ(GemsFlown() - gemsBefore, MissionManager::kRewardGems / 20);
    // A claim raises the level and restarts the counter, so the row that stood at 5/5 now shows
    // 0/15.
    EXPECT_EQ(PlayerData::GetMissionLevel(kMerge), 1);
    EXPECT_EQ(PlayerData::GetMissionValue(kMerge), 0);
    EXPECT_FALSE(hud.icon_new_mission->activeSelf());
    ASSERT_NE(Panel().ListedRow(kMerge), nullptr);
    EXPECT_EQ(Panel().ListedRow(kMerge)->_ValueMission->text(), "0/15");

    // The same button again: the row is at its next level, not complete.
    PressClaim(game, kMerge);
    game.RunFrames(2);
    EXPECT_EQ(MessageManager::Instance()->ShownMessage(), ApplicationLanguage::Text_description_mission_not_complete);
    // Waits as long as after the first claim, so a second payment would have had time to reach the
    // journal and the gem count.
    game.RunSeconds(2);
    EXPECT_EQ(JournalLines(game, "TaskMeger5"), 1);
    EXPECT_EQ(GemsFlown() - gemsBefore, MissionManager::kRewardGems / 20);
    EXPECT_EQ(PlayerData::GetMissionLevel(kMerge), 1);
}

TEST(MissionSceneTest, NothingCountsAtPlayerLevelTwoNorLaterOnceTheLevelIsReached) {
    GameHarness game(Player(2));
    MergeByDrag(game, 0);
    EXPECT_EQ(Missions().GetQuantity(kMerge), 0);
    // Raises the level in the running game without a restart. A post held back at level 2 would be
    // delivered in the next frames and show up as a count of 1.
    PlayerData::Level = 3;
    game.RunFrames(2);
    EXPECT_EQ(Missions().GetQuantity(kMerge), 0) << "a dropped post is not counted later";
    MergeByDrag(game, 1);
    EXPECT_EQ(Missions().GetQuantity(kMerge), 1);
}

TEST(MissionSceneTest, AClaimWithThePanelClosedStraightAfterPaysOnceAndKeepsTheNextLevel) {
    GameHarness game(Player(5, [] { PlayerData::SaveMissionValue(kMerge, 5); }));
    OpenMissions(game);
    const int gemsBefore = GemsFlown();
    PressClaim(game, kMerge);
    // Pressed with no frames run by the test in between, so the reward has to be paid while the
    // panel is already closed.
    game.Tap(At(Panel()._ButtonClose.get()));
    EXPECT_FALSE(Panel().IsOpen());
    // Closing must give touch back to the board, or the player could no longer move cars.
    EXPECT_TRUE(game.Board()->_IsTouchReady);
    game.RunSeconds(3);
    EXPECT_EQ(GemsFlown() - gemsBefore, MissionManager::kRewardGems / 20);
    EXPECT_EQ(JournalLines(game, "TaskMeger5"), 1);

    // The restart shows that the claim was saved: level 1 with an empty counter. Had only the
    // memory changed, the stored 5 of 5 would be back and could be claimed again.
    game.Restart();
    const Mission* merge = Missions().GetMissionData(kMerge);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->MissionProperty.Level, 1);
    EXPECT_EQ(merge->Quantity, 0);
    EXPECT_FALSE(Missions().IsClaimable(kMerge));
}

// Builds a time point from a calendar day and a time of day: Utc(kDay, 23, 59, 59) is one second
// before 15 March begins.
sys_seconds Utc(year_month_day day, int hour, int minute, int second) {
    return sys_days{day} + hours(hour) + minutes(minute) + seconds(second);
}

constexpr year_month_day kDay = 2024y / March / 14;

// A harness whose scene starts at `start` on the test clock.
GameHarness* StartAt(std::unique_ptr<GameHarness>& holder, HarnessOptions options, sys_seconds start) {
    // The scene must not start during construction, because the daily reset is decided at start-up
    // and the clock has to be set first. The holder owns the harness, and the returned pointer is
    // valid only as long as it does.
    options.startScene = false;
    holder = std::make_unique<GameHarness>(std::move(options));
    holder->Clock().Set(time_point_cast<system_clock::duration>(start));
    holder->Start();
    return holder.get();
}

// The clock reading at the second start, and whether the daily quests should be reset by it.
struct Restart {
    const char* name;
    sys_seconds at;
    bool reset;
};

class MissionDailyResetTest : public testing::TestWithParam<Restart> {};

// The first start is at noon with Merge at level 1 and 4 counted. The assertion after it proves
// that start kept the progress, so a later zero can only come from the restart at the case's time.
TEST_P(MissionDailyResetTest, DailyQuestsGoBackToTheirStartOnlyOnANewUtcDay) {
    const Restart& c = GetParam();
    std::unique_ptr<GameHarness> holder;
    GameHarness& game = *StartAt(holder, Player(5, [] {
        PlayerData::SaveMissionLevel(kMerge, 1);
        PlayerData::SaveMissionValue(kMerge, 4);
        PlayerData::SaveMissionValue(kUpgrade, 2);
    }), Utc(kDay, 12, 0, 0));
    ASSERT_EQ(Missions().GetQuantity(kMerge), 4);

    game.Clock().Set(time_point_cast<system_clock::duration>(c.at));
    game.Restart();
    const Mission* merge = Missions().GetMissionData(kMerge);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(merge->MissionProperty.Level, c.reset ? 0 : 1);
    EXPECT_EQ(merge->Quantity, c.reset ? 0 : 4);
    EXPECT_EQ(PlayerData::GetMissionValue(kMerge), c.reset ? 0 : 4);
    EXPECT_EQ(Missions().GetQuantity(kUpgrade), 2) << "a permanent mission keeps its progress";
    // A reset moves the stamp to the current day. Without one it stays at 14 March, even when the
    // clock now reads the 13th.
    EXPECT_EQ(PlayerData::_LastTimeDailyQuest, c.reset ? Helper::GetUtcTimeStringNonHours() : "03/14/2024");
}

// AtMidnight is only 12 hours after the first start and still resets, so the calendar day decides
// and not 24 elapsed hours. ClockSetBackADay is a different day but an earlier one, so a plain
// "not equal" comparison of dates would wrongly reset.
INSTANTIATE_TEST_SUITE_P(
    Restarts, MissionDailyResetTest,
    testing::Values(Restart{"OneSecondBeforeMidnight", Utc(kDay, 23, 59, 59), false},
                    Restart{"AtMidnight", Utc(sys_days{kDay} + days(1), 0, 0, 0), true},
                    Restart{"ClosedOverMidnightBackNextEvening", Utc(sys_days{kDay} + days(1), 20, 0, 0), true},
                    Restart{"ClockSetBackADay", Utc(sys_days{kDay} - days(1), 12, 0, 0), false}),
    [](const testing::TestParamInfo<Restart>& info) { return std::string(info.param.name); });

// Every daily quest claimed through its last level today.
HarnessOptions AllDailyQuestsDone() {
    return Player(5, [] {
        // A level one past the last marks a quest as finished, so none is left to list. Reading
        // the table keeps this true when the designer adds levels.
        for (const MissionData& quest : MissionTable::Load().DailyQuest)
            PlayerData::SaveMissionLevel(static_cast<int>(quest.GetId()), quest.LastLevel() + 1);
    });
}

TEST(MissionSceneTest, WithNoDailyQuestLeftThePanelCountsDownAndTheQuestsReturnAtMidnight) {
    std::unique_ptr<GameHarness> holder;
    GameHarness& game = *StartAt(holder, AllDailyQuestsDone(), Utc(kDay, 23, 59, 50));
    OpenMissions(game);
    UIMissionManager& panel = Panel();
    EXPECT_EQ(panel.QuantityDailyQuest(), 0);
    EXPECT_TRUE(panel._OutOfDailyQuest->gameObject()->activeInHierarchy());
    EXPECT_EQ(panel._OutOfDailyQuest->text(), ApplicationLanguage::Text_daily_quest_will_back);
    EXPECT_TRUE(panel._TextTimeDailyReset->gameObject()->activeInHierarchy());
    // The scene started ten seconds before midnight and opening the panel used a few frames, so
    // the rest lies between 9 and 10 seconds.
    EXPECT_GT(Missions().NextTimeForDailyQuest(), 9);
    EXPECT_LE(Missions().NextTimeForDailyQuest(), 10);

    // 23:59:59: still the same day.
    game.RunSeconds(9 - game.FrameStep() * 3);
    EXPECT_EQ(panel.QuantityDailyQuest(), 0);
    EXPECT_EQ(panel._TextTimeDailyReset->text(), Helper::ConvertToTime(Missions().NextTimeForDailyQuest()));
    EXPECT_EQ(PlayerData::GetMissionLevel(kMerge), MissionTable::Load().DailyQuest[0].LastLevel() + 1);

    // About 59 seconds past 23:59 plus 1.5 crosses midnight by roughly half a second, with the
    // panel open and no restart, so the count-down itself must bring the quests back.
    game.RunSeconds(1.5);
    EXPECT_EQ(panel.QuantityDailyQuest(), static_cast<int>(Missions().DailyQuest.size()));
    EXPECT_FALSE(panel._OutOfDailyQuest->gameObject()->activeInHierarchy());
    EXPECT_FALSE(Missions().IsUpdateTime());
    EXPECT_EQ(PlayerData::GetMissionLevel(kMerge), 0);
}

TEST(MissionSceneTest, AClockSetBackBeforeTheLastResetCountsDownMoreThanADayAndResetsNothing) {
    std::unique_ptr<GameHarness> holder;
    GameHarness& game = *StartAt(holder, AllDailyQuestsDone(), Utc(kDay, 18, 0, 0));
    game.Clock().Set(time_point_cast<system_clock::duration>(Utc(sys_days{kDay} - days(1), 12, 0, 0)));
    game.Restart();
    OpenMissions(game);
    // The next reset is the midnight after the stamped day. From 13 March 12:00 to 15 March 00:00
    // is 36 hours, or 129600 seconds, so the count-down must cope with more than the 86400 of one
    // day.
    EXPECT_GT(Missions().NextTimeForDailyQuest(), 86400);
    game.RunSeconds(3);
    EXPECT_EQ(Panel().QuantityDailyQuest(), 0);
    // The count-down is still running; it turns false once the quests are back, as the midnight
    // test checks.
    EXPECT_TRUE(Missions().IsUpdateTime());
    EXPECT_EQ(Panel()._TextTimeDailyReset->text(), Helper::ConvertToTime(Missions().NextTimeForDailyQuest()));
    EXPECT_EQ(PlayerData::_LastTimeDailyQuest, "03/14/2024");
}

struct Damaged {
    const char* name;
    std::function<void()> store;  // writes the Merge mission's keys as a damaged store would hold them
    int level, quantity;          // what the mission shows after a restart
};

class MissionDamagedStoreTest : public testing::TestWithParam<Damaged> {};

TEST_P(MissionDamagedStoreTest, DamagedProgressLoadsAsTheStart) {
    const Damaged& c = GetParam();
    GameHarness game(Player(5, c.store));
    // Loads the progress a second time, so the values checked below must also survive a restart
    // and not just the first load.
    game.Restart();
    const Mission* merge = Missions().GetMissionData(kMerge);
    ASSERT_NE(merge, nullptr) << "a damaged level must not read as finished";
    EXPECT_EQ(merge->MissionProperty.Level, c.level);
    EXPECT_EQ(merge->Quantity, c.quantity);
    EXPECT_EQ(merge->IsMax, false);
}

// Stores an int under a raw key, going around the mission setters. The float case calls SavePref
// directly, since its value does not fit an int.
void Store(const char* key, int value) { PlayerData::SavePref(key, value); }

// The suffix 1 is the Merge id. Level and counter are judged separately: a level of -1 falls back
// to 0 while its counter of 2 is kept. A counter of 7 is over the level-0 target of 5 and becomes
// 0, whereas 3 is fine at level 1, where the target is 15. INT_MAX covers code that adds one to
// the level, and 1e12 a float that cannot be converted to int.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissionDamagedStoreTest,
    testing::Values(
        Damaged{"Sound", [] {
                    Store("MissionLevel-1", 1);
                    Store("MissionId-1", 3);
                }, 1, 3},
        Damaged{"NegativeCounter", [] { Store("MissionId-1", -5); }, 0, 0},
        Damaged{"CounterAboveItsTarget", [] { Store("MissionId-1", 7); }, 0, 0},
        Damaged{"CounterBeyondInt", [] { PlayerData::SavePref("MissionId-1", 1e12f); }, 0, 0},
        Damaged{"NegativeLevel", [] {
                    Store("MissionLevel-1", -1);
                    Store("MissionId-1", 2);
                }, 0, 2},
        Damaged{"LevelFarPastTheLast", [] { Store("MissionLevel-1", 99); }, 0, 0},
        Damaged{"LevelAtIntMax", [] { Store("MissionLevel-1", INT_MAX); }, 0, 0}),
    [](const testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

}  // namespace
