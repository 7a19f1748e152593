// The account records of the game scene reach the reference service's ledger: the
// level-up reward, the new-car reward and the mission reward, each with its source,
// and the HUD's gem counter then shows the service's balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "board/Gem.h"
#include "board/GameActionManager.h"
#include "engagement/MissionManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "online/KessaSDK.h"
#include "online/KessaSDKManager.h"
#include "progression/LevelPlayerManager.h"
#include "progression/UIUnlockManager.h"
#include "progression/UnlockManager.h"
#include "state/Helper.h"
#include "state/PlayerData.h"
#include "tests/harness/GameHarness.h"
#include "tests/tools/ServiceFixture.h"

namespace account_test {
namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

constexpr std::int64_t kHarnessStart = 1710408413;  // the harness clock's first moment
// The mission id as the plain int that the mission calls below are given.
constexpr int kMerge = static_cast<int>(MissionId::Merge);

class AccountRecordsTest : public ServiceTest {
protected:
    // The service's clock is set after the base set-up, so this value is the one that stands, and
    // it matches the moment at which each new harness starts.
    void SetUp() override {
        ServiceTest::SetUp();
        now = kHarnessStart;
    }
    // The game goes first, so the client is gone before the service it talks to is taken down.
    void TearDown() override {
        game_.reset();
        ServiceTest::TearDown();
    }

    // The game scene with the account controller, signed in.
    void StartGame(std::function<void()> preparePlayer) {
        HarnessOptions options;
        // The scene is held back until Start(), because the host setting needs the loopback port
        // and has to be in place before the account objects come up.
        options.startScene = false;
        options.preparePlayer = std::move(preparePlayer);
        options.extendScene = [this](const carmerge::SceneData&) {
            engine::GameObject::Create("KessaSDKManager")->AddComponent<KessaSDKManager>();
        };
        game_ = std::make_unique<GameHarness>(options);
        engine::Settings& settings = engine::Services::Settings();
        settings.Set("account_api_host", "http://127.0.0.1:" + std::to_string(port));
        settings.Set("account_app_key", kKey);
        settings.Set("account_app_secret", kSecret);
        game_->Start();
        gem_ = Gem::Instance();
        // These assertions only leave StartGame, so the caller has to check HasFatalFailure()
        // before it uses the game.
        ASSERT_NE(gem_, nullptr) << "the HUD's gem counter";
        ASSERT_NE(gem_->text.get(), nullptr);
        KessaSDKManager* account = KessaSDKManager::Instance();
        ASSERT_NE(account, nullptr);
        // Sign-in waits until the client's own start-up has ended, so the two do not overlap.
        ASSERT_TRUE(Pump([] { return KessaSDK::Instance()->StartUpFinished(); }));
        // StartCoroutine does not wait for the sign-in; the frames pumped next carry it on. Having
        // ended and having succeeded are checked apart, since a failed sign-in ends too.
        account->StartCoroutine(account->login());
        ASSERT_TRUE(Pump([account] { return account->LoginFinished(); }));
        ASSERT_TRUE(account->IsLogin());
        // Read only once the sign-in is known to have succeeded. The id is the key under which the
        // test looks up the ledger.
        userId_ = *KessaSDK::Instance()->UserId();
    }

