#include "app/PermissionScene.h"

#include <string>

#include "app/LoadingScene.h"
#include "app/SceneData.h"
#include "app/Scenes.h"
#include "engine/core/GameObject.h"
#include "state/Permission.h"
#include "ui/ToastView.h"

namespace carmerge {

void PermissionScene::Build(const SceneData& data) {
    BuildSceneCamera(data.layout);
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    if (data.loadingLayout) LoadingScene::BuildBackdrop(*data.loadingLayout, canvas->transform());
    // The drawer comes before the gate, so a toast the gate raises at its start shows.
    if (data.toastLayout) ToastView::Build(canvas->transform(), *data.toastLayout);
    engine::GameObject::Create(std::string(kGateName))->AddComponent<Permission>();
}

}  // namespace carmerge
