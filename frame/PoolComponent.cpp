/*
 * Times an object's stay in the scene with one coroutine, restarted on each activation.
 */
#include "frame/PoolComponent.h"

#include "frame/PoolExtension.h"

void PoolComponent::OnEnable() {
    if (duration < kMinDuration) return;
    CancelReturn();
    returnRoutine_ = StartCoroutine(ReturnAfter(duration));
}

void PoolComponent::OnDisable() { CancelReturn(); }

void PoolComponent::ReturnPools() { PoolExtension::SetPool(poolID, gameObject()); }

engine::Routine PoolComponent::ReturnAfter(double seconds) {
    co_await engine::WaitForSeconds(seconds);
    // Cleared first, because the return deactivates the object and OnDisable would otherwise stop
    // this coroutine while it runs.
    returnRoutine_ = {};
    ReturnPools();
}

void PoolComponent::CancelReturn() {
    if (!returnRoutine_) return;
    StopCoroutine(returnRoutine_);
    returnRoutine_ = {};
}
