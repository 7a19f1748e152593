#pragma once
// The engine's log. Game log lines go here verbatim; tests attach a capture sink.
//
// The terminal is for the player: it shows warnings and errors only (CARMERGE_LOG=<level>
// picks another level, ConfigureLog's verbose shows every line). Every line the game
// writes, debug ones included, goes to the log file once ConfigureLog names a folder.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

namespace engine {

// The logger named "engine"; created on first use with the terminal sink only.
spdlog::logger& Log();
void LogInfo(std::string_view message);
void LogWarning(std::string_view message);
void LogError(std::string_view message);

// The log file's name inside the folder given to ConfigureLog.
inline constexpr std::string_view kLogFileName = "carmerge.log";
// It is rotated at this size, keeping this many older files beside it.
inline constexpr std::size_t kLogFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kLogFilesKept = 3;

// Sets where lines go for the rest of the run: with `verbose` every line is printed on
// the terminal; a non-empty `folder` (created when missing) receives every line in
// kLogFileName, replacing the file of an earlier call. False, with a warning on the
// terminal, when the file cannot be opened; the terminal keeps working.
bool ConfigureLog(bool verbose, const std::filesystem::path& folder);

// Keeps every line logged while it exists (for tests that check log lines). While one
// exists the logger passes every level, the terminal still shows only its own.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    // Lines holding `text` that were logged at exactly `level`.
    size_t Count(std::string_view text, spdlog::level::level_enum level) const;
    void Clear();

private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
    spdlog::level::level_enum previousLevel_;
};

}  // namespace engine
