#pragma once
// The boot object of a scene: when it starts it asks the scene loader for its target.
#include "engine/core/Component.h"
#include "frame/SceneEnums.h"

class GameInstance : public engine::Component {
public:
    // Loads sceneID through LoadingManagerExtension.
    void Start() override;

    SceneEnums::SceneID sceneID = SceneEnums::SceneID::SceneEmpty;  // designer: scene to load
};
