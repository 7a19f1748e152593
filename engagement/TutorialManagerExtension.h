#pragma once
// One-line access to the tutorial from any component. The completion lives in the
// player data, so it is answered and stored without a tutorial controller; the other
// calls do nothing while the scene has none. The component argument only mirrors the
// call site and is not used.
#include "engagement/TutorialEnums.h"

namespace engine {
class Component;
}

namespace TutorialManagerExtension {

// Starts tutorial `id` (TutorialManager::ExecuteTutorial).
void ExecuteTutorial(const engine::Component* component, TutorialId id);
// Whether `id` is stored as completed.
bool IsTutorialCompleted(const engine::Component* component, TutorialId id);
// Stores the state of `id`, then copies it into the running step's completion flag.
void SetStateTutorial(const engine::Component* component, TutorialId id, bool isCompleted);
// The player did what tutorial `id` waits for; ignored unless `id` is the one running.
void PostCompletedTutorial(const engine::Component* component, TutorialId id);
// The screen was touched (every touch-down, wherever it lands).
void PostTapAnyWhere(const engine::Component* component);

}  // namespace TutorialManagerExtension
