#pragma once
// The settings every game benchmark runs on: the store's key and IV, an application id
// of its own and a data folder, nothing read from the environment.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/services/Services.h"

namespace bench {

inline void InstallBenchSettings(const std::string& dataDir) {
    engine::Services::Install(std::make_unique<engine::Settings>(
        std::map<std::string, std::string>{{"store_key", "h4nq8rvw2yjc6tpx"},
                                           {"store_iv", "Wp3kRt9mQx2bLv7N"},
                                           {"application_id", "com.carmerge.bench"},
                                           {"data_dir", dataDir}},
        [](const std::string&) { return std::optional<std::string>{}; }));
}

}  // namespace bench
