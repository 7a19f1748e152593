#pragma once
// Runs a world's frames with a fixed step as fast as the machine allows: no window,
// no drawing. Tests, simulations and CI use it.
#include <functional>

namespace engine {

class World;

class HeadlessBackend {
public:
    explicit HeadlessBackend(World& world, double stepSeconds = 1.0 / 60.0) : world_(world), step_(stepSeconds) {}

    void RunFrame();
    void RunFrames(int count);
    // Runs frames until `seconds` of real (unscaled) time have passed.
    void RunSeconds(double seconds);
    // Runs frames until the predicate holds or `maxSeconds` passed; true when it held.
    bool RunUntil(const std::function<bool()>& predicate, double maxSeconds);
    // Called after every frame (services poll, drawing hooks).
    void SetAfterFrame(std::function<void()> callback) { afterFrame_ = std::move(callback); }

    double step() const { return step_; }
    void SetStep(double seconds) { step_ = seconds; }

private:
    World& world_;
    double step_;
    std::function<void()> afterFrame_;
};

}  // namespace engine
