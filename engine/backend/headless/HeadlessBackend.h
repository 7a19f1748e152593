#pragma once
// Runs a world's frames with a fixed step as fast as the machine allows: no window,
// no drawing. Tests, simulations and CI use it.
//
// A stop request (a quit signal seen by the after-frame callback, say) ends RunFrames,
// RunSeconds and RunUntil at the next frame boundary, and every later call of them
// returns at once, so a run in progress winds down to its normal quit path.
#include <functional>

namespace engine {

class World;

class HeadlessBackend {
public:
    explicit HeadlessBackend(World& world, double stepSeconds = 1.0 / 60.0) : world_(world), step_(stepSeconds) {}

    void RunFrame();
    // Runs `count` frames, fewer once a stop is requested.
    void RunFrames(int count);
    // Runs frames until `seconds` of real (unscaled) time have passed or a stop is requested;
    // none for a time that is not a positive, finite number.
    void RunSeconds(double seconds);
    // Runs frames until the predicate holds, `maxSeconds` passed or a stop is requested;
    // true when it held.
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds);
    // Called after every frame (services poll, drawing hooks).
    void SetAfterFrame(std::function<void()> callback) { afterFrame_ = std::move(callback); }

    // Asks the running loops to return; cannot be taken back.
    void RequestStop() { stop_ = true; }
    bool stopRequested() const { return stop_; }

    double step() const { return step_; }
    void SetStep(double seconds) { step_ = seconds; }

private:
    World& world_;
    double step_;
    std::function<void()> afterFrame_;
    bool stop_ = false;
};

}  // namespace engine
