#pragma once
// The builder of "Scene-Init": the persistent controllers that outlive it (the ads
// manager, the account controller, the scene loader with its loading screen) and the
// opening screen, whose close waits for the account sign-in and loads "Scene-Loading".
#include <string_view>

namespace carmerge {

struct SceneData;

class InitScene {
public:
    static constexpr std::string_view kSceneName = "Scene-Init";
    static constexpr std::string_view kAdsName = "AdsManager";
    static constexpr std::string_view kAccountName = "KessaSDKManager";

    // Creates every object of the scene in the current world.
    static void Build(const SceneData& data);
};

}  // namespace carmerge
