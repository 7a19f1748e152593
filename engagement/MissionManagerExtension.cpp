/*
 * Passes registrations, removals and posts on to the mission event dispatcher, looked up afresh at
 * each call.
 */
#include "engagement/MissionManagerExtension.h"

#include <utility>

#include "engagement/MissionEventDispatcher.h"
#include "state/PlayerData.h"

namespace MissionManagerExtension {

void RegisterMissionEvent(const engine::Component* /*component*/, MissionId id, ActionCallback callback) {
    // Without a bus the callback is discarded, not kept for a later one.
    if (MissionEventDispatcher* bus = MissionEventDispatcher::InstanceAwake())
        bus->RegisterEvent(id, std::move(callback));
}

void RemoveMissionEvent(const engine::Component* /*component*/, MissionId id, const ActionCallback& callback) {
    if (MissionEventDispatcher* bus = MissionEventDispatcher::InstanceAwake()) bus->RemoveEvent(id, callback);
}

void PostMissionEvent(const engine::Component* /*component*/, MissionId id, const ActionParam& param) {
    // Only posts are gated, so listeners can already be in place when level 3, the first that
    // passes, is reached.
    if (PlayerData::Level <= 2) return;
    if (MissionEventDispatcher* bus = MissionEventDispatcher::InstanceAwake()) bus->PostEvent(id, param);
}

}  // namespace MissionManagerExtension
