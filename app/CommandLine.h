#pragma once
// The executable's command line: options, then the run it asks for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace carmerge {

struct CommandLineOptions {
    bool help = false;
    std::string scene = "Permission";   // the first scene; later ones skip the start-up chain
    bool headless = false;              // no window: simulated frames, a printed summary
    std::optional<double> seconds;      // run time; headless default 5, window: until closed
    std::string screenshot;             // window run: PNG of the last frame
    bool offscreen = false;             // window run: SDL's offscreen driver, simulated time
    bool mute = false;                  // window run: no audio device
    bool verbose = false;               // every log line on the terminal
    double every = 60;                  // seconds between progress lines; 0 for none
    std::string script;                 // commands played first (app/ScriptCommands.h)
    std::optional<std::filesystem::path> dataDir;   // the player's store
    std::optional<std::string> store;   // where the store keeps its copies (kStoreKinds)
    std::optional<std::filesystem::path> dataRoot;  // the designer data folder
    std::optional<std::uint32_t> seed;  // random numbers of the run
    std::vector<std::pair<std::string, std::string>> settings;  // --set KEY=VALUE, in order
    // Headless: the simulated step of a frame in milliseconds (default a 60th of a second).
    std::optional<double> stepMs;
    // A bot player (app/Bot.h, kBotKinds) plays instead of the game being left to itself:
    // for `days` of simulated time, its CSV written to `csv`, a daily session of
    // `sessionHours` (0: the bot's own). Implies --headless.
    std::string bot;
    double days = 30;
    std::string csv;
    double sessionHours = 0;
};

// What a number of the command line or of a script may be: a plain decimal number
// (no "inf", "nan" or hexadecimal), within [min, max], whole when `whole`. `what`
// names it in messages ("a number of seconds").
struct NumberRule {
    double min;
    double max;
    bool whole;
    const char* what;
};

// The kinds of store of the setting "store" and of --store: "disk" (the default), the
// copies replaced on disk by a writer thread; "memory", kept in memory for the run
// (read from the data folder at first, never written to it); "memory-save", the same
// and written to the data folder when the run ends.
inline constexpr const char* kStoreKinds[] = {"disk", "memory", "memory-save"};
bool IsStoreKind(std::string_view kind);

// The longest run or wait: a year of simulated time, far below where the frame count
// of a run would overflow.
inline constexpr double kMaxRunSeconds = 365.0 * 24 * 3600;
inline constexpr NumberRule kSecondsRule{0, kMaxRunSeconds, false, "a number of seconds"};

// The one checked reading of every number of the command line and of scripts; false
// with `error` saying what was expected.
bool ReadNumber(std::string_view text, const NumberRule& rule, double& value, std::string& error);

// Parses the arguments; false with `error` for an unknown option or a bad value.
bool ParseCommandLine(int argc, char** argv, CommandLineOptions& options, std::string& error);

// The usage text printed by --help.
std::string UsageText();

// Runs the executable: 0 on success, 2 for a bad command line or script, 3 when the
// settings or the data files are refused, 4 when the script fails or the game scene
// is not ready in time for it (headless), 5 when another
// game holds the data folder, 128 + N when signal N asked it to quit (it still left
// through the quit path); a window run otherwise answers as RunSdl does.
int RunMain(int argc, char** argv);

}  // namespace carmerge
