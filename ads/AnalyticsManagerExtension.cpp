/*
 * Gives each event family a shortcut that ends in the shared Record helper, which sends one text
 * parameter through the manager. Levels are turned into text first, so they travel in the string
 * list and not as ints. LogEvent takes another road: it goes straight to the client, without the
 * manager, its pending lists or its readiness checks.
 */
#include "ads/AnalyticsManagerExtension.h"

#include <exception>

#include "ads/AnalyticsManager.h"
#include "engine/core/Log.h"
#include "engine/services/Services.h"

using AnalyticsEnums::AnalyticsID;
using AnalyticsEnums::AnalyticsParam;

namespace AnalyticsManagerExtension {

namespace {

void Record(AnalyticsID id, AnalyticsParam param, const std::string& value) {
    // Clear comes first because the manager keeps its lists after a recording; without it the
    // previous event's parameter would be sent again with this one.
    if (AnalyticsManager* manager = AnalyticsManager::Instance()) manager->Clear().AddParameters(param, value).RecordAnalytics(id);
}

}  // namespace

void RecordLevelUp(const engine::Component*, int level) {
    Record(AnalyticsID::LevelUp, AnalyticsParam::Level, std::to_string(level));
}

void RecordCompletedTutorial(const engine::Component*, const std::string& tutorialKey) {
    Record(AnalyticsID::Tutorials, AnalyticsParam::Name, tutorialKey);
}

void RecordTouchButton(const engine::Component*, const std::string& name) {
    Record(AnalyticsID::TouchButton, AnalyticsParam::Name, name);
}

void RecordCompletedMission(const engine::Component*, const std::string& missionKey, int level) {
    // Key and level share one value: "find_shop" at level 3 gives "find_shop-Lv.3".
    Record(AnalyticsID::Missions, AnalyticsParam::Name, missionKey + "-Lv." + std::to_string(level));
}

void RecordBuyItems(const engine::Component*, const std::string& name) {
    Record(AnalyticsID::BuyItems, AnalyticsParam::Name, name);
}

void RecordUpdateEquipments(const engine::Component*, const std::string& name) {
    Record(AnalyticsID::Upgrade, AnalyticsParam::Name, name);
}

void RecordShareFb(const engine::Component*, int level) {
    Record(AnalyticsID::ShareFb, AnalyticsParam::Level, std::to_string(level));
}

void LogEvent(const std::string& name, const engine::AnalyticsParameters& parameters) {
    try {
        engine::Services::Analytics().LogEvent(name, parameters);
    } catch (const std::exception& error) {
        engine::Log().warn("Analytics: direct event '{}' failed: {}", name, error.what());
    }
}

}  // namespace AnalyticsManagerExtension
