#pragma once
// The idle-earning scheduler: every parked car that is shown registers here and is paid
// its idle coins once per period by a routine of its own, until it unregisters or
// reports that it stopped.
//
// Talks to: the registered earners (IIdle) and the sound manager.
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "frame/Singleton.h"

// An idle earner (the parked car).
class IIdle {
public:
    virtual ~IIdle() = default;
    virtual void IdleRegister() = 0;
    virtual void IdleUnRegister() = 0;
    // One idle payout.
    virtual void EarnCoins() = 0;
    virtual engine::Vector3 GetPosition() const = 0;
    // True once the earner's payouts are stopped.
    virtual bool IsStop() const = 0;
};

class GameIdleAction : public Singleton<GameIdleAction> {
public:
    static constexpr float kTalkChance = 0.25f;  // chance of the chatter sound per payout

    GameIdleAction() = default;
    GameIdleAction(const GameIdleAction&) = delete;
    GameIdleAction& operator=(const GameIdleAction&) = delete;

    // Registers the singleton.
    void Awake() override;
    void OnDestroy() override;

    // Starts paying `earner` every `period` seconds (game time) after a random first
    // delay under one second; nothing when it is already registered.
    void RegisterIdle(IIdle* earner, float period);
    // Stops the earner's routine and forgets it; nothing when it is not registered.
    void UnRegisterIdle(IIdle* earner);
    bool IsRegistered(const IIdle* earner) const;

    std::vector<IIdle*> idle_object;                          // registered earners (they unregister before they go)
    std::vector<engine::RoutineHandle> handle_idle_enumerator;  // entry k runs idle_object entry k

private:
    engine::Routine IdleRoutine(IIdle* earner, float period);
    // Forgets entry k without stopping its routine.
    void RemoveAt(std::size_t k);
};
