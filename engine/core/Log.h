#pragma once
// engine/core: the engine log. Every line is kept in memory (tests and the scripted driver read them back)
// and echoed to standard error through spdlog.
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include <spdlog/fmt/fmt.h>

namespace sk {

enum class LogLevel { Debug, Info, Warning, Error };

const char* logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void write(LogLevel level, std::string text);

    template <class... A> static void debug(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void info(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void warn(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...)); }
    template <class... A> static void error(fmt::format_string<A...> f, A&&... a) { write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...)); }

    // Lines from index `since` on (the index counts every line written since start or the last clear; only the
    // newest 100,000 are kept).
    static std::vector<LogLine> since(std::size_t since);
    static std::size_t count();
    static void clear();
    // Echo to standard error (on by default; quiet in tests that expect errors).
    static void setEcho(bool echo);
    // Lowest level that is echoed.
    static void setEchoLevel(LogLevel level);
    // True when any line at or above `level` containing `needle` was written since index `since`.
    static bool contains(std::string_view needle, std::size_t since = 0, LogLevel level = LogLevel::Debug);
};

}  // namespace sk
