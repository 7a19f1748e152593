/*
 * Runs an ApplicationManager inside a headless world and checks what it does to player data,
 * toasts, notifications, links and game time. The fixture installs recording services, loads
 * PlayerData from a memory store and adds the dispatcher and language components; a test then
 * calls CreateManager, drives the manager and reads the recorders or the static state. PlayerData,
 * Contains and GameConfig hold process-wide values, so ResetProcessState runs before and after
 * each test. Restart reloads PlayerData from the store, which separates what was saved from what
 * was only changed in memory.
 */
#include "frame/ApplicationManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/GameActionManager.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ActionEventDispatcher.h"
#include "frame/ActionManagerExtension.h"
#include "frame/Contains.h"
#include "frame/GameConfig.h"
#include "frame/ProcessState.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "ui/ApplicationLanguage.h"

namespace {

using engine::Services;
using ActionEnums::ActionID;

// A panel that closes the way real panels do: DisableHud gives the slot back.
class TestPanel : public engine::Component, public IDialog {
public:
    // Calls back into the manager, so when SetDialog closes this panel, UnSetDialog runs before
    // SetDialog has returned. The null check lets the panel close when there is no manager.
    void DisableHud() override {
        ++closed;
        if (ApplicationManager* manager = ApplicationManager::Instance()) manager->UnSetDialog(this);
    }
    void EnableHud() override {}
    int closed = 0;
};

// A dialog that is not a scene object.
class PlainDialog : public IDialog {
public:
    // Only counts and leaves the manager's slot alone, so a test using this class sees what
    // SetDialog does without a callback from the dialog.
    void DisableHud() override { ++closed; }
    void EnableHud() override {}
    int closed = 0;
};

// The first number of a row is the level and the second becomes Contains::ExpNeedReach: at level 2
// the tests expect 250. Three rows also give a highest level of 3.
LevelData SmallLevelTable() {
    LevelData table;
    table._LevelProperties = {{1, 100, 4, 2}, {2, 250, 6, 3}, {3, 600, 9, 4}};
    return table;
}

// Yields one item for each level from 1 to levels, so the highest item level equals the argument;
// zero gives an empty catalogue.
ItemNodeGroupData SmallCatalogue(int levels) {
    ItemNodeGroupData catalogue;
    for (int level = 1; level <= levels; ++level) {
        ItemNodeData item;
        item.Level = level;
        catalogue._ItemNodeDatas.push_back(item);
    }
    return catalogue;
}

// One row per highest car level, paying a single item level.
RandomReward OneLevelOdds(int playerLevel, int itemLevel) {
    RandomReward odds;
    // The row has a single entry, so nothing else can be drawn and a random pick can be compared
    // with an exact value.
    odds._RewardProperties = {{playerLevel, {{itemLevel, 100}}}};
    return odds;
}

// The game scene's application manager over a memory store, with the shipped unit
// and language tables, recording toasts, notifications, links and preferences, and a
// clock standing at 14 March 2024, 09:26:53 UTC.
class ApplicationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears static state that an earlier test in the same process may have left, before any
        // new service goes in.
        ResetProcessState();
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"}, {"store_iv", "Wp3kRt9mQx2bLv7N"}},
            nullptr));
        auto device = std::make_unique<engine::TestDevice>();
        // The raw pointer is taken before the move because the registry owns the object
        // afterwards. It stays usable only while that service remains installed; the same holds
        // for the storage, toast and notification pointers below.
        device_ = device.get();
        Services::Install(std::move(device));
        auto storage = std::make_unique<engine::MemoryStorage>();
        storage_ = storage.get();
        Services::Install(std::move(storage));
        auto toasts = std::make_unique<engine::RecordingToasts>();
        toasts_ = toasts.get();
        Services::Install(std::move(toasts));
        auto notifications = std::make_unique<engine::RecordingNotifications>();
        notifications_ = notifications.get();
        Services::Install(std::move(notifications));
        links_ = Services::Install(std::make_unique<engine::RecordingLinks>());
        clock_ = Services::Install(std::make_unique<engine::TestClock>(kStartTime));
        // Has to follow the storage installation, since loading reads through that service. The
        // store is new here, so each test begins without saved progress.
        PlayerData::Load();

        engine::GameObject::Create("Dispatcher")->AddComponent<ActionEventDispatcher>();
        engine::GameObject::Create("Language")->AddComponent<ApplicationLanguage>();
    }

    void TearDown() override {
        // The backend was built on a reference to the world, so it goes first. The world and its
        // components go next, while the services they use are still installed, and the process
        // state is reset last.
        backend_.reset();
        world_.reset();
        ResetProcessState();
    }

    // Created inactive, filled as the scene builder does, then started.
    ApplicationManager* CreateManager() {
        // The last argument keeps the object inactive. Start-up takes the level limits and the
        // experience target from the tables, so they must be filled in before SetActive. It also
        // reads PlayerData, so a test that wants a certain starting level sets it before calling
        // this method.
        engine::GameObject* object = engine::GameObject::Create("ApplicationManager", nullptr, false);
        ApplicationManager* manager = object->AddComponent<ApplicationManager>();
        manager->_LevelData = SmallLevelTable();
        manager->_ItemNodeGroupData = SmallCatalogue(12);
        manager->_Unit = Unit::Load();
        // The two odds tables share the car level 4 but pay different item levels, 3 and 2, so a
        // method reading the wrong table gives a visibly wrong result.
        manager->_RandomReward = OneLevelOdds(4, 3);
        manager->_RandomTouchBox = OneLevelOdds(4, 2);
        object->SetActive(true);
        return manager;
    }

    // A new process reading the store back.
    static void Restart() {
        // Both layers drop what they hold in memory before loading. The memory storage stays
        // installed, so saved values come back and unsaved ones are lost.
        DataHelper::ResetForTests();
        PlayerData::ResetForTests();
        PlayerData::Load();
    }

    std::vector<std::string> ToastTexts() const {
        std::vector<std::string> texts;
        for (const engine::Toast& toast : toasts_->shown) texts.push_back(toast.text);
        return texts;
    }

    // Counts posts of one action on the bus.
    int* CountPosts(ActionID id) {
        // The fixture's list and the registered callback share ownership of the counter, so the
        // returned raw pointer is good for the whole test. Its address also serves as the
        // callback's tag, which gives every registration its own tag.
        auto counter = std::make_shared<int>(0);
        counters_.push_back(counter);
        ActionManagerExtension::RegisterActionEvent(
            nullptr, id, ActionCallback::Tagged(counter.get(), 0, [counter](const ActionParam&) { ++*counter; }));
        return counter.get();
    }

    // Freed before the services: the language component must not outlive its service.
    std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
    // Declared after world_ because it is constructed from it; members are initialised in
    // declaration order.
    std::unique_ptr<engine::HeadlessBackend> backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
    static constexpr engine::IClock::TimePoint kStartTime{std::chrono::seconds(1710408413)};
    engine::TestClock* clock_ = nullptr;  // owned by the registry
    engine::TestDevice* device_ = nullptr;
    engine::MemoryStorage* storage_ = nullptr;
    engine::RecordingToasts* toasts_ = nullptr;
    engine::RecordingNotifications* notifications_ = nullptr;
    engine::RecordingLinks* links_ = nullptr;
    std::vector<std::shared_ptr<int>> counters_;
};

