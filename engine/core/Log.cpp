/*
 * Holds the one engine logger, built on first use with a terminal sink, and changes its sink list
 * at run time. A line passes two checks, first the logger's level and then each sink's own, so the
 * logger must be as permissive as the sink that wants the most. ConfigureLog adds or replaces the
 * file sink, and LogCapture adds a recording sink for as long as it lives.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

namespace {

// The terminal's level when nothing asks for more: warnings and errors.
spdlog::level::level_enum TerminalLevel() {
    // An unset or empty variable falls through to warn. spdlog reads a name it doesn't know as
    // off, which silences the terminal.
    if (const char* level = std::getenv("CARMERGE_LOG"); level && *level) return spdlog::level::from_str(level);
    return spdlog::level::warn;
}

struct LogSinks {
    std::shared_ptr<spdlog::logger> logger;
    std::shared_ptr<spdlog::sinks::sink> terminal;
    std::shared_ptr<spdlog::sinks::sink> file;  // null until ConfigureLog names a folder
};

LogSinks MakeLogSinks() {
    LogSinks sinks;
    sinks.terminal = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    sinks.terminal->set_pattern("[%H:%M:%S.%e] [%l] %v");
    sinks.terminal->set_level(TerminalLevel());
    sinks.logger = std::make_shared<spdlog::logger>("engine", sinks.terminal);
    // Lines no sink wants are not even formatted.
    sinks.logger->set_level(sinks.terminal->level());
    return sinks;
}

LogSinks& Sinks() {
    static LogSinks sinks = MakeLogSinks();
    return sinks;
}

}  // namespace

spdlog::logger& Log() { return *Sinks().logger; }

// The message is an argument and not the format string, so braces in it are printed as they are.
void LogInfo(std::string_view message) { Log().info("{}", message); }
void LogWarning(std::string_view message) { Log().warn("{}", message); }
void LogError(std::string_view message) { Log().error("{}", message); }

bool ConfigureLog(bool verbose, const std::filesystem::path& folder) {
    LogSinks& sinks = Sinks();
    auto& list = sinks.logger->sinks();
    // The earlier file sink goes first, so a second call doesn't write to two files, and a call
    // with an empty folder ends file logging.
    if (sinks.file) {
        list.erase(std::remove(list.begin(), list.end(), sinks.file), list.end());
        sinks.file.reset();
    }
    sinks.terminal->set_level(verbose ? spdlog::level::trace : TerminalLevel());
    sinks.logger->set_level(sinks.terminal->level());

    bool opened = true;
    if (!folder.empty()) {
        const std::filesystem::path path = folder / kLogFileName;
        try {
            std::error_code ignored;  // the sink's own open reports the real problem
            std::filesystem::create_directories(folder, ignored);
            auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), kLogFileBytes, kLogFilesKept);
            file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
            file->set_level(spdlog::level::trace);
            // Reached only when the file opened, since the sink's constructor throws on failure.
            // After a failure sinks.file stays null and the logger keeps the terminal's level.
            sinks.file = file;
            list.push_back(file);
        } catch (const std::exception& error) {
            opened = false;
            sinks.logger->warn("Log: cannot write the log file {}: {}", path.string(), error.what());
        }
    }
    // The file wants trace lines, so the logger has to let them through. The terminal sink still
    // filters by its own level.
    if (sinks.file) sinks.logger->set_level(spdlog::level::trace);
    // Debug lines wait in the file's buffer; anything from info up is written at once.
    sinks.logger->flush_on(spdlog::level::info);
    return opened;
}

// base_sink holds mutex_ while it calls sink_it_, so readers that lock the same mutex see lines
// and levels in step.
struct LogCapture::Sink final : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> lines;
    std::vector<spdlog::level::level_enum> levels;  // one per line
    // Lines may arrive from the store's writer thread while a test reads them.
    std::mutex& Mutex() { return mutex_; }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.emplace_back(msg.payload.data(), msg.payload.size());
        levels.push_back(msg.level);
    }
    void flush_() override {}
};

// The old level is saved before the body raises it to trace. Nested captures unwind correctly when
// destroyed in reverse order: the inner one restores trace, the outer one the original level.
LogCapture::LogCapture() : sink_(std::make_shared<Sink>()), previousLevel_(Log().level()) {
    Log().sinks().push_back(sink_);
    Log().set_level(spdlog::level::trace);
}

LogCapture::~LogCapture() {
    auto& sinks = Log().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    Log().set_level(previousLevel_);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard<std::mutex> lock(sink_->Mutex());
    return sink_->lines;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
    // Lines() returns a copy made under the lock, so the search itself runs unlocked.
    auto lines = Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

size_t LogCapture::Count(std::string_view text, spdlog::level::level_enum level) const {
    std::lock_guard<std::mutex> lock(sink_->Mutex());
    size_t count = 0;
    for (size_t i = 0; i < sink_->lines.size(); ++i)
        if (sink_->levels[i] == level && sink_->lines[i].find(text) != std::string::npos) ++count;
    return count;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> lock(sink_->Mutex());
    sink_->lines.clear();
    sink_->levels.clear();
}

}  // namespace engine
