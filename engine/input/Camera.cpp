/*
 * Converts points between screen pixels and world units through coordinates that run from -1 to 1
 * across the screen, with the camera's position at 0. Enabling and disabling a camera also claims
 * and frees the world's main-camera slot.
 */
#include "engine/input/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace engine {

Camera* Camera::main() { return World::Current().mainCamera(); }

void Camera::OnEnable() {
    // A camera already in the slot keeps it.
    if (isMain && !World::Current().mainCamera()) World::Current().SetMainCamera(this);
}

void Camera::OnDisable() {
    // Another camera may hold the slot, and must not lose it here.
    if (World::Current().mainCamera() == this) World::Current().SetMainCamera(nullptr);
}

float Camera::aspect() const {
    const World& w = gameObject()->world();
    return w.screenHeight() > 0 ? static_cast<float>(w.screenWidth()) / w.screenHeight() : 1.0f;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const World& w = gameObject()->world();
    Vector3 c = gameObject()->transform()->position();
    // On a screen 800 wide, x = 600 gives 0.5; a zero width gives the camera's centre.
    float nx = w.screenWidth() > 0 ? screen.x / w.screenWidth() * 2 - 1 : 0;
    float ny = w.screenHeight() > 0 ? screen.y / w.screenHeight() * 2 - 1 : 0;
    return {c.x + nx * orthographicSize * aspect(), c.y + ny * orthographicSize, screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const World& w = gameObject()->world();
    Vector3 c = gameObject()->transform()->position();
    float nx = (world.x - c.x) / (orthographicSize * aspect());
    float ny = (world.y - c.y) / orthographicSize;
    return {(nx + 1) * 0.5f * w.screenWidth(), (ny + 1) * 0.5f * w.screenHeight(), world.z};
}

}  // namespace engine