TEST_F(ApplicationManagerTest, StartUpSetsTheConfigurationAndTheLevelParameter) {
    // Set before the manager starts so that start-up picks the second row of the level table,
    // which is where the 250 below comes from.
    PlayerData::Level = 2;
    ApplicationManager::IsGameReady = true;  // left over from an earlier scene

    ApplicationManager* manager = CreateManager();

    EXPECT_EQ(ApplicationManager::Instance(), manager);
    EXPECT_EQ(GameConfig::_DiamondBuySpeedUp, 3);
    EXPECT_EQ(GameConfig::_MaxLevel, 3);
    EXPECT_EQ(GameConfig::_MaxLevelItem, 12);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_TRUE(device_->keepScreenOn);
    // The flag is static and outlives a scene, so start-up has to clear it instead of relying on
    // an initial value.
    EXPECT_FALSE(ApplicationManager::IsGameReady);
    EXPECT_TRUE(manager->_IsUpdate);
    EXPECT_EQ(Contains::ExpNeedReach, 250);
    EXPECT_FALSE(manager->IsDialogEnable);
    EXPECT_EQ(manager->CurrentDialog(), nullptr);
}

TEST_F(ApplicationManagerTest, BatterySaverTakesEffectAtTheNextStart) {
    ApplicationManager* first = CreateManager();
    // Changing the setting leaves the running manager's frame rate at 60. Only the second manager,
    // started with the setting on, brings it to 30.
    Contains::SetIsBatteryOn(true);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);

    engine::GameObject::Destroy(first->gameObject());
    // Running a frame lets the destruction take effect before the second manager is created.
    backend_->RunFrame();
    CreateManager();

    EXPECT_EQ(engine::Time::targetFrameRate(), 30);
}

