/*
 * Drifts an object between two x bounds, turning at each one. Update only advances the stored
 * position and LateUpdate writes it to the transform, so _TransformPosition is the authority and a
 * position set elsewhere is overwritten each frame. At a turn the direction, height, speed and
 * facing are all renewed before the callbacks run, so these see the new crossing.
 */
#include "board/FxMoving.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

void FxMoving::OnEnable() {
    _TransformPosition = transform()->localPosition();
    _Direction = engine::Random::value() < 0.5f;
    // Moving toward the end starts from the start, and the other way round.
    _TransformPosition.x = _Direction ? _PositionStart.x : _PositionEnd.x;
    _TransformPosition.z = 0;
    RefreshSpeed();
    RefreshY();
    SetFlip(_Direction);
    SetPosition(_TransformPosition.x, _TransformPosition.y, _TransformPosition.z);
}

void FxMoving::Update() {
    const float farX = _Direction ? _PositionEnd.x : _PositionStart.x;
    const float nearX = _Direction ? _PositionStart.x : _PositionEnd.x;
    // The end may lie left of the start, so the sign comes from the bounds and not from
    // _Direction.
    const float sign = farX >= nearX ? 1.0f : -1.0f;
    _TransformPosition.x += static_cast<float>(engine::Time::deltaTime()) * _Speed * sign;
    const bool reached = sign > 0 ? _TransformPosition.x >= farX : _TransformPosition.x <= farX;
    if (!reached) return;
    // An overshoot needs no clamp: with bounds -5 and 5, x = 5.01 turns the drift, and the next
    // turn waits for x <= -5.
    _Direction = !_Direction;
    RefreshY();
    RefreshSpeed();
    SetFlip(_Direction);
    // Copied first: a callback may remove itself.
    const auto callbacks = OnMovingEnd;
    for (const auto& entry : callbacks)
        if (entry.second) entry.second();
}

void FxMoving::LateUpdate() { transform()->SetLocalPosition(_TransformPosition); }

int FxMoving::AddOnMovingEnd(std::function<void()> callback) {
    const int id = nextCallbackId_++;
    OnMovingEnd.emplace_back(id, std::move(callback));
    return id;
}

void FxMoving::RemoveOnMovingEnd(int id) {
    std::erase_if(OnMovingEnd, [id](const auto& entry) { return entry.first == id; });
}

void FxMoving::RefreshSpeed() { _Speed = engine::Random::Range(kMinSpeed, kMaxSpeed); }

void FxMoving::RefreshY() {
    _TransformPosition.y = _PositionStart.y + engine::Random::Range(-_OffsetRandomDown.y, _OffsetRandomUp.y);
}

void FxMoving::SetFlip(bool direction) {
    const float z = transform()->localEulerAngles().z;
    transform()->SetLocalEulerAngles({0, direction ? 0.0f : 180.0f, z});
}

// Writes the field too, otherwise the next LateUpdate would undo the move.
void FxMoving::SetPosition(float x, float y, float z) {
    _TransformPosition = {x, y, z};
    transform()->SetLocalPosition(_TransformPosition);
}
