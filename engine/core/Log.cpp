#include "engine/core/Log.h"

#include <spdlog/spdlog.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace sk {
namespace {

struct LogState {
    std::mutex mutex;
    std::vector<LogLine> lines;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
    std::shared_ptr<spdlog::logger> sink;
};

LogState& state() {
    static LogState s;
    return s;
}

spdlog::level::level_enum toSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "debug";
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string text) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo && level >= s.echoLevel) {
        if (!s.sink) {
            s.sink = spdlog::stderr_color_mt("skidline");
            s.sink->set_pattern("[%l] %v");
            s.sink->set_level(spdlog::level::debug);
        }
        s.sink->log(toSpd(level), "{}", text);
    }
    s.lines.push_back({level, std::move(text)});
}

std::vector<LogLine> Log::since(std::size_t since) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (since >= s.lines.size()) return {};
    return {s.lines.begin() + static_cast<std::ptrdiff_t>(since), s.lines.end()};
}

std::size_t Log::count() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.lines.size();
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::setEcho(bool echo) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

void Log::setEchoLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.echoLevel = level;
}

bool Log::contains(std::string_view needle, std::size_t since, LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (std::size_t i = since; i < s.lines.size(); ++i)
        if (s.lines[i].level >= level && s.lines[i].text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace sk