// One spending attempt against the fixed balances. An amount is a value with a unit, where unit 1
// means thousands, so 500 with unit 1 is 500,000. For Ads and Lock the two expected balance fields
// are not read.
struct SpendCase {
    const char* name;
    CurrencyId id;
    double value;
    int unit;
    bool spent;
    // The balance after the call: diamonds use value only.
    double valueAfter;
    int unitAfter;
};

class SpendingTest : public ApplicationManagerTest, public ::testing::WithParamInterface<SpendCase> {};

// Balances before every case: 3 diamonds, 500K coca, 1500 coins.
TEST_P(SpendingTest, SpendsOnlyWhatTheBalanceCoversAndSavesIt) {
    const SpendCase& c = GetParam();
    PlayerData::Diamonds = 3;
    // Every starting balance is saved as well as set. Otherwise the reload after a refused attempt
    // would not bring back the amounts the table expects.
    PlayerData::SaveDiamonds();
    PlayerData::Coca = 500;
    PlayerData::CocaUnit = 1;
    PlayerData::SaveCoca();
    PlayerData::Coins = 1500;
    PlayerData::CoinUnit = 0;
    PlayerData::SaveCoins();
    ApplicationManager* manager = CreateManager();
    // Registered once the manager has started, so the count covers the spending call and nothing
    // posted during start-up.
    int* cocaRefreshes = CountPosts(ActionID::RefreshUICoca);

    EXPECT_EQ(manager->IsMinusCurrency(c.value, c.unit, c.id), c.spent);

    // What the store holds is what a restart sees.
    Restart();
    switch (c.id) {
    case CurrencyId::Diamonds:
        EXPECT_EQ(PlayerData::Diamonds, static_cast<int>(c.valueAfter));
        break;
    case CurrencyId::Coca:
        EXPECT_DOUBLE_EQ(PlayerData::Coca, c.valueAfter);
        EXPECT_EQ(PlayerData::CocaUnit, c.unitAfter);
        break;
    case CurrencyId::Cash:
        EXPECT_DOUBLE_EQ(PlayerData::Coins, c.valueAfter);
        EXPECT_EQ(PlayerData::CoinUnit, c.unitAfter);
        break;
    // Ads and Lock end here: neither may touch a balance, whether the call succeeds, as for Ads,
    // or fails, as for Lock.
    default:
        EXPECT_EQ(PlayerData::Diamonds, 3);
        EXPECT_DOUBLE_EQ(PlayerData::Coca, 500);
        EXPECT_EQ(PlayerData::CocaUnit, 1);
        EXPECT_DOUBLE_EQ(PlayerData::Coins, 1500);
        break;
    }
    // A successful coca payment posts exactly one refresh. Refused payments and other currencies
    // post none.
    EXPECT_EQ(*cocaRefreshes, c.id == CurrencyId::Coca && c.spent ? 1 : 0);
}

