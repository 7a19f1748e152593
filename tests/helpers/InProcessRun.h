#pragma once
// A headless run of the game inside the test process, as a process of its own would make
// it: fresh process state, the shipped data files, a store folder the runs share, and
// what the run printed.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "app/HeadlessRun.h"
#include "engine/data/DataLoader.h"
#include "frame/ProcessState.h"

namespace carmerge::testing {

inline std::string ReadAllAndClose(std::FILE* file) {
    std::string text;
    std::rewind(file);
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Runs with options on the store in storeDir; returns the exit code and fills what was
// printed.
inline int RunInProcess(CommandLineOptions options, const std::filesystem::path& storeDir, std::string& out,
                        std::string& err) {
    ResetProcessState();
    engine::SetDataRoot(std::filesystem::path(CARMERGE_SOURCE_DIR) / "data");
    options.dataDir = storeDir;
    // A configured (unreachable) service: the in-process runs start no service of their own.
    const bool named = std::any_of(options.settings.begin(), options.settings.end(),
                                   [](const auto& setting) { return setting.first == "account_api_host"; });
    if (!named) options.settings.push_back({"account_api_host", "http://127.0.0.1:9"});
    std::FILE* outFile = std::tmpfile();
    std::FILE* errFile = std::tmpfile();
    const int code = RunHeadless(options, outFile, errFile);
    out = ReadAllAndClose(outFile);
    err = ReadAllAndClose(errFile);
    return code;
}

}  // namespace carmerge::testing
