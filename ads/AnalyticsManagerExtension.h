#pragma once
// One-line access to the analytics events from any component: one shortcut per event
// family, each doing nothing when there is no AnalyticsManager and otherwise clearing,
// adding its parameter and recording; and LogEvent for the events a feature sends
// straight to the client. The component argument only mirrors the call site and is
// not used.
#include <string>

#include "engine/services/Analytics.h"

namespace engine {
class Component;
}

namespace AnalyticsManagerExtension {

// "level_up" with "level" = level in decimal text.
void RecordLevelUp(const engine::Component* component, int level);
// "completed_tutorial" with "name" = the tutorial's key.
void RecordCompletedTutorial(const engine::Component* component, const std::string& tutorialKey);
// "touch_button" with "name" = name.
void RecordTouchButton(const engine::Component* component, const std::string& name);
// "completed_mission" with "name" = "<mission key>-Lv.<level>".
void RecordCompletedMission(const engine::Component* component, const std::string& missionKey, int level);
// "buy_items" with "name" = name.
void RecordBuyItems(const engine::Component* component, const std::string& name);
// "upgrade_equipments" with "name" = name.
void RecordUpdateEquipments(const engine::Component* component, const std::string& name);
// "share_fb" with "level" = level in decimal text.
void RecordShareFb(const engine::Component* component, int level);

// Logs an event straight through the client, whether or not it reported ready; a
// failure is logged and otherwise ignored.
void LogEvent(const std::string& name, const engine::AnalyticsParameters& parameters = {});

}  // namespace AnalyticsManagerExtension