// Diamonds are compared before truncation: 3.1 is refused against 3, while 2.9 passes and takes 2,
// leaving 1. Coca at 500K minus 600 is 499,400 and drops to unit 0. A cost in a higher unit is
// refused outright, even 1.5K against 1500 coins, which are equal amounts. Comparisons with NaN
// are false, so a test of the form "cost greater than balance" would let NaN through; these rows
// require a refusal. The lambda turns the row names into test names, so they must be unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Table, SpendingTest,
    ::testing::Values(SpendCase{"DiamondsExactBalance", CurrencyId::Diamonds, 3, 0, true, 0, 0},
                      SpendCase{"DiamondsTruncatedAfterTheComparison", CurrencyId::Diamonds, 2.9, 0, true, 1, 0},
                      SpendCase{"DiamondsTooMany", CurrencyId::Diamonds, 3.1, 0, false, 3, 0},
                      SpendCase{"DiamondsIgnoreTheUnit", CurrencyId::Diamonds, 2, 5, true, 1, 0},
                      SpendCase{"CocaExactBalance", CurrencyId::Coca, 500, 1, true, 0, 0},
                      SpendCase{"CocaLowerUnitIsLoweredAfter", CurrencyId::Coca, 600, 0, true, 499400, 0},
                      SpendCase{"CocaHigherUnitRefused", CurrencyId::Coca, 1, 2, false, 500, 1},
                      SpendCase{"CashPart", CurrencyId::Cash, 499.5, 0, true, 1000.5, 0},
                      SpendCase{"CashExactBalance", CurrencyId::Cash, 1500, 0, true, 0, 0},
                      SpendCase{"CashTooMuch", CurrencyId::Cash, 1500.5, 0, false, 1500, 0},
                      SpendCase{"CashHigherUnitRefused", CurrencyId::Cash, 1.5, 1, false, 1500, 0},
                      SpendCase{"DiamondsNotANumber", CurrencyId::Diamonds, std::nan(""), 0, false, 3, 0},
                      SpendCase{"CocaNotANumber", CurrencyId::Coca, std::nan(""), 1, false, 500, 1},
                      SpendCase{"CashNotANumber", CurrencyId::Cash, std::nan(""), 0, false, 1500, 0},
                      SpendCase{"AdsAlwaysWithoutSpending", CurrencyId::Ads, 1e6, 9, true, 0, 0},
                      SpendCase{"LockNever", CurrencyId::Lock, 0, 0, false, 0, 0}),
    [](const ::testing::TestParamInfo<SpendCase>& info) { return std::string(info.param.name); });

TEST_F(ApplicationManagerTest, UnknownCurrencyIsAnOutOfRangeErrorNamingId) {
    PlayerData::Diamonds = 10;
    ApplicationManager* manager = CreateManager();
    try {
        manager->IsMinusCurrency(1, 0, static_cast<CurrencyId>(7));
        // Fails and leaves the test at once, so the balance check at the end is reached only after
        // the expected exception.
        FAIL() << "no error for an unknown currency";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "id");
    }
    EXPECT_EQ(PlayerData::Diamonds, 10);
}

TEST_F(ApplicationManagerTest, AlertsShowTheirLocalizedTexts) {
    ApplicationManager* manager = CreateManager();
    // Set after start-up, which shows that the level is read at the time of the call. Requiring 3
    // at level 3 is satisfied and shows nothing; requiring 4 returns true and shows a toast.
    PlayerData::Level = 3;

    EXPECT_FALSE(manager->AlertLevelRequire(3));
    EXPECT_TRUE(toasts_->shown.empty());
    EXPECT_TRUE(manager->AlertLevelRequire(4));

    manager->AlertNoAdsAvailable();
    manager->AlertNoMorePark();
    manager->AlertCompletedMission();
    // Five currencies go in but only four toasts come out, because Ads shows none. With the level
    // toast and the three alerts above, that makes the eight texts expected below.
    for (CurrencyId id : {CurrencyId::Diamonds, CurrencyId::Coca, CurrencyId::Cash, CurrencyId::Ads, CurrencyId::Lock})
        manager->AlertNotEnoughCurrency(id);

    EXPECT_EQ(ToastTexts(), (std::vector<std::string>{
                                "Reach level 4 to unlock this!",
                                "No video available right now. Please try again later.",
                                "The parking is full! Merge or sell a car first.",
                                "Complete the mission first!",
                                "Not enough diamonds!",
                                "Not enough coca!",
                                "Not enough cash!",
                                "Locked!",
                            }));
}

