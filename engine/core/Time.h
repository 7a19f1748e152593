#pragma once
// Frame time of the current world. Game time (deltaTime, time) is scaled by timeScale;
// a time scale of 0 stops game-time routines and tweens.
namespace engine {

struct TimeState {
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double smoothDeltaTime = 0;
    double timeScale = 1;
    double time = 0;
    double unscaledTime = 0;
    unsigned long long frameCount = 0;
    int targetFrameRate = 60;
};

class Time {
public:
    static double deltaTime();
    static double unscaledDeltaTime();
    static double smoothDeltaTime();
    static double timeScale();
    static void SetTimeScale(double scale);
    static double time();
    static double unscaledTime();
    static unsigned long long frameCount();
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
};

}  // namespace engine
