// The start of the game as a player sees it, headless: the storage gate, the opening
// screen with its count-down, the loading screen fading over each switch of scene,
// and a game scene that answers the pointer at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsManager.h"
#include "ads/OpeningAd.h"
#include "app/SceneData.h"
#include "app/ScenePointer.h"
#include "app/Scenes.h"
#include "app/ScriptCommands.h"
#include "board/GameManager.h"
#include "board/NodeComponent.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "frame/GameInstance.h"
#include "frame/LoadingManager.h"
#include "frame/ProcessState.h"
#include "state/Permission.h"
#include "state/DataHelper.h"
#include "state/PlayerData.h"
#include "ui/ToastView.h"

namespace {

using namespace std::chrono_literals;

constexpr double kFadeRate = 5;  // alpha per second of the loading screen

// One frame of the run as the test saw it after the frame.
struct Sample {
    double time = 0;  // game seconds since the run began
    std::string scene;
    bool loading = false;  // the loader runs a load
    float alpha = 0;       // the loading screen's
    std::string closeText; // the opening screen's close control, while it exists
};

class SceneChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/carmerge-chain-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        ResetProcessState();
        engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
        data_ = std::make_shared<carmerge::SceneData>(carmerge::SceneData::Load());
        using engine::Services;
        Services::Install(std::make_unique<engine::Settings>(
            std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                               {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                               {"application_id", "com.carmerge.test"},
                                               {"data_dir", (root_ / "store").string()}},
            [](const std::string&) { return std::optional<std::string>{}; }));
        Services::Install(std::make_unique<engine::MemoryStorage>());
        clock_ = Services::Install(std::make_unique<engine::TestClock>(std::chrono::system_clock::time_point(1710408413s)));
        Services::Install(std::make_unique<engine::NullAudio>());
        world_ = std::make_unique<engine::World>();
        world_->MakeCurrent();
        backend_ = std::make_unique<engine::HeadlessBackend>(*world_);
        backend_->SetAfterFrame([this] {
            clock_->Advance(std::chrono::duration<double>(backend_->step()));
            engine::Services::PollAll();
            Record();
        });
        carmerge::RegisterScenes(data_);
        samples_.clear();

        // A saved game from an earlier run; this process has not read it yet.
        DataHelper::SetInt(PlayerData::KeyDiamonds, 7);
        DataHelper::ResetForTests();
    }

    void TearDown() override {
        backend_.reset();
        world_.reset();
        ResetProcessState();
        std::filesystem::remove_all(root_);
    }

    // Loads `scene` as the executable does: the gate of the first scene loads the
    // player data itself, a later start loads it first.
    void StartAt(const std::string& scene) {
        if (scene != "Permission") PlayerData::Load();
        engine::SceneManager::LoadScene(scene);
        Record();
    }

    void Record() {
        Sample sample;
        sample.time = world_->time().time;
        sample.scene = engine::SceneManager::GetActiveSceneName();
        if (LoadingManager* loader = LoadingManager::Instance()) {
            sample.loading = loader->IsLoading();
            sample.alpha = loader->Alpha();
        }
        if (OpeningAd* screen = world_->FindObjectOfType<OpeningAd>(true); screen && screen->closeText)
            sample.closeText = screen->closeText->text();
        samples_.push_back(sample);
    }

    bool RunUntil(const std::function<bool()>& done, double seconds) {
        const double until = world_->time().time + seconds;
        while (world_->time().time < until) {
            if (done()) return true;
            backend_->RunFrame();
        }
        return done();
    }

    static bool GameReady() {
        LoadingManager* loader = LoadingManager::Instance();
        return ApplicationManager::IsGameReady && (!loader || !loader->IsLoading());
    }

    // The values a field took, each change once, in order.
    template <class Field>
    std::vector<std::string> Changes(Field field) const {
        std::vector<std::string> seen;
        for (const Sample& sample : samples_) {
            const std::string value = field(sample);
            if (seen.empty() || seen.back() != value) seen.push_back(value);
        }
        return seen;
    }

    // The runs of frames during which a load was running, as [first, last] indices.
    std::vector<std::pair<std::size_t, std::size_t>> Loads() const {
        std::vector<std::pair<std::size_t, std::size_t>> loads;
        for (std::size_t i = 0; i < samples_.size(); ++i) {
            const bool began = samples_[i].loading && (i == 0 || !samples_[i - 1].loading ||
                                                       samples_[i].alpha < samples_[i - 1].alpha - 0.5f);
            if (began) loads.emplace_back(i, i);
            if (samples_[i].loading) loads.back().second = i;
        }
        return loads;
    }

    engine::Vector3 WorldPointOf(const std::string& name) const {
        engine::GameObject* object = world_->FindByName(name, false);
        EXPECT_NE(object, nullptr) << name;
        return object ? object->transform()->position() : engine::Vector3{};
    }

    std::filesystem::path root_;
    std::shared_ptr<carmerge::SceneData> data_;
    engine::TestClock* clock_ = nullptr;
    std::unique_ptr<engine::World> world_;
    std::unique_ptr<engine::HeadlessBackend> backend_;
    std::vector<Sample> samples_;
};