TEST_F(ApplicationManagerTest, OpeningASecondPanelClosesTheFirstAndLateCloseKeepsTheSlot) {
    ApplicationManager* manager = CreateManager();
    auto* a = engine::GameObject::Create("PanelA")->AddComponent<TestPanel>();
    auto* b = engine::GameObject::Create("PanelB")->AddComponent<TestPanel>();

    manager->SetDialog(a);
    EXPECT_TRUE(manager->IsDialogEnable);
    EXPECT_EQ(manager->CurrentDialog(), a);

    // Closing A makes it call UnSetDialog in the middle of this call. B must still end up in the
    // slot with the flag set, and A must be closed once, not twice.
    manager->SetDialog(b);
    EXPECT_EQ(a->closed, 1);
    EXPECT_EQ(b->closed, 0);
    EXPECT_EQ(manager->CurrentDialog(), b);
    EXPECT_TRUE(manager->IsDialogEnable);

    // A closes again later: B keeps the slot, but the open flag clears.
    manager->UnSetDialog(a);
    EXPECT_EQ(manager->CurrentDialog(), b);
    EXPECT_FALSE(manager->IsDialogEnable);

    // Passing the dialog that holds the slot is what empties it; the earlier call with A could
    // not.
    manager->UnSetDialog(b);
    EXPECT_EQ(manager->CurrentDialog(), nullptr);
}

TEST_F(ApplicationManagerTest, ReopeningTheSamePanelDoesNotCloseIt) {
    ApplicationManager* manager = CreateManager();
    PlainDialog panel;
    manager->SetDialog(&panel);
    // The dialog already holds the slot. Treating it as a previous dialog to be closed would shut
    // the panel that is being opened.
    manager->SetDialog(&panel);
    EXPECT_EQ(panel.closed, 0);
    EXPECT_EQ(manager->CurrentDialog(), &panel);
}

TEST_F(ApplicationManagerTest, DestroyedPanelLeavesTheSlotWithoutADanglingCall) {
    ApplicationManager* manager = CreateManager();
    auto* a = engine::GameObject::Create("PanelA")->AddComponent<TestPanel>();
    manager->SetDialog(a);
    engine::GameObject::Destroy(a->gameObject());
    // The frame carries out the destruction, after which the slot must read as empty although the
    // panel never called UnSetDialog.
    backend_->RunFrame();

    EXPECT_EQ(manager->CurrentDialog(), nullptr);
    PlainDialog next;
    manager->SetDialog(&next);  // must not call the freed panel
    EXPECT_EQ(manager->CurrentDialog(), &next);
}

TEST_F(ApplicationManagerTest, CounterTextsStartAtZeroAndRebuildOnlyOnAWholeOrUnitChange) {
    ApplicationManager* manager = CreateManager();

    // Zero is printed bare, without the dollar sign that other coin amounts carry.
    EXPECT_EQ(manager->GetPlayerCoinsText(0, 0), "0");
    EXPECT_EQ(manager->GetPlayerCocaText(0, 0), "0");

    EXPECT_EQ(manager->GetPlayerCoinsText(1500.2, 0), "$1500");
    // Same whole number: the cached text, although this value would print "$1501".
    EXPECT_EQ(manager->GetPlayerCoinsText(1500.9, 0), "$1500");
    EXPECT_EQ(manager->GetPlayerCoinsText(1501, 0), "$1501");
    // The whole number is the same as before and only the unit differs, which is enough to rebuild
    // the text.
    EXPECT_EQ(manager->GetPlayerCoinsText(1501, 1), "$1501K");

    EXPECT_EQ(manager->GetPlayerCocaText(12, 2), "12M");
    // Still 12 when cut to a whole number, so the cached text is returned. The next call changes
    // the unit, which forces a rebuild, and the fresh text rounds 12.7 to 13.
    EXPECT_EQ(manager->GetPlayerCocaText(12.7, 2), "12M");
    EXPECT_EQ(manager->GetPlayerCocaText(12.7, 3), "13B");
    // Coins and coca keep separate caches.
    EXPECT_EQ(manager->GetPlayerCoinsText(1501, 1), "$1501K");
}

