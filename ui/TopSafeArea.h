#pragma once
// Keeps the HUD's top bar out of the display's cut-out: when enabled it moves the area
// down by the gap between the screen's top edge and the top of the safe area.
//
// The safe area is a designer / device value in pixels; the desktop screen has no
// cut-out, so by default the safe area is the whole screen and nothing moves.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

class TopSafeArea : public engine::Component {
public:
    // The inset in pixels: |screen height - safe-area height - safe-area bottom|.
    static float GetInset(float screenHeight, float safeAreaHeight, float safeAreaBottom);

    // Moves the area down by the inset (from where it stood when first enabled, so
    // enabling it again does not move it further).
    void OnEnable() override;

    engine::Ref<engine::GameObject> _TransformArea;  // designer: the top bar
    float safe_area_height = -1;  // pixels; below zero: the whole screen
    float safe_area_bottom = 0;   // pixels from the bottom edge

private:
    bool has_rest_position_ = false;
    engine::Vector3 rest_position_;  // local position before any inset
};
