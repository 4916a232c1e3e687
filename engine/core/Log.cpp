/*
 * Holds the whole log in one process-wide state that each Log call reaches through state() and
 * locks with its mutex. Writing stores the line and, if its level is high enough, echoes it
 * through spdlog. Readers address lines by a running index that stays valid as old lines are
 * dropped, so a caller can take count() before an action and pass it to since() or contains()
 * afterwards.
 */
#include "engine/core/Log.h"

#include <deque>

#include <spdlog/spdlog.h>
#include <spdlog/sinks/stdout_color_sinks.h>

namespace sk {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    std::size_t dropped = 0;  // lines let go from the front; indices stay those of every line ever written
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
    std::shared_ptr<spdlog::logger> sink;
};

// A function-local static is built on first use, so code running in another static initialiser can
// already log.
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
        // The logger is made at the first echoed line. spdlog refuses a second logger of the same
        // name, and the held mutex keeps two threads from both creating it.
        if (!s.sink) {
            s.sink = spdlog::stderr_color_mt("skidline");
            s.sink->set_pattern("[%l] %v");
            // A spdlog logger starts at info level and would swallow Debug lines that echoLevel
            // lets through.
            s.sink->set_level(spdlog::level::debug);
        }
        // The text goes in as an argument, so braces inside it are not parsed as a format. This
        // must precede the move below.
        s.sink->log(toSpd(level), "{}", text);
    }
    s.lines.push_back({level, std::move(text)});
    // A callback that fails every frame must not grow memory without end.
    constexpr std::size_t kKept = 100000;
    // One line is added per call, so removing one is enough to hold the limit.
    if (s.lines.size() > kKept) {
        s.lines.pop_front();
        ++s.dropped;
    }
}

std::vector<LogLine> Log::since(std::size_t since) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // With 500 lines dropped, index 620 is position 120 in the deque; index 300 is already gone,
    // so reading starts at the oldest kept line.
    std::size_t first = since > s.dropped ? since - s.dropped : 0;
    if (first >= s.lines.size()) return {};
    return {s.lines.begin() + static_cast<std::ptrdiff_t>(first), s.lines.end()};
}

std::size_t Log::count() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.dropped + s.lines.size();
}

void Log::clear() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
    // Numbering restarts at zero, so an index saved before a clear no longer marks the same place.
    s.dropped = 0;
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
    for (std::size_t i = since > s.dropped ? since - s.dropped : 0; i < s.lines.size(); ++i)
        if (s.lines[i].level >= level && s.lines[i].text.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace sk