TEST_F(ApplicationManagerTest, AmountTextsFollowTheUnitTable) {
    ApplicationManager* manager = CreateManager();
    // The table's element, not the printed unit: element 0 is thousands.
    EXPECT_EQ(manager->GetUnit(0), "K");
    EXPECT_EQ(manager->GetUnit(1), "M");
    // An index below the table gives an empty text. Unit n prints element n - 1, so unit 0 asks
    // for element -1 and shows a plain number.
    EXPECT_EQ(manager->GetUnit(-1), "");
    EXPECT_EQ(manager->AppendFromUnit(7, 0), "7");
    // Without decimals the number is rounded, and the exact half 2.5 goes to the even neighbour 2.
    // The optional last argument is the number of decimals to print.
    EXPECT_EQ(manager->AppendFromUnit(2.5f, 2), "2M");
    EXPECT_EQ(manager->AppendFromUnit(1234.5, 1, 1), "1234.5K");
    EXPECT_EQ(manager->AppendFromCashUnit(999.0, 3), "$999B");
    EXPECT_EQ(manager->AppendFromCashUnit(1.25, 0, 2), "$1.25");
}

TEST_F(ApplicationManagerTest, RandomBoxLevelsUseTheirOwnOddsAndTheHighestCarLevel) {
    ApplicationManager* manager = CreateManager();
    // Matches the only row in both odds tables, which is keyed by car level 4.
    PlayerData::LastLevelUnlocked = 4;
    EXPECT_EQ(manager->GetRandomItemReward(), 3);
    EXPECT_EQ(manager->GetRandomItemTouchBox(), 2);
}

struct RateCase {
    bool tutorialCompleted;
    int level;
    bool asks;
};

TEST_F(ApplicationManagerTest, RatePromptEveryFifthLevelAfterTheFirstTutorial) {
    ApplicationManager* manager = CreateManager();
    // Level 0 is a multiple of five yet must not ask, and level 10 must not ask while the tutorial
    // is incomplete. Each row is applied to both the player level and the car level.
    const RateCase cases[] = {
        {true, 10, true}, {true, 11, false}, {true, 5, true}, {true, 0, false}, {false, 10, false},
    };
    for (const RateCase& c : cases) {
        PlayerData::SaveTutorial(1, c.tutorialCompleted ? 1 : 0);
        PlayerData::Level = c.level;
        PlayerData::LastLevelUnlocked = c.level;
        EXPECT_EQ(manager->CheckPlayerLevelRate(), c.asks) << "level " << c.level;
        EXPECT_EQ(manager->CheckUnlockLevelRate(), c.asks) << "car level " << c.level;
    }
    // The two checks read their own level.
    PlayerData::SaveTutorial(1, 1);
    PlayerData::Level = 10;
    PlayerData::LastLevelUnlocked = 11;
    EXPECT_TRUE(manager->CheckPlayerLevelRate());
    EXPECT_FALSE(manager->CheckUnlockLevelRate());
}

TEST_F(ApplicationManagerTest, AddGoldRefreshesTheCounterWithoutSaving) {
    ApplicationManager* manager = CreateManager();
    PlayerData::Coins = 999999;
    PlayerData::CoinUnit = 0;
    PlayerData::SaveCoins();
    int* coinRefreshes = CountPosts(ActionID::RefreshUICoins);

    manager->AddGold(2, 0);

    // 999,999 plus 2 is 1,000,001, which is carried into the next unit as 1000.001 thousand.
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 1000.001);
    EXPECT_EQ(PlayerData::CoinUnit, 1);
    EXPECT_EQ(*coinRefreshes, 1);
    // The reload brings back the saved 999,999, so a caller that wants to keep added gold has to
    // save it separately.
    Restart();
    EXPECT_DOUBLE_EQ(PlayerData::Coins, 999999);
    EXPECT_EQ(PlayerData::CoinUnit, 0);
}