    // Frames until done() holds; false after realSeconds of real time.
    bool Pump(const std::function<bool()>& done, double realSeconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        // The condition is tested before the deadline, so one that already holds passes without
        // running a frame. The sleep of 1 ms gives the service's threads time to answer, which
        // also limits 10 real seconds to about 10000 frames.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            game_->RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::unique_ptr<GameHarness> game_;
    Gem* gem_ = nullptr;
    std::string userId_;
};

struct Expected {
    std::string dataKey, source;
    double amount;  // units; negative: any positive amount
};

// A fresh player, the scene's own way to a reward, and the records it must leave.
struct Play {
    const char* name;
    std::function<void()> prepare;
    std::function<void(GameHarness&)> act;
    std::vector<Expected> records;
    const char* gems;  // the counter afterwards
};

TEST_F(AccountRecordsTest, TheScenesRewardsReachTheLedgerAndTheGemCounterShowsTheBalance) {
    const Play plays[] = {
        {"level-up panel collected",
         [] {
             // Levelling up from 1 reaches 2, the number that ends both sources expected below.
             PlayerData::Level = 1;
             PlayerData::LastLevelUnlocked = 30;
         },
         [](GameHarness& game) {
             game.Actions()->LevelUp();
             LevelPlayerManager* panel = LevelPlayerManager::Instance();
             // The panel is closed only after it has opened and its level animation has ended.
             ASSERT_TRUE(game.RunUntil([&] { return panel->IsOpen() && !panel->is_animation_level; }, 4));
             game.RunSeconds(0.3);
             panel->InteractClose();
         },
         {{"racerDiamond", "CarDiaRoleUp2", 100}, {"racerDollar", "CarDolRoleUp2", -1}},
         "100"},
        {"new-car panel closed",
         [] { PlayerData::LastLevelUnlocked = 1; },
         [](GameHarness& game) {
             game.PlaceCar(1, 0, 0);
             game.PlaceCar(1, 0, 1);
             game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
             UnlockManager* unlock = UnlockManager::Instance();
             ASSERT_TRUE(game.RunUntil([&] { return unlock->IsOpen(); }, 2));
             game.RunSeconds(1);
             game.Tap(unlock->_UiUnlockManager->_ButtonClose->transform()->position());
             ASSERT_FALSE(unlock->IsOpen());
         },
         {{"racerDiamond", "CarDiaCarUp2", 100}, {"racerDollar", "CarDolCarUp2", -1}},
         "100"},
        {"mission reward claimed",
         [] {
             PlayerData::Level = 5;
             PlayerData::SaveLevel();
             // The merge below makes a level 2 car, which is under 5 and so no new unlock. This
             // play expects the mission's record alone.
             PlayerData::LastLevelUnlocked = 5;
             PlayerData::SaveUnlockItemLevel();
             PlayerData::_LastTimeDailyQuest = Helper::GetUtcTimeStringNonHours();
             PlayerData::SaveTimeDailyQuest();
             // The stored count is 4, and the single merge in this play must leave the mission
             // claimable.
             PlayerData::SaveMissionValue(kMerge, 4);
         },
         [](GameHarness& game) {
             game.PlaceCar(1, 0, 0);
             game.PlaceCar(1, 0, 1);
             game.DragTo(game.CellPoint(0, 0), game.CellPoint(0, 1));
             game.RunSeconds(1);
             ASSERT_TRUE(MissionManager::Instance()->IsClaimable(kMerge));
             MissionManager::Instance()->OnGetReward(kMerge);
         },
         {{"racerDiamond", "CarDiaTask", 200}},
         "200"},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.name);
        StartGame(play.prepare);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(Pump([&] { return gem_->text->text() == "0"; })) << "a new account";
        play.act(*game_);
        // An assertion that fails inside act only leaves that lambda, so the failure has to be
        // picked up here.
        ASSERT_FALSE(HasFatalFailure());

        // Waiting for at least the expected number lets a surplus record end the wait and then
        // fail the exact size check. The five extra frames give such a record a chance to go out
        // first.
        ASSERT_TRUE(Pump([&] { return service->Records().Ledger(userId_).size() >= play.records.size(); }));
        game_->RunFrames(5);
        const auto ledger = service->Records().Ledger(userId_);
        ASSERT_EQ(ledger.size(), play.records.size());
        for (const Expected& want : play.records) {
            SCOPED_TRACE(want.source);
            // Entries are found by source, so the order in which the records arrived does not
            // matter.
            const auto entry = std::find_if(ledger.begin(), ledger.end(),
                                            [&](const account::LedgerEntry& e) { return e.source == want.source; });
            ASSERT_NE(entry, ledger.end());
            EXPECT_EQ(entry->dataKey, want.dataKey);
            if (want.amount >= 0) {
                // The ledger counts in fractions of a unit: 100 units must appear as 100 * kMicro.
                // Rounding keeps the double product from being cut to a lower integer.
                EXPECT_EQ(entry->delta, std::llround(want.amount * account::kMicro));
            } else {
                EXPECT_GT(entry->delta, 0);
            }
        }
        // The account began at 0, so the counter must equal the diamonds of this play alone, such
        // as 0 + 200 for the mission.
        ASSERT_TRUE(Pump([&] { return gem_->text->text() == play.gems; }, 20));
        // Needed before the next StartGame: assigning a new harness would construct it while the
        // old one still existed, and the two would share the process-wide instances.
        game_.reset();
    }
}

}  // namespace
}  // namespace account_test
