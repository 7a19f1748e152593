#include "engine/core/Log.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace engine {

namespace {
std::shared_ptr<spdlog::logger> MakeLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto logger = std::make_shared<spdlog::logger>("engine", sink);
    logger->set_pattern("[%H:%M:%S.%e] [%l] %v");
    // CARMERGE_LOG=warn keeps long simulations quiet.
    if (const char* level = std::getenv("CARMERGE_LOG")) logger->set_level(spdlog::level::from_str(level));
    return logger;
}
}  // namespace

spdlog::logger& Log() {
    static std::shared_ptr<spdlog::logger> logger = MakeLogger();
    return *logger;
}

void LogInfo(std::string_view message) { Log().info("{}", message); }
void LogWarning(std::string_view message) { Log().warn("{}", message); }
void LogError(std::string_view message) { Log().error("{}", message); }

struct LogCapture::Sink final : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
    Log().sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = Log().sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::Lines() const {
    return sink_->lines;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
    auto lines = Lines();
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

void LogCapture::Clear() { sink_->lines.clear(); }

}  // namespace engine
