/*
 * Gathers typed parameters in three pending lists and turns them into one client event. Calls
 * chain through the returned reference: Clear, AddParameters, then RecordAnalytics. Recording
 * merges the lists into _Parameters and sends them if both readiness checks pass. The pending
 * lists survive a recording, sent or dropped, so a caller who skips Clear sends the old parameters
 * again.
 */
#include "ads/AnalyticsManager.h"

#include <exception>

#include "engine/core/Log.h"
#include "engine/services/Services.h"
#include "online/RemoteServicesManager.h"

using AnalyticsEnums::AnalyticsID;
using AnalyticsEnums::AnalyticsParam;

AnalyticsManager& AnalyticsManager::Clear() {
    _FloatParameters.clear();
    _StringParameters.clear();
    _IntParameters.clear();
    return *this;
}

AnalyticsManager& AnalyticsManager::AddParameters(AnalyticsParam param, float value) {
    _FloatParameters.emplace_back(std::string(AnalyticsEnums::GetAnalyticsParam(param)), value);
    return *this;
}

AnalyticsManager& AnalyticsManager::AddParameters(AnalyticsParam param, const std::string& value) {
    _StringParameters.emplace_back(std::string(AnalyticsEnums::GetAnalyticsParam(param)), value);
    return *this;
}

AnalyticsManager& AnalyticsManager::AddParameters(AnalyticsParam param, const char* value) {
    // A null text becomes an empty one, because building a std::string from a null pointer is
    // undefined behaviour.
    return AddParameters(param, std::string(value ? value : ""));
}

AnalyticsManager& AnalyticsManager::AddParameters(AnalyticsParam param, std::int32_t value) {
    _IntParameters.emplace_back(std::string(AnalyticsEnums::GetAnalyticsParam(param)), value);
    return *this;
}

AnalyticsManager& AnalyticsManager::RecordAnalytics(AnalyticsID id) {
    // Rebuilt from the pending lists on each call, so recording twice does not double the
    // parameters.
    _Parameters.clear();
    for (const auto& [name, value] : _FloatParameters) _Parameters.push_back({name, static_cast<double>(value)});
    for (const auto& [name, value] : _StringParameters) _Parameters.push_back({name, value});
    for (const auto& [name, value] : _IntParameters) _Parameters.push_back({name, static_cast<std::int64_t>(value)});

    const std::string event(AnalyticsEnums::GetAnalyticsCmd(id));
    // The try covers fetching the client and asking its readiness as well as the send, so a
    // std::exception from any of them ends as a warning and does not reach the game code.
    try {
        // The remote-services controller's check stands for the client; the client's own
        // readiness (its journal open) is asked too, as it may have gone since.
        if (!RemoteServicesManager::IsRemoteServicesReady) {
            engine::Log().debug("AnalyticsManager: remote services not ready, '{}' dropped", event);
            return *this;
        }
        engine::IAnalytics& client = engine::Services::Analytics();
        if (!client.IsReady()) {
            engine::Log().debug("AnalyticsManager: client not ready, '{}' dropped", event);
            return *this;
        }
        client.LogEvent(event, _Parameters);
    } catch (const std::exception& error) {
        engine::Log().warn("AnalyticsManager: '{}' not recorded: {}", event, error.what());
    }
    return *this;
}
