// The gates of the exchange entrances: the entrance and callback gates (and the level-up
// panel's cash-out extras that follow it) against the account controller's sign-in (a loopback peer answers the sign-in as the service
// would, blocked or not), the HUD's entrances without an account controller, the
// region gate through the GeoIP address, and the remote gate with its stored fallback.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/services/RemoteSettings.h"
#include "engine/services/Services.h"
#include "board/GameActionManager.h"
#include "online/KessaSDKManager.h"
#include "progression/LevelPlayerManager.h"
#include "online/ShowExchange.h"
#include "state/DataHelper.h"
#include "tests/online/AccountClientFixture.h"
#include "tests/online/PanelTesting.h"
#include "ui/UIGameManager.h"

namespace {

using namespace panel_test;

// A new entrance with its gate; its check runs with the next frame.
ShowExchange* NewEntrance(GameHarness& game) {
    // The object is its own icon, so hiding the icon hides the entrance, and the tests read the
    // gate's result from the object's active state.
    engine::GameObject* entrance = engine::GameObject::Create("Entrance");
    auto* gate = entrance->AddComponent<ShowExchange>();
    // Has to be set before the frame below runs, because that frame performs the check that uses
    // it.
    gate->icon = entrance;
    game.RunFrames(1);
    return gate;
}

// A successful sign-in answer in which only the black-list flag varies.
std::string SignInAnswer(bool blocked) {
    return std::string(R"({"code":0,"msg":"ok","data":{"userId":"u-7","inBlackList":)") + (blocked ? "true" : "false") +
           R"(,"hasFilledInviteCode":false}})";
}

// The two gates differ before sign-in: the entrance is shown but the callback says closed. Once
// signed in they agree, both open for a normal account and both closed for a blocked one.
TEST(ShowExchangeTest, TheEntranceHidesForABlockedSignedInAccountAndTheCallbackOpensOnlyForAnOpenOne) {
    struct Case {
        const char* what;
        bool signIn;
        bool blocked;
        bool shown;     // the entrance gate
        bool open;      // the callback gate
    };
    // The first row has a blocking answer ready, yet its entrance shows: a block counts only once
    // the sign-in has delivered it.
    for (const Case& row : {Case{"not signed in", false, true, true, false},
                            Case{"signed in", true, false, true, true},
                            Case{"signed in and blocked", true, true, false, false}}) {
        SCOPED_TRACE(row.what);
        account_test::ScriptedPeer peer;
        peer.Answer(200, SignInAnswer(row.blocked));
        Recorded recorded;
        HarnessOptions options = Player(recorded);
        // The peer's address goes into the options before the game is built from them.
        WithAccount(options, peer.Origin());
        GameHarness game(options);
        KessaSDKManager* account = KessaSDKManager::Instance();
        ASSERT_NE(account, nullptr);
        if (row.signIn) {
            // The sign-in is a coroutine waiting on a network reply, so frames are pumped until it
            // has finished. The assertions after it make sure that the row's state was really
            // reached.
            account->StartCoroutine(account->login());
            ASSERT_TRUE(Pump(game, [account] { return account->LoginFinished(); }));
            ASSERT_TRUE(account->IsLogin());
            ASSERT_EQ(account->IsHide(), row.blocked);
        }
        // Created after the sign-in, since its check runs on the next frame and reads the account
        // as it is then.
        ShowExchange* gate = NewEntrance(game);
        EXPECT_EQ(gate->gameObject()->activeSelf(), row.shown);
        // An optional tells an answer of false from no answer at all. No frame runs between the
        // call and the comparison, so the callback has to be called within `Check`.
        std::optional<bool> answer;
        gate->Check([&answer](bool open) { answer = open; });
        EXPECT_EQ(answer, std::optional<bool>(row.open));

        // The level-up panel's cash-out extras follow the callback gate.
        LevelPlayerManager* levelUp = LevelPlayerManager::Instance();
        ASSERT_NE(levelUp, nullptr);
        game.Actions()->LevelUp();
        game.RunFrames(2);
        ASSERT_TRUE(levelUp->IsOpen());
        EXPECT_EQ(levelUp->rate->activeSelf(), row.open);
        EXPECT_EQ(levelUp->box->activeSelf(), row.open);
    }
}

TEST(ShowExchangeTest, WithoutAnAccountControllerTheEntrancesHideAndTheCallbackSaysClosed) {
    Recorded recorded;
    GameHarness game(Player(recorded));
    // The premise of the test: these options, without `WithAccount`, give a scene with no account
    // controller.
    ASSERT_EQ(KessaSDKManager::Instance(), nullptr);
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    for (const char* name : {"AccountCash", "AccountDollar", "AccountInvite"}) {
        engine::GameObject* entrance = FindUnder(hud->transform(), name);
        ASSERT_NE(entrance, nullptr) << name;
        // An entrance could be inactive for another reason, so the presence of its gate is checked
        // as well.
        EXPECT_NE(entrance->GetComponent<ShowExchange>(), nullptr) << name << " has no gate";
        EXPECT_FALSE(entrance->activeSelf()) << name;
    }
    ShowExchange* gate = NewEntrance(game);
    EXPECT_FALSE(gate->gameObject()->activeSelf());
    std::optional<bool> answer;
    gate->Check([&answer](bool open) { answer = open; });
    EXPECT_EQ(answer, std::optional<bool>(false));
}

// The decision rests on `country_code` alone: a body naming China under `country` does not open
// the gate, and neither does a failed request.
TEST(ShowExchangeTest, TheRegionGateOpensForMainlandChinaTaiwanMacaoAndHongKong) {
    struct Case {
        int status;
        const char* body;
        bool china;
    };
    for (const Case& row : {Case{200, R"({"country_code":"CN"})", true}, Case{200, R"({"country_code":"TW"})", true},
                            Case{200, R"({"country_code":"MO"})", true}, Case{200, R"({"country_code":"HK"})", true},
                            Case{200, R"({"country_code":"US"})", false}, Case{200, R"({"country":"China"})", false},
                            Case{500, "down", false}}) {
        SCOPED_TRACE(row.body);
        account_test::ScriptedPeer geoip;
        geoip.Answer(row.status, row.body);
        Recorded recorded;
        // The peer is declared before the game, so it outlives the requests the game makes to it.
        // The address is set during preparation, before the gate asks.
        GameHarness game(Player(recorded, [&geoip] { engine::Services::Settings().Set("geoip_url", geoip.Origin() + "/geoip"); }));
        ShowExchange* gate = NewEntrance(game);
        std::optional<bool> answer;
        gate->isChina([&answer](bool china) { answer = china; });
        // The reply comes over the network, so frames run until it is there. The failed request
        // has to answer too; a silent gate would fail here.
        ASSERT_TRUE(Pump(game, [&answer] { return answer.has_value(); }));
        EXPECT_EQ(*answer, row.china);
    }
}

// One game runs through all the steps, so their order matters: each starts from what the step
// before left stored.
TEST(ShowExchangeTest, TheRemoteGateStoresTheSettingAndFallsBackToTheStoredValue) {
    Recorded recorded;
    engine::ScriptedRemoteSettings* remote = nullptr;
    // The pointer is filled while the harness is being set up, hence the assertion straight after
    // it.
    GameHarness game(Player(recorded, [&remote] {
        remote = engine::Services::Install(std::make_unique<engine::ScriptedRemoteSettings>());
    }));
    ASSERT_NE(remote, nullptr);
    ShowExchange* gate = NewEntrance(game);
    gate->eventNme = "RedeemGate";
    // Asks once and gives the answer as 0 or 1. A callback that never came is recorded as a
    // failure and then counts as 0.
    const auto ask = [&] {
        std::optional<bool> answer;
        gate->isRemoteConfig([&answer](bool show) { answer = show; });
        game.RunFrames(2);
        EXPECT_TRUE(answer.has_value());
        return answer.value_or(false) ? 1 : 0;
    };
    struct Step {
        const char* what;
        bool fetched;
        nlohmann::json values;
        // A stored -1 means that the key does not exist, as -1 is the default passed to the read.
        // The events are a running total, not a count per step.
        int answer, stored, events;
    };
    // The total rises only where the download carries the key: 0, 1, 1, 2, 2. Answers taken from
    // the store record nothing.
    const Step steps[] = {
        {"nothing stored, no network", false, nlohmann::json::object(), 0, -1, 0},
        {"published true", true, {{"ShowRedeem", true}}, 1, 1, 1},
        {"no network: the stored true", false, nlohmann::json::object(), 1, 1, 1},
        {"published false", true, {{"ShowRedeem", false}}, 0, 0, 2},
        {"published without the key: the stored false", true, nlohmann::json::object(), 0, 0, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        remote->fetchSucceeds = step.fetched;
        remote->values = step.values;
        EXPECT_EQ(ask(), step.answer);
        EXPECT_EQ(DataHelper::GetInt(ShowExchange::KeyShowRedeem, -1), step.stored);
        EXPECT_EQ(recorded.Named("RedeemGate").size(), static_cast<std::size_t>(step.events));
    }
    // At least one fetch for each of the five steps, so no answer came from the store without
    // asking first. A lower bound leaves room for other fetches in the scene.
    EXPECT_GE(remote->fetches, 5);
}

}  // namespace
