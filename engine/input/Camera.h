#pragma once
// An orthographic camera looking down the z axis; the main camera converts pointer
// positions between screen pixels and world units.
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera final : public Component {
public:
    // The first enabled camera marked main, or null.
    static Camera* main();

    void OnEnable() override;
    void OnDisable() override;

    float orthographicSize = 5;  // half the visible height (world units)
    bool isMain = true;

    float aspect() const;  // screen width / height
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
};

}  // namespace engine