TEST_F(SceneChainTest, TheGameStartsAtTheGateAndEndsOnAPlayableBoard) {
    StartAt("Permission");
    ASSERT_TRUE(RunUntil(GameReady, 30));
    const double readyAt = world_->time().time;

    EXPECT_EQ(Changes([](const Sample& s) { return s.scene; }),
              (std::vector<std::string>{"Permission", "Scene-Init", "Scene-Loading", "Scene-Dev"}));
    // The gate read the saved game on its way.
    EXPECT_EQ(PlayerData::Diamonds, 7);

    // Two loads behind the screen: the opening screen's close and the boot object's.
    const auto loads = Loads();
    ASSERT_EQ(loads.size(), 2u);
    const double step = backend_->step();
    for (std::size_t n = 0; n < loads.size(); ++n) {
        SCOPED_TRACE("load " + std::to_string(n + 1));
        const auto [first, last] = loads[n];
        // Fading in at 5 alpha per second, from 0 to 1.
        std::size_t full = first;
        while (full <= last && samples_[full].alpha < 1) {
            const float before = full == first ? 0.0f : samples_[full - 1].alpha;
            EXPECT_NEAR(samples_[full].alpha - before, std::min<double>(kFadeRate * step, 1 - before), 1e-4);
            ++full;
        }
        ASSERT_LE(full, last);
        // Then fully up for at least a second from the start of the background load.
        std::size_t down = full;
        while (down <= last && samples_[down].alpha >= 1) ++down;
        EXPECT_GE(samples_[down - 1].time - samples_[full].time, 1.0 - 1e-6);
    }
    // The first screen hands over to the boot object's load the frame the loading
    // scene starts; the last one fades out at 5 per second to nothing.
    EXPECT_EQ(samples_[loads[1].first].scene, "Scene-Loading");
    const auto [first, last] = loads[1];
    std::size_t fall = first;
    while (samples_[fall].alpha < 1 || samples_[fall + 1].alpha >= 1) ++fall;
    for (std::size_t i = fall + 1; i <= last + 1 && i < samples_.size(); ++i)
        EXPECT_NEAR(samples_[i - 1].alpha - samples_[i].alpha, std::min<double>(kFadeRate * step, samples_[i - 1].alpha),
                    1e-4)
            << "frame " << i;
    EXPECT_EQ(LoadingManager::Instance()->Alpha(), 0);
    EXPECT_FALSE(LoadingManager::Instance()->gameObject()->activeSelf());

    // The start takes the opening screen's five seconds and the two loads.
    EXPECT_GT(readyAt, 5);
    EXPECT_LT(readyAt, 10);
    // The boot object went with its scene; the persistent controllers stayed.
    EXPECT_EQ(world_->FindObjectOfType<GameInstance>(true), nullptr);
    EXPECT_EQ(world_->FindObjectOfType<OpeningAd>(true), nullptr);
    EXPECT_EQ(world_->FindObjectOfType<Permission>(true), nullptr);
    EXPECT_NE(AdsManager::Instance(), nullptr);

    // The board answers the pointer: two level-1 cars dragged together merge.
    std::vector<carmerge::ScriptCommand> commands;
    std::string error;
    ASSERT_TRUE(carmerge::ParseScript("give 1 0 0; give 1 0 1; merge 0 0 0 1", commands, error)) << error;
    std::FILE* out = std::tmpfile();
    for (const carmerge::ScriptCommand& command : commands)
        ASSERT_TRUE(carmerge::RunScriptCommand(command, *world_, *backend_, out, error)) << error;
    std::fclose(out);
    backend_->RunSeconds(1);
    GameManager* board = GameManager::Instance();
    ASSERT_NE(board, nullptr);
    NodeComponent* merged = board->GetNodeInGrid(1, 0);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetLevel(), 2);
    EXPECT_EQ(board->GetNodeInGrid(0, 0), nullptr);
}

// A refused permission keeps the game at the gate, with its reason on screen, until a
// later request is granted.
TEST_F(SceneChainTest, TheGateExplainsARefusalOnScreenAndGoesOnOnceGranted) {
    engine::Services::Install(std::make_unique<engine::ScriptedPermissions>("fail"));
    StartAt("Permission");
    std::vector<std::string> shown;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (ToastView* toasts = world_->FindObjectOfType<ToastView>(); toasts && toasts->IsShown())
                if (shown.empty() || shown.back() != toasts->ShownText()) shown.push_back(toasts->ShownText());
            return engine::SceneManager::GetActiveSceneName() == "Scene-Init";
        },
        5));
    EXPECT_EQ(shown, (std::vector<std::string>{Permission::TextNeedPermission, Permission::TextRefused,
                                               Permission::TextNeedPermission}));
    EXPECT_EQ(PlayerData::Diamonds, 7);
}

