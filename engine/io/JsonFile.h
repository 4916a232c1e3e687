#pragma once
// engine/io: reading scene files, templates and other data files (JSON with comments) into objects and components.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace sk {

// Arrays and objects in a data file may nest this deep; far above any real file, low enough that everything that
// walks a document recursively (copies, dumps, decoders) stays well inside the stack.
inline constexpr int kMaxJsonDepth = 1024;

// Why a text is not acceptable JSON, and where (1-based line and column).
class JsonTextError : public std::runtime_error {
public:
    JsonTextError(std::size_t line, std::size_t column, const std::string& reason)
        : std::runtime_error(reason), line(line), column(column) {}
    std::size_t line, column;
};

// Parses JSON text no deeper than maxDepth, with or without comments. Throws JsonTextError for bad syntax, a number
// past the range of a double and nesting past maxDepth.
nlohmann::json parseJsonText(std::string_view text, int maxDepth, bool comments);

// parseJsonText's fast path: true with `out` set when the text is well-formed JSON it can read exactly as nlohmann's
// parser would; false (and `out` unspecified) for anything else, bad or merely unusual (integers of 19 digits or more,
// doubles out of range), which parseJsonText then leaves to nlohmann's parser.
bool readJsonQuickly(std::string_view text, int maxDepth, bool comments, nlohmann::json& out);

// Reads a JSON file (comments allowed). Throws DataError naming the file, and the line and column of a syntax error.
nlohmann::json readJsonFile(const std::string& path, const std::string& displayName);
// Reads a file inside the assets folder by its name there ("scenes/demo.json").
nlohmann::json readAssetJson(const std::string& name);

}  // namespace sk
