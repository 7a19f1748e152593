/*
 * Turns one loading layout into two things: a still backdrop for a scene, and the cover that a
 * persistent loader carries from scene to scene. Both paths find the message line by the same
 * widget name, which the backdrop blanks and the loader keeps a pointer to.
 */
#include "app/LoadingScene.h"

#include <string>

#include "app/SceneData.h"
#include "app/Scenes.h"
#include "engine/ui/Widgets.h"
#include "frame/GameInstance.h"
#include "frame/LoadingManager.h"
#include "ui/LayoutBuilder.h"

namespace carmerge {

namespace {

// The name must match the string passed to the widget look-ups below.
constexpr LayoutSchema::Widget kWidgets[] = {
    {"LoadingInformation", LayoutKind::Text},
};
constexpr LayoutSchema kSchema{kWidgets, {}};

}  // namespace

const LayoutSchema& LoadingScene::ScreenSchema() { return kSchema; }

engine::GameObject* LoadingScene::BuildBackdrop(const Layout& layout, engine::Transform* parent) {
    engine::GameObject* root = engine::GameObject::Create("LoadingArtwork", parent);
    BuiltLayout built(layout, root);
    // A still backdrop carries no message.
    if (auto* message = built.Widget<engine::Text>("LoadingInformation")) message->SetText({});
    return root;
}

LoadingManager* LoadingScene::BuildLoader(const Layout* layout) {
    // Built inactive, so its registration in Awake already sees _IsPersistent.
    engine::GameObject* root = engine::GameObject::Create(std::string(kLoaderName), nullptr, false);
    auto* loader = root->AddComponent<LoadingManager>();
    loader->_IsPersistent = true;
    engine::GameObject* screen = engine::GameObject::Create("LoadingScreen", root->transform());
    loader->_CanvasGroup = screen->AddComponent<engine::CanvasGroup>();
    // Starts fully transparent, so the brief activation below shows no artwork.
    loader->_CanvasGroup->alpha = 0;
    if (layout) {
        BuiltLayout built(*layout, screen);
        loader->UILoadingInformation = built.Widget<engine::Text>("LoadingInformation");
    }
    // Wakes the loader once so that it registers, after its canvas group and message line are set.
    root->SetActive(true);
    // Inactive between loads; Execute activates it.
    root->SetActive(false);
    return loader;
}

void LoadingScene::Build(const SceneData& data) {
    BuildSceneCamera(data.layout);
    if (data.loadingLayout) BuildBackdrop(*data.loadingLayout);
    engine::GameObject* boot = engine::GameObject::Create(std::string(kBootName), nullptr, false);
    // Set while the object is inactive, so the target scene is in place before its start-up hooks
    // run.
    boot->AddComponent<GameInstance>()->sceneID = SceneEnums::SceneID::SceneDev;
    boot->SetActive(true);
}

}  // namespace carmerge