TEST_F(ApplicationManagerTest, LevelUpAndMultiplierTimeGoThroughTheBoardActionsWhenPresent) {
    ApplicationManager* manager = CreateManager();
    PlayerData::Level = 1;

    // Absent: skipped, nothing changes.
    manager->LevelUp();
    manager->AddMultiRewardCoins(30);
    EXPECT_EQ(PlayerData::Level, 1);
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 0);

    // From here the manager finds the board actions, and the same two calls that did nothing above
    // take effect.
    engine::GameObject::Create("GameActionManager")->AddComponent<GameActionManager>();
    manager->LevelUp();
    manager->AddMultiRewardCoins(30);
    manager->AddMultiRewardCoins(100);

    EXPECT_EQ(PlayerData::Level, 2);
    EXPECT_EQ(Contains::ExpNeedReach, 250);  // the level parameter follows the new level
    // The 30 passed earlier, without board actions, was ignored. The later 30 and 100 would make
    // 130, so the total is capped at 120.
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 120);
    Restart();
    EXPECT_EQ(PlayerData::Level, 2);
    EXPECT_EQ(PlayerData::TotalTimeMultiRewardCoins, 120);
}

TEST_F(ApplicationManagerTest, StorePageLinkIsBuiltFromTheApplicationIdentifier) {
    ApplicationManager* manager = CreateManager();
    manager->OpenUrlStore();
    // The first call ran without this setting and used the default link. The second picks up the
    // new template without a restart and puts the application identifier in place of {0}.
    Services::Settings().Set("store_link", "market://details?id={0}");
    manager->OpenUrlStore();
    EXPECT_EQ(links_->opened, (std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.carmerge.test",
                                                        "market://details?id=com.carmerge.test"}));
}

TEST_F(ApplicationManagerTest, ClearPlayerDataEmptiesThePreferencesButNotTheDocument) {
    auto preferences = std::make_unique<engine::MemoryPreferences>();
    engine::MemoryPreferences* kept = preferences.get();
    kept->entries = {{"screen", "1"}, {"volume", "0.5"}};
    // Only the preferences service is replaced. Diamonds are saved through the storage service,
    // which is why they survive the clearing below.
    Services::Install(std::move(preferences));
    PlayerData::Diamonds = 42;
    PlayerData::SaveDiamonds();
    ApplicationManager* manager = CreateManager();

    manager->ClearPlayerData();

    EXPECT_TRUE(kept->entries.empty());
    Restart();
    EXPECT_EQ(PlayerData::Diamonds, 42);
}

TEST_F(ApplicationManagerTest, PauseStoresTheTimeSchedulesRemindersAndStopsGameTime) {
    CreateManager();
    // 100 seconds after 09:26:53 is 09:28:33, the time that the pause must record.
    clock_->Advance(std::chrono::seconds(100));

    world_->SendApplicationPause(true);

    EXPECT_EQ(PlayerData::_LastTimeOnline, "03/14/2024 09:28:33");
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(notifications_->scheduled.size(), 2u);
    EXPECT_EQ(notifications_->cancelAllCount, 0);
    // Reloading proves that the pause saved the time, since the process may end without ever
    // resuming.
    Restart();
    EXPECT_EQ(PlayerData::_LastTimeOnline, "03/14/2024 09:28:33");

    world_->SendApplicationPause(false);

    // Resuming undoes both effects of the pause: game time runs again and the pending reminders
    // are cancelled with one call.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(notifications_->cancelAllCount, 1);
}

TEST_F(ApplicationManagerTest, CleanUpRunsEveryThirtySecondsOfGameTimeUntilDestroyed) {
    ApplicationManager* manager = CreateManager();
    backend_->RunSeconds(29.5);
    EXPECT_EQ(manager->CleanUpCount(), 0);
    // Brings game time to 30.5 seconds, just past the first clean-up at 30.
    backend_->RunSeconds(1);
    EXPECT_EQ(manager->CleanUpCount(), 1);

    // Paused game time holds the loop.
    world_->SendApplicationPause(true);
    // Frames keep running for 60 seconds, but with a time scale of 0 none of it counts towards the
    // wait.
    backend_->RunSeconds(60);
    EXPECT_EQ(manager->CleanUpCount(), 1);
    world_->SendApplicationPause(false);
    // Game time goes from 30.5 to 60.5 seconds and passes the second mark at 60.
    backend_->RunSeconds(30);
    EXPECT_EQ(manager->CleanUpCount(), 2);

    // Destruction clears the flag; the loop then ends at its next wake-up.
    manager->_IsUpdate = false;
    backend_->RunSeconds(31);
    EXPECT_EQ(manager->CleanUpCount(), 2);
}

}  // namespace
