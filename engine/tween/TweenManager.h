#pragma once
// Runs every tween of a world once per frame (after routines, before LateUpdate).
#include <cstddef>

namespace engine {

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Advances game-time tweens by deltaTime and real-time tweens by unscaledDeltaTime.
    void Update(double deltaTime, double unscaledDeltaTime);
    size_t ActiveCount() const;
};

}  // namespace engine
