/*
 * Turns taps and drags given in world positions into pointer input, running one frame after each
 * change so that the scene sees press, move and release apart.
 */
#include "app/ScenePointer.h"

#include <algorithm>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/core/World.h"
#include "engine/input/Camera.h"

namespace carmerge {

namespace {

engine::Vector2 ToScreen(engine::World& world, engine::Vector3 point) {
    engine::Camera* camera = world.mainCamera();
    engine::Vector3 screen = camera ? camera->WorldToScreenPoint(point) : point;
    return {screen.x, screen.y};
}

}  // namespace

// The position is kept so that Release can lift the pointer where it last was.
void ScenePointer::Set(engine::Vector3 world, bool pressed) {
    position_ = world;
    world_.input().SetPointer(ToScreen(world_, world), pressed);
}

void ScenePointer::Move(engine::Vector3 world) {
    position_ = world;
    world_.input().MovePointer(ToScreen(world_, world));
}

// Caps the step for one frame only: a smaller step stays as it is, and the old one returns
// afterwards.
void ScenePointer::GestureFrame() {
    const double step = backend_.step();
    backend_.SetStep(std::min(step, kGestureFrameSeconds));
    backend_.RunFrame();
    backend_.SetStep(step);
}

void ScenePointer::PressAt(engine::Vector3 world) {
    Set(world, true);
    GestureFrame();
}

void ScenePointer::MoveTo(engine::Vector3 world) {
    Move(world);
    GestureFrame();
}

void ScenePointer::Release() {
    Set(position_, false);
    GestureFrame();
}

void ScenePointer::Tap(engine::Vector3 world) {
    PressAt(world);
    Release();
}

void ScenePointer::Drag(engine::Vector3 from, engine::Vector3 to, int steps) {
    PressAt(from);
    if (steps < 1) steps = 1;
    // With 4 steps the fractions are 0.25, 0.5, 0.75 and 1, which makes six frames with the press
    // and the release.
    for (int i = 1; i <= steps; ++i) MoveTo(engine::Vector3::Lerp(from, to, static_cast<float>(i) / steps));
    Release();
}

}  // namespace carmerge
