/*
 * Advances the world in frames of a fixed step without waiting for a clock; the other run methods
 * all go through RunFrame and end early once stop_ is set.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <cmath>

#include "engine/core/World.h"

namespace engine {

void HeadlessBackend::RunFrame() {
    world_.RunFrame(step_);
    if (afterFrame_) afterFrame_();
}

void HeadlessBackend::RunFrames(int count) {
    for (int i = 0; i < count && !stop_; ++i) RunFrame();
}

void HeadlessBackend::RunSeconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return;
    // Rounds up to whole frames; the small subtraction keeps a quotient like 3.0000000000000004 at
    // 3 frames instead of 4.
    const double frames = std::ceil(seconds / step_ - 1e-9);
    for (double i = 0; i < frames && !stop_; ++i) RunFrame();
}

bool HeadlessBackend::RunUntil(const std::function<bool()>& predicate, double maxSeconds) {
    double elapsed = 0;
    // The condition is tested before any frame, so one that already holds runs none.
    while (!predicate()) {
        if (elapsed >= maxSeconds || stop_) return false;
        RunFrame();
        elapsed += step_;
    }
    return true;
}

}  // namespace engine