// The opening screen counts its five seconds down on the close control whether or not
// an ad fills its panel, then closes, waits for the account sign-in and loads the
// loading scene.
TEST_F(SceneChainTest, TheOpeningScreenCountsDownThenLoadsTheLoadingScene) {
    struct Case {
        const char* name;
        bool fill;
    };
    for (const Case& c : {Case{"no ad (a network that fills nothing)", false}, Case{"a native ad", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        engine::ScriptedAdNetwork* network = engine::Services::Install(std::make_unique<engine::ScriptedAdNetwork>());
        if (!c.fill) network->SetLoadAnswer(engine::AdFormat::Native, engine::ScriptedAdNetwork::LoadAnswer::NoFill);
        engine::LogCapture log;
        StartAt("Scene-Init");
        backend_->RunFrame();
        OpeningAd* screen = world_->FindObjectOfType<OpeningAd>(true);
        ASSERT_NE(screen, nullptr);
        const double shownAt = world_->time().time;

        ASSERT_TRUE(RunUntil([screen] { return screen->IsClosed(); }, 10));
        const double closedAt = world_->time().time;
        EXPECT_NEAR(closedAt - shownAt, 5, 2.5 * backend_->step());
        std::vector<std::string> texts = Changes([](const Sample& s) { return s.closeText; });
        std::erase(texts, std::string());
        EXPECT_EQ(texts, (std::vector<std::string>{"4", "3", "2", "1", "0", "escape"}));
        EXPECT_EQ(log.Count("关闭广告"), 1u);
        // The close waits for the account sign-in (no service is set here, so it fails
        // within frames), then loads.
        EXPECT_TRUE(log.Contains("等待登录"));
        ASSERT_TRUE(RunUntil([screen] { return !screen->enabled(); }, 1));
        EXPECT_TRUE(log.Contains("KessaSDK登陆完成"));
        const double loadedAt = world_->time().time;

        ASSERT_NE(screen->ad, nullptr);
        EXPECT_EQ(screen->ad->activeSelf(), c.fill);
        EXPECT_EQ(screen->_IsInitialize, c.fill);
        if (c.fill) {
            EXPECT_EQ(screen->head->text(), network->nativeHeadline);
            EXPECT_EQ(screen->body->text(), network->nativeBody);
            EXPECT_EQ(screen->install->text(), network->nativeCallToAction);
            EXPECT_FALSE(screen->main->sprite.empty());
            EXPECT_FALSE(screen->icon->sprite.empty());
            using View = engine::NativeAdView;
            EXPECT_EQ(network->RegisteredViews(),
                      (std::vector<View>{View::Headline, View::Body, View::CallToAction, View::Icon, View::Image}));
            EXPECT_EQ(log.Count("获取原生广告"), 1u);
            for (const char* view : {"head", "body", "install", "icon"})
                EXPECT_EQ(log.Count(std::string("原生广告") + view + "注册成功"), 1u) << view;
        } else {
            EXPECT_FALSE(log.Contains("获取原生广告"));
        }

        // The close went through the loader: the loading scene comes up behind its screen.
        ASSERT_TRUE(RunUntil([] { return engine::SceneManager::GetActiveSceneName() == "Scene-Loading"; }, 3));
        const auto loads = Loads();
        ASSERT_FALSE(loads.empty());
        EXPECT_NEAR(samples_[loads.front().first].time, loadedAt, 1e-9);
    }
}

// A screen whose views cannot be registered (here: no layout shipped, so no views at
// all) logs each failure, still counts as filled, and still moves on after its time.
TEST_F(SceneChainTest, ViewsThatCannotBeRegisteredAreLoggedAndTheScreenStillMovesOn) {
    data_->openingAdLayout.reset();
    auto* network = engine::Services::Install(std::make_unique<engine::ScriptedAdNetwork>());
    engine::LogCapture log;
    StartAt("Scene-Init");
    OpeningAd* screen = world_->FindObjectOfType<OpeningAd>(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(RunUntil([screen] { return screen->_IsInitialize; }, 1));
    for (const char* view : {"head", "body", "install", "icon"})
        EXPECT_EQ(log.Count(std::string("原生广告") + view + "注册失败"), 1u) << view;
    EXPECT_EQ(log.Count("image view", spdlog::level::err), 1u);
    EXPECT_TRUE(network->RegisteredViews().empty());
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::GetActiveSceneName() == "Scene-Loading"; }, 7));
    EXPECT_GT(world_->time().time, 5);
}

TEST_F(SceneChainTest, TappingTheCloseControlSkipsTheRestOfTheCountDown) {
    StartAt("Scene-Init");
    backend_->RunSeconds(1.5);
    OpeningAd* screen = world_->FindObjectOfType<OpeningAd>(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->closeText->text(), "3");

    carmerge::ScenePointer pointer(*world_, *backend_);
    pointer.Tap(WorldPointOf("Close"));
    EXPECT_TRUE(screen->IsClosed());
    EXPECT_EQ(screen->closeText->text(), "escape");
    ASSERT_NE(LoadingManager::Instance(), nullptr);
    EXPECT_TRUE(RunUntil([] { return LoadingManager::Instance()->IsLoading(); }, 1)) << "once the sign-in has ended";
    ASSERT_TRUE(RunUntil([] { return engine::SceneManager::GetActiveSceneName() == "Scene-Loading"; }, 2));
    EXPECT_LT(world_->time().time, 4);
}

}  // namespace
