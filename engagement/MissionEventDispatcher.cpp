/*
 * Turns each MissionId into its text key and passes the call to one EventBus, returning itself so
 * calls can be chained. Ids outside the key table all share the empty key.
 */
#include "engagement/MissionEventDispatcher.h"

#include <utility>

MissionEventDispatcher& MissionEventDispatcher::RegisterEvent(MissionId id, ActionCallback callback) {
    bus_.Register(MissionEnums::GetKey(id), std::move(callback));
    return *this;
}

MissionEventDispatcher& MissionEventDispatcher::RemoveEvent(MissionId id, const ActionCallback& callback) {
    bus_.Remove(MissionEnums::GetKey(id), callback);
    return *this;
}

MissionEventDispatcher& MissionEventDispatcher::PostEvent(MissionId id, const ActionParam& param) {
    bus_.Post(MissionEnums::GetKey(id), param);
    return *this;
}

MissionEventDispatcher& MissionEventDispatcher::Clear() {
    bus_.Clear();
    return *this;
}
