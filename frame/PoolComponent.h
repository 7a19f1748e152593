#pragma once
// On a pooled effect: gives its object back to its pool `duration` seconds (game
// time) after every activation. A duration under 0.01 s means it never returns by
// itself; deactivation cancels a pending return.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

class PoolComponent : public engine::Component {
public:
    PoolComponent() = default;
    PoolComponent(std::int32_t id, float seconds) : poolID(id), duration(seconds) {}
    PoolComponent(const PoolComponent&) = delete;
    PoolComponent& operator=(const PoolComponent&) = delete;

    // Schedules the return (restarting a pending one).
    void OnEnable() override;
    // Cancels a pending return.
    void OnDisable() override;

    // Gives this object back to its pool now.
    void ReturnPools();

    std::int32_t poolID = 0;  // designer: a PoolEnums::PoolId value
    float duration = 0;       // designer: seconds before returning; < 0.01 never

private:
    static constexpr float kMinDuration = 0.01f;
    engine::Routine ReturnAfter(double seconds);
    void CancelReturn();

    engine::RoutineHandle returnRoutine_;  // the pending return, if any
};
