/*
 * Lowers an object, on each enable, by the height of the screen strip above the safe area,
 * converted from pixels to the parent's local units.
 */
#include "ui/TopSafeArea.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"

// A screen of 2400 with a safe area of 2200 starting at 100 leaves 100 at the top.
float TopSafeArea::GetInset(float screenHeight, float safeAreaHeight, float safeAreaBottom) {
    return std::fabs(screenHeight - safeAreaHeight - safeAreaBottom);
}

void TopSafeArea::OnEnable() {
    engine::GameObject* area = _TransformArea.get();
    if (!area) return;
    engine::Transform* target = area->transform();
    // Saved once, so that enabling again starts from the same place and the shifts do not add up.
    if (!has_rest_position_) {
        rest_position_ = target->localPosition();
        has_rest_position_ = true;
    }
    engine::World& world = gameObject()->world();
    const float screenHeight = static_cast<float>(world.screenHeight());
    // A negative height stands for a safe area that reaches the top, which makes the inset 0.
    const float safeHeight = safe_area_height < 0 ? screenHeight - safe_area_bottom : safe_area_height;
    const float insetPixels = GetInset(screenHeight, safeHeight, safe_area_bottom);
    // Pixels to world units through the orthographic camera; without one, no move.
    engine::Camera* camera = world.mainCamera();
    float insetWorld = 0;
    // The orthographic size is half the visible height: 100 pixels of 2000 at size 5 give 0.5
    // units.
    if (camera && screenHeight > 0) insetWorld = insetPixels * 2 * camera->orthographicSize / screenHeight;
    // Local units: the parent's scale shrinks or grows the same world distance.
    const engine::Transform* parent = target->parent();
    const float parentScale = parent ? parent->lossyScale().y : 1;
    if (parentScale != 0) insetWorld /= parentScale;
    engine::Vector3 position = rest_position_;
    position.y -= insetWorld;
    target->SetLocalPosition(position);
}
