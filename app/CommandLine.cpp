/*
 * Turns the program's arguments into a CommandLineOptions and starts the headless or window run
 * they describe. ParseCommandLine walks the arguments once from left to right, and numbers pass
 * through ReadNumber with a NumberRule, so a bad value is refused before a log or a run exists.
 * Failures travel back as false plus an error text, which RunMain prints to stderr with exit code
 * 2. The log folder is worked out from the parsed options and must be set up before the run
 * starts, so that the run's own messages reach the file.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/Bot.h"
#include "app/HeadlessRun.h"
#include "app/Scenes.h"
#include "engine/core/Log.h"
#include "engine/data/DataLoader.h"
#include "engine/services/Storage.h"

namespace carmerge {

namespace {

// The upper bound is the largest 32-bit unsigned value. A double holds every whole number up to it
// exactly, so the cast to std::uint32_t in ParseCommandLine neither overflows nor rounds.
constexpr NumberRule kSeedRule{0, 4294967295.0, true, "a whole number"};
// A frame longer than a second would step over whole animations and lap payouts.
constexpr NumberRule kStepRule{1, 1000, false, "a number of milliseconds"};
// 365 days is the same span as kMaxRunSeconds, the longest run the program accepts.
constexpr NumberRule kDaysRule{0, 365, false, "a number of days"};
// Zero has to stay in range: it stands for the bot's own session length.
constexpr NumberRule kHoursRule{0, 24, false, "a number of hours"};

// Joins the kinds as "quickbuy, shop, boosts, idle" for the usage text and the --bot error, so a
// kind added to kBotKinds shows up in both lists by itself.
std::string BotKinds() {
    std::string kinds;
    for (const char* kind : bot::kBotKinds) kinds += (kinds.empty() ? "" : ", ") + std::string(kind);
    return kinds;
}

// Fifteen significant digits keep the large bounds readable: the seed limit prints as 4294967295,
// where a plain %g would give 4.29497e+09. Whole bounds print without a decimal point.
std::string Bound(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", number);
    return text;
}

// A script is read whole, so a folder or a device that fails to read is refused
// rather than taken for an empty script.
bool ReadScriptFile(const std::string& name, std::string& contents, std::string& error) {
    // Passing an error code keeps is_directory from throwing. A missing name simply counts as no
    // folder here and is reported by the failed open below.
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) {
        error = "the script file '" + name + "' is a folder";
        return false;
    }
    // Binary mode hands the bytes over as they are stored, with no translation of line endings.
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        error = "cannot read the script file '" + name + "'";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        error = "cannot read the script file '" + name + "'";
        return false;
    }
    // The output is assigned only on success. An empty file gives an empty string and still counts
    // as read.
    contents = text.str();
    return true;
}

// The log file goes to <data dir>/logs, beside the player's store. The settings are
// read here without touching the installed ones, which the run itself sets up.
std::filesystem::path LogFolder(const CommandLineOptions& options) {
    // --data-dir settles the place alone, so neither the settings file nor a data_dir given with
    // --set is looked at.
    if (options.dataDir) return *options.dataDir / "logs";
    const std::filesystem::path root = options.dataRoot.value_or(engine::DataRoot());
    // Starts out with default settings, which stay in use when reading the file throws.
    engine::Settings settings;
    try {
        settings = engine::Settings::FromFile(root / "settings.json");
    } catch (const engine::DataError&) {
        // The run reports the missing file; the environment still names a folder.
    }
    // Applied after the file so that --set wins over it, and in command-line order. With "--set
    // data_dir=DIR" the log therefore follows the store to DIR.
    for (const auto& [key, value] : options.settings) settings.Set(key, value);
    return engine::DataDirectory(settings) / "logs";
}

}  // namespace

// Accepts the text only when the whole of it is one finite number that fits the rule; `value` is
// left untouched otherwise. The error names the text and the bounds but not the option, which
// callers put in front.
bool ReadNumber(std::string_view text, const NumberRule& rule, double& value, std::string& error) {
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, number);
    // Each test catches something different: "12s" stops before the end, "0x10" stops at the x,
    // "1e999" is out of range, and "inf" or "nan" parses but is not finite. from_chars also
    // refuses leading spaces and a plus sign, and ignores the locale.
    const bool read = !text.empty() && status == std::errc() && stop == end && std::isfinite(number);
    // A whole rule compares the number with its floor, so 2.5 fails against 2 while "3.0" and
    // "1e3" pass.
    if (!read || number < rule.min || number > rule.max || (rule.whole && number != std::floor(number))) {
        // For example, "0" under the step rule gives "'0' is not a number of milliseconds from 1
        // to 1000".
        error = "'" + std::string(text) + "' is not " + rule.what + " from " + Bound(rule.min) + " to " +
                Bound(rule.max);
        return false;
    }
    value = number;
    return true;
}

// The match is exact and case-sensitive.
bool IsStoreKind(std::string_view kind) {
    for (const char* known : kStoreKinds) {
        if (kind == known) return true;
    }
    return false;
}

// Only the scene names and bot kinds are filled in at run time. Defaults, ranges, script commands
// and exit codes are typed into the text, so a change to one of them in the code has to be
// repeated here.
std::string UsageText() {
    return "usage: carmerge [options]\n"
           "Opens the game in a window; with --headless runs it without one and prints a summary.\n"
           "The game starts at the storage check, shows the opening screen for five seconds and\n"
           "loads the game behind the loading screen.\n"
           "  --headless          run without a window on simulated time\n"
           "  --seconds N         seconds to run from the start (headless: simulated, default 5, and\n"
           "                      at least until the game is ready; window: until closed)\n"
           "  --scene NAME        start directly in that scene instead of Permission:\n"
           "                        " + SceneNames() + "\n"
           "                      (Scene-Dev: the game at once, for tests and tools)\n"
           "  --screenshot FILE   window: write a PNG of the last frame\n"
           "  --offscreen         window: draw with SDL's offscreen driver, on simulated time\n"
           "  --mute              window: no sound\n"
           "  --every N           headless: a progress line every N simulated seconds (default 60, 0: none)\n"
           "  --script TEXT       headless: commands played once the game is ready, separated by ';':\n"
           "                        coins N | give [L [R C]] | buy [L [R C]] | track R C |\n"
           "                        merge R1 C1 R2 C2 | tap R C | trash R C | wait S | tutorial-done |\n"
           "                        tutorial-play |\n"
           "                        autoplay S | autoplay-shop S | autoplay-boosts S |\n"
           "                        autoplay-shop-boosts S | autoplay-rewards S |\n"
           "                        autoplay-shop-rewards S | free-car | watch-ad\n"
           "                        (see app/ScriptCommands.h)\n"
           "                      (rows and columns from 0, row 0 on top)\n"
           "  --script-file FILE  the same commands from a file, one per line\n"
           "  --data-dir DIR      folder of the player's store (default: the setting data_dir)\n"
           "  --store KIND        where the store keeps the player's copies: disk (default), memory\n"
           "                      (read from the data folder, never written: simulations and\n"
           "                      benchmarks) or memory-save (the same, written there at the end)\n"
           "  --data-root DIR     folder of the designer data files (default: ./data, else the\n"
           "                      data/ beside the executable or a folder above it)\n"
           "  --seed N            seed of the random numbers\n"
           "  --step-ms N         headless: simulated milliseconds per frame (default 16.67, a 60 fps\n"
           "                      frame; 1 to 1000). Long simulations take 100: the same levels,\n"
           "                      income within a few percent, six times fewer frames\n"
           "  --bot KIND          a bot player plays the game headless (implies --headless), without\n"
           "                      the account service: " + BotKinds() + "\n"
           "                        quickbuy: only the quick-buy button; shop: the best-value level in\n"
           "                        the shop; boosts: the shop player taking every video, boost,\n"
           "                        mission, bonus and wheel spin; idle: the shop player for five\n"
           "                        minutes three times a day\n"
           "  --days D            bot: simulated days to play (default 30)\n"
           "  --session-hours H   bot: hours of play a day in one session (default: all day; the idle\n"
           "                      bot keeps its three five-minute sessions)\n"
           "  --csv FILE          bot: write its progress there (time, coins, gems, levels, cars)\n"
           "  --verbose           print every log line, not only warnings and errors\n"
           "                      (all of them always go to <data dir>/logs/carmerge.log)\n"
           "  --set KEY=VALUE     override a setting of data/settings.json (store_key, data_dir, ...);\n"
           "                      the environment variable CARMERGE_<KEY> does the same, --set wins\n"
           "  --help              this text\n"
           "Ctrl+C or SIGTERM quits as closing the window does. Exit codes: 0 done, 2 bad command\n"
           "line, scene name or script, 3 settings or data files refused, 4 script failed or the\n"
           "game not ready within 60 simulated seconds (headless), 5 data folder in use by another\n"
           "game, 128+N quit on signal N; a window run also 1 when no window opens and 3 when the\n"
           "screenshot cannot be written.\n";
}

// Fills `options` as it goes, so after a failure it holds whatever was parsed before the bad
// argument. A repeated option replaces its earlier value, except that script text and --set pairs
// add up. --help does not end the walk: a bad argument after it is still an error.
bool ParseCommandLine(int argc, char** argv, CommandLineOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument whatever it looks like, so "--seconds -5" reaches the number
        // rule and is refused there for its range.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            // Moving `i` on keeps the loop from reading the value as an option of its own.
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--offscreen") {
            options.offscreen = true;
        } else if (arg == "--mute") {
            options.mute = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--scene") {
            if (!value(text)) return false;
            if (!IsSceneName(text)) {
                error = "option '--scene': no scene named '" + text + "' (the scenes: " + SceneNames() + ")";
                return false;
            }
            options.scene = text;
        } else if (arg == "--screenshot") {
            // Stored unchecked; an empty name is the same as not giving the option, as the test
            // after the loop looks only for text.
            if (!value(options.screenshot)) return false;
        } else if (arg == "--seconds" || arg == "--every") {
            if (!value(text)) return false;
            double number = 0;
            if (!ReadNumber(text, kSecondsRule, number, error)) {
                error = "option '" + arg + "': " + error;
                return false;
            }
            // `seconds` is optional, so an explicit 0 stays distinct from no option at all, while
            // `every` uses 0 to mean no progress lines.
            if (arg == "--seconds") {
                options.seconds = number;
            } else {
                options.every = number;
            }
        } else if (arg == "--script") {
            if (!value(text)) return false;
            // Script pieces run in the order given: "coins 5" followed by "wait 2" becomes "coins
            // 5;wait 2". The first piece gets no separator.
            options.script += (options.script.empty() ? "" : ";") + text;
        } else if (arg == "--script-file") {
            if (!value(text)) return false;
            std::string contents;
            if (!ReadScriptFile(text, contents, error)) return false;
            // Files are joined with a line break, matching their one command per line, and can be
            // mixed with --script text in any order.
            options.script += (options.script.empty() ? "" : "\n") + contents;
        } else if (arg == "--data-dir") {
            if (!value(text)) return false;
            options.dataDir = text;
        } else if (arg == "--store") {
            if (!value(text)) return false;
            // The message spells the kinds out, so it has to follow any change to kStoreKinds.
            if (!IsStoreKind(text)) {
                error = "option '--store': '" + text + "' is not disk, memory or memory-save";
                return false;
            }
            options.store = text;
        } else if (arg == "--data-root") {
            if (!value(text)) return false;
            options.dataRoot = text;
        } else if (arg == "--seed") {
            if (!value(text)) return false;
            double number = 0;
            if (!ReadNumber(text, kSeedRule, number, error)) {
                error = "option '--seed': " + error;
                return false;
            }
            options.seed = static_cast<std::uint32_t>(number);
        } else if (arg == "--step-ms" || arg == "--days" || arg == "--session-hours") {
            if (!value(text)) return false;
            // This choice and the assignments below must name the same options: one added to the
            // outer test alone would be checked as hours and stored as the session length.
            const NumberRule& rule = arg == "--step-ms" ? kStepRule : arg == "--days" ? kDaysRule : kHoursRule;
            double number = 0;
            if (!ReadNumber(text, rule, number, error)) {
                error = "option '" + arg + "': " + error;
                return false;
            }
            if (arg == "--step-ms")
                options.stepMs = number;
            else if (arg == "--days")
                options.days = number;
            else
                options.sessionHours = number;
        } else if (arg == "--bot") {
            if (!value(text)) return false;
            if (!bot::IsBotKind(text)) {
                error = "option '--bot': no bot '" + text + "' (the bots: " + BotKinds() + ")";
                return false;
            }
            options.bot = text;
            // Set during the walk, so the checks after the loop treat a bot run as headless too:
            // "--bot shop --mute" is refused.
            options.headless = true;
        } else if (arg == "--csv") {
            if (!value(options.csv)) return false;
        } else if (arg == "--set") {
            if (!value(text)) return false;
            // The first equals sign splits the pair, so "a=b=c" sets a to "b=c" and "a=" sets it
            // to empty text. "=b" has no key and "a" has no sign, and both are refused.
            const std::size_t equals = text.find('=');
            if (equals == 0 || equals == std::string::npos) {
                error = "option '--set' needs KEY=VALUE, not '" + text + "'";
                return false;
            }
            options.settings.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        } else {
            error = "unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    // Checked after the loop because --headless or --bot may come later on the line than the
    // option it conflicts with.
    if (options.headless && (options.offscreen || options.mute || !options.screenshot.empty())) {
        error = "--offscreen, --mute and --screenshot are for the window run, not --headless";
        return false;
    }
    if (!options.headless && !options.script.empty()) {
        error = "--script plays only in a --headless run";
        return false;
    }
    return true;
}

// Parsing comes first, then help, then the log, then the run; each early return leaves before the
// steps after it have touched the disk.
int RunMain(int argc, char** argv) {
    CommandLineOptions options;
    std::string error;
    if (!ParseCommandLine(argc, argv, options, error)) {
        std::fprintf(stderr, "carmerge: %s\n", error.c_str());
        return 2;
    }
    // Answered before the log folder is worked out, so asking for help creates no folder and needs
    // no settings file.
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    // Both branches of LogFolder end in "logs", which is why the parent path below is the data
    // folder itself.
    const std::filesystem::path logFolder = LogFolder(options);
    // The log is the first to write into the data folder: make that folder private
    // first (a failure here is reported by the run's own use of the folder).
    engine::MakePrivateFolder(logFolder.parent_path());
    // The verbose flag changes only what the terminal shows; the file receives every line either
    // way.
    engine::ConfigureLog(options.verbose, logFolder);
    if (options.headless) return RunHeadless(options, stdout, stderr);
    return RunWindow(options, stdout, stderr);
}

}  // namespace carmerge
