#pragma once
// The mission bus: the action bus's rules, keyed by MissionId. Game code posts player
// actions here (through MissionManagerExtension); the mission controller counts them.
#include <cstddef>

#include "engagement/MissionEnums.h"
#include "frame/ActionParam.h"
#include "frame/EventBus.h"
#include "frame/Singleton.h"

class MissionEventDispatcher : public Singleton<MissionEventDispatcher> {
public:
    MissionEventDispatcher() = default;
    MissionEventDispatcher(const MissionEventDispatcher&) = delete;
    MissionEventDispatcher& operator=(const MissionEventDispatcher&) = delete;

    MissionEventDispatcher& RegisterEvent(MissionId id, ActionCallback callback);
    MissionEventDispatcher& RemoveEvent(MissionId id, const ActionCallback& callback);
    MissionEventDispatcher& PostEvent(MissionId id, const ActionParam& param = {});
    MissionEventDispatcher& Clear();

    std::size_t ListenerCount(MissionId id) const { return bus_.ListenerCount(MissionEnums::GetKey(id)); }

private:
    EventBus bus_;
};
