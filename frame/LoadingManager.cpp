/*
 * Runs a scene switch as one coroutine and keeps the callbacks around it. Execute stops an earlier
 * sequence, lets its held scene through and starts a new one under a raised serial. The sequence
 * fades in, runs the begin callbacks, loads with activation held back, then activates, fades out
 * and runs the end callbacks. RegisterEvent belongs before Execute, as it replaces both callback
 * lists the sequence will read.
 */
#include "frame/LoadingManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"

void LoadingEvent::Set(Callback callback) {
    callbacks_.clear();
    Add(std::move(callback));
}

int LoadingEvent::Add(Callback callback) {
    if (!callback) return 0;
    const int token = nextToken_++;
    callbacks_.emplace_back(token, std::move(callback));
    return token;
}

void LoadingEvent::Remove(int token) {
    std::erase_if(callbacks_, [token](const auto& entry) { return entry.first == token; });
}

void LoadingEvent::Invoke() const {
    // The copy lets a callback add, remove or replace entries without invalidating this loop.
    const auto callbacks = callbacks_;
    for (const auto& [token, callback] : callbacks) callback();
}

void LoadingManager::OnDestroy() {
    ReleaseHeldLoad();
    Singleton<LoadingManager>::OnDestroy();
}

void LoadingManager::RegisterEvent(Callback onBegin, Callback onEnd) {
    _OnBeginLoading.Set(std::move(onBegin));
    _OnEndLoading.Set(std::move(onEnd));
}

void LoadingManager::Execute(const std::string& sceneLoad, bool isFade, bool isUseSplashScreen,
                             const std::string& message) {
    // A load still running is replaced by this one.
    StopCoroutine(sequence_);
    ReleaseHeldLoad();

    // The object is inactive between loads, so it is activated before the coroutine is started on
    // it.
    gameObject()->SetActive(true);
    if (UILoadingInformation) UILoadingInformation->SetText(message);
    SetAlpha(0);
    sequence_ = StartCoroutine(LoadingSequence(sceneLoad, isFade, isUseSplashScreen, ++serial_));
}

bool LoadingManager::IsLoading() const {
    return sequence_ && gameObject()->world().routines().IsRunning(sequence_);
}

engine::Routine LoadingManager::LoadingSequence(std::string sceneLoad, bool isFade,
                                                bool isUseSplashScreen, int serial) {
    if (isUseSplashScreen) {
        if (isFade) {
            while (alpha_ < 1) {
                SetAlpha(std::min(1.0f, alpha_ + kFadeRate * static_cast<float>(engine::Time::smoothDeltaTime())));
                co_await engine::NextFrame();
            }
        } else {
            co_await engine::NextFrame();
        }
    }

    // Emptied before the callbacks run, so that begin callbacks registered from inside one are
    // kept for the next load.
    LoadingEvent onBegin = std::move(_OnBeginLoading);
    _OnBeginLoading.Clear();
    onBegin.Invoke();
    if (serial != serial_) co_return;  // the callback started another load

    if (!isUseSplashScreen) {
        engine::SceneManager::LoadScene(sceneLoad);
        FinishLoading(serial);
        co_return;
    }

    operation_ = engine::SceneManager::LoadSceneAsync(sceneLoad);
    operation_->allowSceneActivation = false;
    const double startTime = engine::Time::time();
    while (operation_->progress() < 0.9f) co_await engine::NextFrame();

    SetAlpha(1);
    if (isFade) {
        const double shown = engine::Time::time() - startTime;
        // Waits out the rest of the minimum second: a load that took 0.3 s waits 0.7 s more, one
        // that took 2.5 s waits 0.
        co_await engine::WaitForSeconds(std::clamp(kMinimumScreenTime - shown, 0.0, 1.0));
    }

    // Activation comes while alpha is 1, so the screen covers the switch. The fade-out below runs
    // even when isFade is false.
    operation_->allowSceneActivation = true;
    co_await engine::NextFrame();

    while (alpha_ > 0) {
        SetAlpha(std::max(0.0f, alpha_ - kFadeRate * static_cast<float>(engine::Time::deltaTime())));
        co_await engine::NextFrame();
    }

    operation_.reset();
    FinishLoading(serial);
}

void LoadingManager::SetAlpha(float alpha) {
    alpha_ = alpha;
    if (_CanvasGroup) _CanvasGroup->alpha = alpha;
}

void LoadingManager::FinishLoading(int serial) {
    _OnEndLoading.Invoke();
    // An end callback may call Execute, which raises serial_; deactivating then would switch off
    // the loader under the new load.
    if (serial == serial_) gameObject()->SetActive(false);
}

void LoadingManager::ReleaseHeldLoad() {
    if (operation_ && !operation_->isDone()) operation_->allowSceneActivation = true;
    operation_.reset();
}
