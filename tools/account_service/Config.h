#pragma once
// The service's command line: a JSON config file (--config) first, flags over it.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/account_service/Service.h"

namespace account {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandLine {
    ServiceOptions options;
    std::optional<std::string> block;    // set the blocked flag of this user and exit
    std::optional<std::string> unblock;  // clear it and exit
    bool exitWithParent = false;
    bool help = false;
};

// The options a config document sets (unknown keys refused, so a typo is not silent).
void ApplyConfig(const nlohmann::json& config, ServiceOptions& options);

// args without the program name. Throws UsageError with a readable reason.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace account
