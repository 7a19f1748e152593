#include "frame/GameInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace {

// The loading scene's boot object moves on to its target when it first runs; with no
// loading screen in the scenes the target replaces the boot scene directly.
TEST(GameInstanceTest, StartLoadsTheTargetSceneOnce) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    std::vector<std::string> built;
    world.scenes().Register("Scene-Loading", [] {
        engine::GameObject* boot = engine::GameObject::Create("GameInstance", nullptr, false);
        boot->AddComponent<GameInstance>()->sceneID = SceneEnums::SceneID::SceneDev;
        boot->SetActive(true);
    });
    world.scenes().Register("Scene-Dev", [&] { built.push_back("Scene-Dev"); });
    world.scenes().Register("Scene-Empty", [&] { built.push_back("Scene-Empty"); });

    engine::SceneManager::LoadScene("Scene-Loading");
    backend.RunFrames(3);

    EXPECT_EQ(built, (std::vector<std::string>{"Scene-Dev"}));
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Scene-Dev");
}

TEST(GameInstanceTest, UnsetTargetIsTheEmptyScene) {
    engine::World world;
    engine::HeadlessBackend backend(world);
    bool emptyBuilt = false;
    world.scenes().Register("Scene-Empty", [&] { emptyBuilt = true; });
    engine::GameObject::Create("GameInstance")->AddComponent<GameInstance>();

    backend.RunFrames(2);

    EXPECT_TRUE(emptyBuilt);
}

}  // namespace
