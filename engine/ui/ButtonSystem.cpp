/*
 * Turns pointer presses and releases into button clicks. Process hit-tests on the press, keeps the
 * result in pressed_, then hit-tests again on release and clicks when both tests give the same
 * button. HitTest scans buttons_, which holds raw pointers, so a button has to be removed before
 * it is freed.
 */
#include "engine/ui/ButtonSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/HookBoundary.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"
#include "engine/ui/Widgets.h"

namespace engine {

namespace {
// A canvas group above the button that is hidden or not interactable blocks it.
bool GroupsAllow(const Button* button) {
    for (const Transform* t = button->transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
        // Each group is judged alone and alphas are not multiplied: two nested groups at 0.01 both
        // pass, although their product is 0.0001. A disabled group is ignored.
        if (g && g->enabled() && (!g->interactable || !g->blocksRaycasts || g->alpha <= 0.001f)) return false;
    }
    return true;
}

bool IsUnder(const Button* button, const GameObject* root) {
    for (const Transform* t = button->transform(); t; t = t->parent()) {
        if (t->gameObject() == root) return true;
    }
    return false;
}
}  // namespace

void ButtonSystem::Add(Button* button) {
    // The search keeps a button listed once; adding it again leaves its place, and so its rank in
    // ties, unchanged.
    if (std::find(buttons_.begin(), buttons_.end(), button) == buttons_.end()) buttons_.push_back(button);
}

void ButtonSystem::Remove(Button* button) {
    buttons_.erase(std::remove(buttons_.begin(), buttons_.end(), button), buttons_.end());
}

Button* ButtonSystem::HitTest(float worldX, float worldY, const GameObject* within) const {
    Button* best = nullptr;
    Vector3 p{worldX, worldY, 0};
    for (Button* b : buttons_) {
        if (!b->interactable || !b->isActiveAndEnabled() || !b->Contains(p) || !GroupsAllow(b)) continue;
        if (within && !IsUnder(b, within)) continue;
        // Later-registered buttons win ties, as later siblings draw on top.
        if (!best || b->sortingOrder >= best->sortingOrder) best = b;
    }
    return best;
}

void ButtonSystem::Process(World& world) {
    const PointerState& pointer = world.input().state();
    if (!pointer.down && !pointer.up) return;
    Camera* camera = world.mainCamera();
    if (!camera) return;
    Vector3 p = camera->ScreenToWorldPoint({pointer.position.x, pointer.position.y, 0});
    const GameObject* captor = world.input().captor();
    // Handled before the release, so a press and release arriving in one frame still click. A
    // press over no button stores null and drops any earlier press.
    if (pointer.down) pressed_ = HitTest(p.x, p.y, captor);
    if (pointer.up) {
        Button* target = pressed_.get();
        // Cleared before the click, so the handler already sees pressed() as null.
        pressed_.reset();
        if (target && HitTest(p.x, p.y, captor) == target) {
            const Ref<Button> clicked = target;  // the handler may destroy it
            try {
                target->Click();
            } catch (...) {
                ReportHookFailure(clicked.get(), "button click");
            }
        }
    }
}

}  // namespace engine
