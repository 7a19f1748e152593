#pragma once
// The drifting carrier that crosses the top of the screen back and forth (bonus
// offers ride on it). Each crossing turns at a bound, picks a new height and speed,
// and runs the OnMovingEnd callbacks.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class FxMoving : public engine::Component {
public:
    static constexpr float kMinSpeed = 0.8f;  // world units per second
    static constexpr float kMaxSpeed = 1.0f;

    FxMoving() = default;
    FxMoving(const FxMoving&) = delete;
    FxMoving& operator=(const FxMoving&) = delete;

    // Picks a random direction, starts at the bound opposite to it, draws height and speed.
    void OnEnable() override;
    // Drifts and turns at the bounds.
    void Update() override;
    // Puts the object at the drifted position.
    void LateUpdate() override;

    // Adds a turn callback and returns its id; removes it by id.
    int AddOnMovingEnd(std::function<void()> callback);
    void RemoveOnMovingEnd(int id);

    // A new speed, uniform in [0.8, 1].
    void RefreshSpeed();
    // A new height: the start's y plus a value uniform in [-down.y, up.y].
    void RefreshY();
    // Facing: (0, 0, z) toward the end, (0, 180, z) otherwise.
    void SetFlip(bool direction);
    void SetPosition(float x, float y, float z);

    engine::Vector3 _PositionStart;       // local; x is one drift bound, y the base height
    engine::Vector3 _PositionEnd;         // local; x is the other bound
    engine::Vector3 _OffsetRandomUp;      // y spread upward
    engine::Vector3 _OffsetRandomDown;    // y spread downward
    engine::Vector3 _TransformPosition;   // current local position
    bool _Direction = true;               // true: moving toward the end
    float _Speed = 1;                     // world units per second
    std::vector<std::pair<int, std::function<void()>>> OnMovingEnd;  // run at each turn

private:
    int nextCallbackId_ = 1;
};
