/*
 * Pays each registered earner from a coroutine of its own. Two parallel vectors hold the earners
 * and their routine handles, so both must grow and shrink together. An earner leaves either
 * through UnRegisterIdle, which also stops the routine, or when its routine sees IsStop and
 * removes the entry itself. Earners are raw pointers that the routine keeps using, so they must
 * unregister before they are destroyed.
 */
#include "board/GameIdleAction.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "ui/SoundManagerExtension.h"

void GameIdleAction::Awake() { Singleton<GameIdleAction>::Awake(); }

void GameIdleAction::OnDestroy() {
    idle_object.clear();
    handle_idle_enumerator.clear();
    Singleton<GameIdleAction>::OnDestroy();
}

bool GameIdleAction::IsRegistered(const IIdle* earner) const {
    return std::find(idle_object.begin(), idle_object.end(), earner) != idle_object.end();
}

void GameIdleAction::RegisterIdle(IIdle* earner, float period) {
    // A repeated registration is ignored, so the first period stays in force.
    if (!earner || IsRegistered(earner)) return;
    idle_object.push_back(earner);
    // An empty handle holds the slot before the routine starts, which keeps the indices aligned if
    // it removes itself at once.
    handle_idle_enumerator.emplace_back();
    // The routine may end at once (an earner already stopped), so its handle is stored
    // by looking the earner up again.
    engine::RoutineHandle handle = StartCoroutine(IdleRoutine(earner, period));
    auto found = std::find(idle_object.begin(), idle_object.end(), earner);
    if (found != idle_object.end()) handle_idle_enumerator[static_cast<std::size_t>(found - idle_object.begin())] = handle;
}

void GameIdleAction::UnRegisterIdle(IIdle* earner) {
    auto found = std::find(idle_object.begin(), idle_object.end(), earner);
    if (found == idle_object.end()) return;
    const auto k = static_cast<std::size_t>(found - idle_object.begin());
    // Copied out because RemoveAt erases the slot.
    const engine::RoutineHandle handle = handle_idle_enumerator[k];
    RemoveAt(k);
    if (handle) StopCoroutine(handle);
}

void GameIdleAction::RemoveAt(std::size_t k) {
    idle_object.erase(idle_object.begin() + static_cast<std::ptrdiff_t>(k));
    handle_idle_enumerator.erase(handle_idle_enumerator.begin() + static_cast<std::ptrdiff_t>(k));
}

engine::Routine GameIdleAction::IdleRoutine(IIdle* earner, float period) {
    // Cars placed together do not pay in step.
    co_await engine::WaitForSeconds(engine::Random::value());
    while (true) {
        if (earner->IsStop()) break;
        // With a first delay of 0.4 s and a period of 5 s, payouts come at about 5.4 s and 10.4 s.
        co_await engine::WaitForSeconds(period);
        earner->EarnCoins();
        SoundManagerExtension::PlayAudioSound(this, SoundId::TapOnItem);
        if (engine::Random::value() < kTalkChance) SoundManagerExtension::PlayAudioSound(this, SoundId::ItemTouchTalk);
    }
    // A stopped earner leaves the schedule, so it can register again later.
    auto found = std::find(idle_object.begin(), idle_object.end(), earner);
    // No StopCoroutine here: the routine is already running to its end.
    if (found != idle_object.end()) RemoveAt(static_cast<std::size_t>(found - idle_object.begin()));
}
