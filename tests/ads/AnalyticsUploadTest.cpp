// The game uploading its analytics to a collector on loopback that hangs: the frames go
// on while the request hangs, and once the collector answers every event of the
// session arrives exactly once, also after the game and its client restart.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "frame/ApplicationManager.h"
#include "tests/harness/GameHarness.h"
#include "tests/helpers/LoopbackCollector.h"
#include "ui/UIGameManager.h"

namespace {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;
using carmerge::testing::LoopbackCollector;

engine::GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

void PressHud(GameHarness& game, const char* button) {
    UIGameManager* hud = UIGameManager::Instance();
    ASSERT_NE(hud, nullptr);
    engine::GameObject* object = FindUnder(hud->transform(), button);
    ASSERT_NE(object, nullptr) << button;
    game.Tap(object->transform()->position());
    // A panel the button opened would take the next presses: close it.
    if (IDialog* open = game.Application()->CurrentDialog()) open->DisableHud();
}

// Runs frames one at a time until the predicate holds; the answers of the collector
// come in real time, so the bound is real time too.
bool RunFramesUntil(GameHarness& game, const std::function<bool()>& predicate) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > bound) return false;
        game.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

std::vector<std::string> JournalIds(const std::filesystem::path& file) {
    std::vector<std::string> ids;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) ids.push_back(nlohmann::json::parse(line).at("id"));
    return ids;
}

engine::DesktopAnalytics* InstallClient(const std::filesystem::path& journal, const std::string& url) {
    engine::DesktopAnalytics::Options options;
    options.journal = journal;
    options.uploadUrl = url;
    // Longer than any frame run below: the request stays in flight until the collector lets it go.
    options.requestTimeoutSeconds = LoopbackCollector::kHangLimit.count() + 30;
    return engine::Services::Install(std::make_unique<engine::DesktopAnalytics>(std::move(options)));
}

}  // namespace

TEST(AnalyticsUploadTest, FramesRunOnWhileTheCollectorHangsAndEveryEventArrivesOnce) {
    LoopbackCollector collector;
    collector.SetMode(LoopbackCollector::Mode::Hang);
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.startScene = false;
    GameHarness game(options);
    const std::filesystem::path journal = game.DataDirectory() / "analytics.jsonl";
    engine::DesktopAnalytics* client = InstallClient(journal, collector.Url());
    game.Start();

    PressHud(game, "SpeedUp");
    ASSERT_TRUE(RunFramesUntil(game, [&] { return collector.Hanging() == 1; }));
    PressHud(game, "Settings");
    PressHud(game, "CocaBox");

    // If a poll waited for the hanging answer, these frames could not end before the
    // collector gives up by itself, which the test reports below.
    const auto framesBefore = game.World().time().frameCount;
    game.RunFrames(300);
    EXPECT_EQ(game.World().time().frameCount - framesBefore, 300u);
    EXPECT_EQ(collector.Hanging(), 1) << "the request should still be held by the collector";
    EXPECT_TRUE(client->IsUploading());
    EXPECT_EQ(client->Undelivered(), 3u);

    collector.SetMode(LoopbackCollector::Mode::Accept);
    collector.ReleaseHang();
    ASSERT_TRUE(RunFramesUntil(game, [&] { return client->Undelivered() == 0; }));
    EXPECT_FALSE(collector.HangTimedOut()) << "a poll held the frame until the collector gave up";
    EXPECT_EQ(collector.AcceptedIds(), JournalIds(journal));

    // An event the collector could not take yet, then a new process on the same files:
    // the delivered events do not go again, the waiting one and a new one go once.
    collector.Down();
    PressHud(game, "MoreCash");
    game.RunFrames(30);
    game.Restart();
    client = InstallClient(journal, collector.Url());
    EXPECT_EQ(client->Undelivered(), 1u) << "the event logged before the restart waits";
    ASSERT_TRUE(collector.Up());
    PressHud(game, "DiamondsBox");
    ASSERT_TRUE(RunFramesUntil(game, [&] { return client->Undelivered() == 0; }));
    game.RunSeconds(5);

    const std::vector<std::string> ids = JournalIds(journal);
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(collector.AcceptedIds(), ids) << "each event once, in order";
}
