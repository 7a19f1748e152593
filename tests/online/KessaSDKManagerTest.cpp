// The game's account controller: the sign-in it runs for the opening screen, one
// controller per process, records followed by a gem refresh, and an opening screen
// that waits for a sign-in the service never answers only as long as the transport's
// time limits.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "ads/OpeningAd.h"
#include "board/Gem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Widgets.h"
#include "tests/online/AccountClientFixture.h"

namespace account_test {
namespace {

class KessaSDKManagerTest : public AccountClientTest {
protected:
    KessaSDKManager& Manager() { return *KessaSDKManager::Instance(); }
    // A component of the caller's scene that runs a routine.
    class Caller final : public engine::Component {};
};

TEST_F(KessaSDKManagerTest, LoginRunsTheSignInOnTheClientAndGoesOnWhenTheCallerIsGone) {
    WaitForStartUp();
    engine::LogCapture log;
    engine::GameObject* scene = engine::GameObject::Create("OpeningScreen");
    scene->AddComponent<Caller>()->StartCoroutine(Manager().login());
    EXPECT_TRUE(log.Contains("等待登录"));
    EXPECT_FALSE(Manager().LoginFinished());
    engine::GameObject::Destroy(scene);  // the scene changes while the sign-in runs

    ASSERT_TRUE(Pump([&] { return Client().UserId().has_value() && log.Contains("KessaSDK登陆完成"); }));
    EXPECT_TRUE(Manager().IsLogin());
    EXPECT_FALSE(Manager().IsHide());

    // A caller that stays sees the end.
    engine::GameObject* again = engine::GameObject::Create("Again");
    again->AddComponent<Caller>()->StartCoroutine(Manager().login());
    ASSERT_TRUE(Pump([&] { return Manager().LoginFinished(); }));
    EXPECT_EQ(log.Count("等待登录"), 2u);
}

TEST_F(KessaSDKManagerTest, ASecondControllerStepsAsideAfterHandingTheSettingsOver) {
    KessaSDKManager* first = &Manager();
    EXPECT_EQ(first->appkey, kKey);
    EXPECT_EQ(first->appSecret, kSecret);
    Client().Init("", "");
    engine::GameObject* other = engine::GameObject::Create("KessaSDKManager (2)");
    other->AddComponent<KessaSDKManager>();
    backend_->RunFrames(2);
    EXPECT_EQ(KessaSDKManager::Instance(), first);
    EXPECT_EQ(engine::GameObject::Find("KessaSDKManager (2)"), nullptr);
    EXPECT_EQ(Client().appKey, kKey);
    EXPECT_EQ(Client().appSecret, kSecret);
    EXPECT_TRUE(first->gameObject()->isPersistent());
    EXPECT_TRUE(Client().gameObject()->isPersistent());
    EXPECT_EQ(Client().gameObject()->name(), "KessaSDK");
}

TEST_F(KessaSDKManagerTest, ARecordReachesTheServiceAndTheGemCounterShowsTheBalance) {
    WaitForStartUp();
    ASSERT_TRUE(Run(Client().WaitForLogin(0)));
    const std::string id = *Client().UserId();
    engine::GameObject* hud = engine::GameObject::Create("Gem");
    Gem* gem = hud->AddComponent<Gem>();
    gem->text = hud->AddComponent<engine::Text>();
    ASSERT_TRUE(Pump([&] { return gem->text->text() == "0"; })) << "asked at start";

    const int asked = gem->QueryCount();
    Manager().Record("racerDiamond", 250, "CarDiaTask");
    EXPECT_EQ(gem->QueryCount(), asked + 1) << "a record refreshes the counter at once";
    ASSERT_TRUE(Pump([&] { return service->Records().Ledger(id).size() == 1; }));
    EXPECT_EQ(service->Records().Ledger(id)[0].source, "CarDiaTask");
    // The refresh may have raced the change; the next one (at the latest after 15 s) shows it.
    ASSERT_TRUE(Pump([&] { return gem->text->text() == "250"; }, 20));

    Manager().Record("racerDiamond", -0.5, "exchange");
    ASSERT_TRUE(Pump([&] { return gem->text->text() == "249.5"; }, 20));
    float read = -1;
    Manager().getData("racerDiamond", [&](float value) { read = value; });
    ASSERT_TRUE(Pump([&] { return read >= 0; }));
    EXPECT_EQ(read, 249.5f);
}

// A service address that takes the connection and never answers: the opening screen's
// close waits for the sign-in, which ends when the transport gives up on each request.
TEST_F(KessaSDKManagerTest, TheOpeningScreenWaitsForTheSignInOfAServiceThatNeverAnswers) {
    WaitForStartUp();
    ScriptedPeer silent;
    silent.Hang(true);
    settings_->Set("account_api_host", silent.Origin());
    engine::HttpClientOptions limits;
    limits.timeoutSeconds = 0.5;
    limits.connectTimeoutSeconds = 0.5;
    engine::Services::Install<engine::HttpClient>(std::make_unique<engine::CurlHttpClient>(limits));

    bool loadingScene = false;
    engine::SceneManager::RegisterScene("Scene-Loading", [&] { loadingScene = true; });
    engine::LogCapture log;
    engine::Ref<OpeningAd> screen(engine::GameObject::Create("OpeningAd")->AddComponent<OpeningAd>());
    screen->timeCount = 0.05f;
    ASSERT_TRUE(Pump([&] { return screen->IsClosed(); }));
    EXPECT_TRUE(log.Contains("关闭广告"));
    backend_->RunFrames(10);
    EXPECT_FALSE(loadingScene) << "still waiting for the sign-in";
    EXPECT_FALSE(log.Contains("KessaSDK登陆完成"));

    ASSERT_TRUE(Pump([&] { return loadingScene; }, 10)) << "the time limits end the wait";
    EXPECT_TRUE(log.Contains("KessaSDK登陆完成"));
    EXPECT_EQ(log.Count("Request fail"), 2u) << "the register and the login, each once";
    EXPECT_FALSE(Manager().IsLogin());
    EXPECT_NE(KessaSDKManager::Instance(), nullptr) << "the controller outlives the scene";
    silent.Hang(false);
}

}  // namespace
}  // namespace account_test
