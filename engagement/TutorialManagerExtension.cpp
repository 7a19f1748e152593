/*
 * Forwards each call to the manager instance found at that moment, so callers hold no pointer to
 * it. Completion is asked of PlayerData alone.
 */
#include "engagement/TutorialManagerExtension.h"

#include "engagement/TutorialManager.h"
#include "state/PlayerData.h"

namespace TutorialManagerExtension {

void ExecuteTutorial(const engine::Component*, TutorialId id) {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->ExecuteTutorial(id);
}

bool IsTutorialCompleted(const engine::Component*, TutorialId id) {
    return PlayerData::IsTutorialCompleted(static_cast<int>(id));
}

void SetStateTutorial(const engine::Component*, TutorialId id, bool isCompleted) {
    // The id selects only the stored entry. The flag below is set without comparing ids, unlike
    // PostCompletedTutorial, so it applies to whichever tutorial is running.
    PlayerData::SaveTutorial(static_cast<int>(id), isCompleted ? 1 : 0);
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->SetStateCompleted(isCompleted);
}

void PostCompletedTutorial(const engine::Component*, TutorialId id) {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->PostCompleted(id);
}

void PostTapAnyWhere(const engine::Component*) {
    if (TutorialManager* tutorial = TutorialManager::Instance()) tutorial->PostTapAnyWhere();
}

}  // namespace TutorialManagerExtension
