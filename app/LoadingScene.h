#pragma once
// The builder of "Scene-Loading", the scene between the opening screen and the game:
// the loading artwork, still, and the boot object that loads "Scene-Dev". The same
// artwork is the loading screen of LoadingManager, which fades over every switch of
// scene, so the loading scene looks like the screen that covered the switch to it.
#include <string_view>

#include "engine/core/GameObject.h"

class LoadingManager;
struct Layout;
struct LayoutSchema;

namespace carmerge {

struct SceneData;

class LoadingScene {
public:
    static constexpr std::string_view kSceneName = "Scene-Loading";
    static constexpr std::string_view kLoaderName = "LoadingManager";
    static constexpr std::string_view kBootName = "GameInstance";
    // Drawn over every other thing of a scene.
    static constexpr int kScreenOrder = 1000;

    // What the loading screen needs of data/layouts/loading.json: its message line.
    static const LayoutSchema& ScreenSchema();

    // Creates every object of the scene in the current world.
    static void Build(const SceneData& data);
    // The loading artwork as a still backdrop of a scene (the first and the loading
    // scene), under `parent` or at the root.
    static engine::GameObject* BuildBackdrop(const Layout& layout, engine::Transform* parent = nullptr);
    // The persistent scene loader, inactive until a load: a root object whose canvas
    // group covers the window with the loading artwork and its message line. Without a
    // layout the loader runs its sequence over nothing.
    static LoadingManager* BuildLoader(const Layout* layout);
};

}  // namespace carmerge
