#pragma once
// Collects the parameters of one analytics event and sends it under its family's event
// name once the analytics client is ready (RemoteServicesManager::IsRemoteServicesReady
// and the client's own IsReady); an event recorded before that is dropped.
// Reached through AnalyticsManagerExtension; talks to Services::Analytics().
//
//   manager->Clear().AddParameters(AnalyticsParam::Name, "find_shop").RecordAnalytics(AnalyticsID::TouchButton);
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ads/AnalyticsEnums.h"
#include "engine/services/Analytics.h"
#include "frame/Singleton.h"

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    // Empties the three pending lists.
    AnalyticsManager& Clear();
    // Appends (the parameter's name, value) to the list of the value's type.
    AnalyticsManager& AddParameters(AnalyticsEnums::AnalyticsParam param, float value);
    AnalyticsManager& AddParameters(AnalyticsEnums::AnalyticsParam param, const std::string& value);
    AnalyticsManager& AddParameters(AnalyticsEnums::AnalyticsParam param, const char* value);
    AnalyticsManager& AddParameters(AnalyticsEnums::AnalyticsParam param, std::int32_t value);
    // Sends the event of `id` with the floats first, then the texts, then the ints, each
    // in the order added; dropped when the client is not ready.
    AnalyticsManager& RecordAnalytics(AnalyticsEnums::AnalyticsID id);

    std::vector<std::pair<std::string, float>> _FloatParameters;
    std::vector<std::pair<std::string, std::string>> _StringParameters;
    std::vector<std::pair<std::string, std::int32_t>> _IntParameters;
    engine::AnalyticsParameters _Parameters;  // the event being sent, as the client takes it
};
