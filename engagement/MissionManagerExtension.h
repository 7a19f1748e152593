#pragma once
// One-line access to the mission bus. Posts are dropped at player level 2 and below
// (missions are a level-3 feature) and while no bus is in the loaded scenes; dropped
// posts never count later. The component argument only mirrors the call site.
#include "engagement/MissionEnums.h"
#include "frame/ActionParam.h"

namespace engine {
class Component;
}

namespace MissionManagerExtension {

void RegisterMissionEvent(const engine::Component* component, MissionId id, ActionCallback callback);
void RemoveMissionEvent(const engine::Component* component, MissionId id, const ActionCallback& callback);
void PostMissionEvent(const engine::Component* component, MissionId id, const ActionParam& param = {});

}  // namespace MissionManagerExtension
