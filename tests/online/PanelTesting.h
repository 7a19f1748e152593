#pragma once
// Helpers for the invitation and cash-out panel tests: the game scene with an account
// controller whose service address is a loopback peer, taps on a panel's elements by
// name where they are drawn, typing into a field, the message on screen and the
// analytics events recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engagement/MessageManager.h"
#include "engine/core/GameObject.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/ui/Widgets.h"
#include "online/KessaSDKManager.h"
#include "tests/harness/GameHarness.h"

namespace panel_test {

using carmerge::testing::GameHarness;
using carmerge::testing::HarnessOptions;

inline engine::GameObject* FindUnder(engine::Transform* node, const std::string& name) {
    if (node->gameObject()->name() == name) return node->gameObject();
    for (engine::Transform* child : node->children())
        if (engine::GameObject* found = FindUnder(child, name)) return found;
    return nullptr;
}

// Taps the element `name` under `root` where it is drawn; fails when it is not shown.
inline void TapPart(GameHarness& game, engine::Component* root, const std::string& name) {
    ASSERT_NE(root, nullptr);
    engine::GameObject* part = FindUnder(root->transform(), name);
    ASSERT_NE(part, nullptr) << name;
    ASSERT_TRUE(part->activeInHierarchy()) << name << " is not shown";
    game.Tap(part->transform()->position());
}

// Types `text` into the field on the element `name` under `root`, as the keyboard would
// after a tap on its box.
inline void Type(GameHarness& game, engine::Component* root, const std::string& name, const std::string& text) {
    TapPart(game, root, name);
    engine::GameObject* part = FindUnder(root->transform(), name);
    ASSERT_NE(part, nullptr);
    auto* field = part->GetComponent<engine::InputField>();
    ASSERT_NE(field, nullptr) << name << " has no field";
    EXPECT_TRUE(field->focused) << "a tap on " << name << " did not give its field the keyboard";
    field->text = text;
}

inline std::string Message() {
    const MessageManager* messages = MessageManager::Instance();
    return messages ? messages->ShownMessage() : std::string();
}

// The player's state and recorded analytics, for harness options.
struct Recorded {
    engine::RecordingAnalytics* analytics = nullptr;

    std::vector<engine::RecordingAnalytics::Event> Named(const std::string& name) const {
        std::vector<engine::RecordingAnalytics::Event> found;
        if (!analytics) return found;
        for (const auto& event : analytics->events)
            if (event.name == name) found.push_back(event);
        return found;
    }
};

// A returning player; `prepare` runs before the scene is built, with the analytics
// recorded into `recorded`.
inline HarnessOptions Player(Recorded& recorded, std::function<void()> prepare = {}) {
    HarnessOptions options;
    options.completeFirstTutorial = true;
    options.preparePlayer = [&recorded, prepare] {
        recorded.analytics = engine::Services::Install(std::make_unique<engine::RecordingAnalytics>());
        if (prepare) prepare();
    };
    return options;
}

// Adds the account controller to the scene (the full game brings it from its first
// scene), talking to `origin`.
inline void WithAccount(HarnessOptions& options, std::string origin) {
    auto prepare = options.preparePlayer;
    options.preparePlayer = [prepare, origin] {
        if (prepare) prepare();
        engine::Services::Settings().Set("account_api_host", origin);
        engine::Services::Settings().Set("http_timeout_seconds", "5");
    };
    options.extendScene = [](const carmerge::SceneData&) {
        if (!KessaSDKManager::InstanceAwake())
            engine::GameObject::Create("KessaSDKManager")->AddComponent<KessaSDKManager>();
    };
}

// Runs frames, letting real time pass for loopback answers, until done() holds; false
// after `realSeconds`.
inline bool Pump(GameHarness& game, const std::function<bool()>& done, double realSeconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        game.RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace panel_test
