#pragma once
// The executable's command line: options, then the run it asks for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace carmerge {

struct CommandLineOptions {
    bool help = false;
    bool headless = false;              // no window: simulated frames, a printed summary
    std::optional<double> seconds;      // run time; headless default 5, window: until closed
    std::string screenshot;             // window run: PNG of the last frame
    bool offscreen = false;             // window run: SDL's offscreen driver, simulated time
    bool mute = false;                  // window run: no audio device
    bool verbose = false;               // every log line on the terminal
    double every = 60;                  // seconds between progress lines; 0 for none
    std::string script;                 // commands played first (app/ScriptCommands.h)
    std::optional<std::filesystem::path> dataDir;   // the player's store
    std::optional<std::filesystem::path> dataRoot;  // the designer data folder
    std::optional<std::uint32_t> seed;  // random numbers of the run
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE, in order
};

// Parses the arguments; false with `error` for an unknown option or a bad value.
bool ParseCommandLine(int argc, char** argv, CommandLineOptions& options, std::string& error);

// The usage text printed by --help.
std::string UsageText();

// Runs the executable: 0 on success, 2 for a bad command line, 3 when the data files
// are refused, 4 when the script fails; a window run answers as RunSdl does, with 3
// for refused data files.
int RunMain(int argc, char** argv);

}  // namespace carmerge
