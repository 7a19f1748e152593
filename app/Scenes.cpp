/*
 * Registers a builder per scene name with the scene manager and answers questions about those
 * names. A builder runs when its scene is loaded, so the lambdas here each hold a shared_ptr copy
 * of the data, which keeps it alive after the caller lets go. Name checks and listing both read
 * SceneEnums::SceneString, so they cannot disagree.
 */
#include "app/Scenes.h"

#include "app/GameScene.h"
#include "app/InitScene.h"
#include "app/LoadingScene.h"
#include "app/PermissionScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "frame/SceneEnums.h"

namespace carmerge {

namespace {

std::string NameOf(SceneEnums::SceneID id) { return std::string(SceneEnums::GetSceneString(id)); }

}  // namespace

void RegisterScenes(std::shared_ptr<const SceneData> data) {
    using SceneEnums::SceneID;
    engine::SceneManager::RegisterScene(NameOf(SceneID::ScenePermission), [data] { PermissionScene::Build(*data); });
    engine::SceneManager::RegisterScene(NameOf(SceneID::SceneInit), [data] { InitScene::Build(*data); });
    engine::SceneManager::RegisterScene(NameOf(SceneID::SceneLoading), [data] { LoadingScene::Build(*data); });
    GameScene::Register(data);
    // The empty scene gets a camera and nothing else, so it needs only the layout.
    engine::SceneManager::RegisterScene(NameOf(SceneID::SceneEmpty), [data] { BuildSceneCamera(data->layout); });
}

bool IsSceneName(std::string_view name) {
    for (std::string_view scene : SceneEnums::SceneString)
        if (scene == name) return true;
    return false;
}

std::string SceneNames() {
    std::string names;
    for (std::string_view scene : SceneEnums::SceneString) {
        // The separator goes in front of every name but the first, so none trails at the end.
        if (!names.empty()) names += ", ";
        names += scene;
    }
    return names;
}

void BuildSceneCamera(const SceneLayout& layout) {
    engine::World::Current().SetScreenSize(layout.screenWidth, layout.screenHeight);
    engine::GameObject* object = engine::GameObject::Create(std::string(GameScene::kCameraName));
    object->transform()->SetPosition({0, 0, -10});
    object->AddComponent<engine::Camera>()->orthographicSize = layout.orthographicSize;
}

}  // namespace carmerge
