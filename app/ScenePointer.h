#pragma once
// Drives the one pointer of a headless world at world points, the way a finger would:
// each step changes the pointer, then runs one frame so the board sees the edge. The
// headless run's script and the scene-test harness both touch the game through it.
#include "engine/math/Vector3.h"

namespace engine {
class HeadlessBackend;
class World;
}  // namespace engine

namespace carmerge {

class ScenePointer {
public:
    ScenePointer(engine::World& world, engine::HeadlessBackend& backend) : world_(world), backend_(backend) {}

    void PressAt(engine::Vector3 world);
    void MoveTo(engine::Vector3 world);
    void Release();
    // Press and release without moving.
    void Tap(engine::Vector3 world);
    // Press at `from`, move to `to` over `steps` frames, release there.
    void Drag(engine::Vector3 from, engine::Vector3 to, int steps = 6);

    engine::Vector3 position() const { return position_; }

private:
    // A touch takes the same time at any simulated step: a coarse step (long reports)
    // would otherwise slow every gesture and the player with it.
    static constexpr double kGestureFrameSeconds = 1.0 / 60;
    void GestureFrame();
    void Set(engine::Vector3 world, bool pressed);
    void Move(engine::Vector3 world);

    engine::World& world_;
    engine::HeadlessBackend& backend_;
    engine::Vector3 position_;
};

}  // namespace carmerge
