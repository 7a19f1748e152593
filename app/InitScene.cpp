#include "app/InitScene.h"

#include <string>

#include "ads/AdsManager.h"
#include "ads/OpeningAd.h"
#include "app/LoadingScene.h"
#include "app/SceneData.h"
#include "app/Scenes.h"
#include "engine/core/GameObject.h"
#include "online/KessaSDKManager.h"

namespace carmerge {

void InitScene::Build(const SceneData& data) {
    BuildSceneCamera(data.layout);
    // Built inactive, so the registration in Awake already sees _IsPersistent; the ads
    // manager comes first, so its formats start loading before the opening screen asks.
    engine::GameObject* ads = engine::GameObject::Create(std::string(kAdsName), nullptr, false);
    ads->AddComponent<AdsManager>()->_IsPersistent = true;
    ads->SetActive(true);

    // The account controller lives from here to the end of the process; the opening
    // screen's close waits for its sign-in.
    engine::GameObject* account = engine::GameObject::Create(std::string(kAccountName), nullptr, false);
    account->AddComponent<KessaSDKManager>();
    account->SetActive(true);

    LoadingScene::BuildLoader(data.loadingLayout ? &*data.loadingLayout : nullptr);

    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    if (data.openingAdLayout) {
        OpeningAd::Build(canvas->transform(), *data.openingAdLayout);
    } else {
        // No screen to show: the count-down still runs and moves on.
        engine::GameObject::Create("OpeningAd", canvas->transform())->AddComponent<OpeningAd>();
    }
}

}  // namespace carmerge
