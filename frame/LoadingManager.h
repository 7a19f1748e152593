#pragma once
// The scene loader. Every switch to the next scene goes through it: the loading
// screen fades in, the scene loads in the background, the screen stays up until the
// scene is ready and at least one second has passed, the new scene is activated and
// the screen fades out. Other code reaches it through LoadingManagerExtension.
//
// The loader's object is active during a load and inactive between loads. It must be
// a persistent root (_IsPersistent) so that it survives the switch it performs.
// Callers load one scene at a time; an Execute during a load replaces that load (the
// earlier one is stopped, and a scene it was still holding back is let through).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneManager.h"
#include "engine/routine/Routine.h"
#include "engine/ui/Widgets.h"
#include "frame/Singleton.h"

// A list of callbacks without arguments that can be set, added to and removed from.
class LoadingEvent {
public:
    using Callback = std::function<void()>;

    // Replaces every callback with this one (an empty one clears the list).
    void Set(Callback callback);
    // Appends a callback; the token removes it again (0 for an empty callback).
    int Add(Callback callback);
    void Remove(int token);
    void Clear() { callbacks_.clear(); }
    bool empty() const { return callbacks_.empty(); }
    // Runs the callbacks as the list stood when the call began.
    void Invoke() const;

private:
    std::vector<std::pair<int, Callback>> callbacks_;
    int nextToken_ = 1;
};

class LoadingManager : public Singleton<LoadingManager> {
public:
    using Callback = LoadingEvent::Callback;

    LoadingManager() = default;
    LoadingManager(const LoadingManager&) = delete;
    LoadingManager& operator=(const LoadingManager&) = delete;

    // Lets go of a scene load still held back, so the engine's queue does not stall.
    void OnDestroy() override;

    // Sets both callbacks, replacing what they held.
    void RegisterEvent(Callback onBegin, Callback onEnd);
    // Activates the loader, shows `message`, sets the screen alpha to 0 and starts the
    // loading sequence; returns at once. Without the loading screen
    // (isUseSplashScreen false) the scene is loaded directly after one frame.
    void Execute(const std::string& sceneLoad, bool isFade, bool isUseSplashScreen,
                 const std::string& message);

    // True from Execute until the sequence has finished.
    bool IsLoading() const;
    // The screen alpha the sequence is driving (also when there is no canvas group).
    float Alpha() const { return alpha_; }

    engine::Ref<engine::CanvasGroup> _CanvasGroup;     // designer: the loading screen
    engine::Ref<engine::Text> UILoadingInformation;    // designer, may be absent: message line
    LoadingEvent _OnBeginLoading;  // run once just before the load starts, then cleared
    LoadingEvent _OnEndLoading;    // run when the new scene is active and the screen is gone

private:
    static constexpr float kFadeRate = 5;            // alpha per second
    static constexpr double kMinimumScreenTime = 1;  // seconds from the start of the load

    engine::Routine LoadingSequence(std::string sceneLoad, bool isFade, bool isUseSplashScreen,
                                    int serial);
    void SetAlpha(float alpha);
    // Runs the end callbacks and, unless a callback started another load, deactivates.
    void FinishLoading(int serial);
    void ReleaseHeldLoad();

    std::shared_ptr<engine::AsyncOperation> operation_;  // the background load, while one runs
    engine::RoutineHandle sequence_;
    int serial_ = 0;  // raised by every Execute, so a replaced sequence knows it
    float alpha_ = 0;
};
