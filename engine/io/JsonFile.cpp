#include "engine/io/JsonFile.h"

#include <cstdio>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"

namespace sk {

namespace {

// Line and column of a byte offset.
std::pair<std::size_t, std::size_t> place(std::string_view text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < text.size() && i < offset; ++i) {
        if (text[i] == '\n') { ++line; col = 1; }
        else ++col;
    }
    return {line, col};
}

// The offset of the first bracket that opens level maxDepth + 1, or npos. Skips strings and, when allowed, comments,
// so brackets inside them do not count. Syntax errors are left to the parser.
std::size_t tooDeepAt(std::string_view text, int maxDepth, bool comments) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

nlohmann::json parseJsonText(std::string_view text, int maxDepth, bool comments) {
    // The parser itself does not recurse, but copying, printing and decoding a document do.
    std::size_t deep = tooDeepAt(text, maxDepth, comments);
    if (deep != std::string_view::npos) {
        auto [line, col] = place(text, deep);
        throw JsonTextError(line, col, "lists and objects nested more than " + std::to_string(maxDepth) + " deep");
    }
    try {
        return nlohmann::json::parse(text, nullptr, true, comments);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is one past the character that failed.
        auto [line, col] = place(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string why = e.what();
        auto colon = why.find("syntax error");
        throw JsonTextError(line, col, colon == std::string::npos ? why : why.substr(colon));
    } catch (const nlohmann::json::out_of_range& e) {
        // A number past the range of a double ("number overflow parsing '1e400'"): find the number to say where.
        std::string why = e.what();
        std::size_t at = 0;
        auto open = why.find('\''), close = why.rfind('\'');
        if (open != std::string::npos && close > open) {
            std::size_t found = text.find(why.substr(open + 1, close - open - 1));
            if (found != std::string_view::npos) at = found;
        }
        auto [line, col] = place(text, at);
        throw JsonTextError(line, col, "a number past the range of a double");
    }
}

nlohmann::json readJsonFile(const std::string& path, const std::string& displayName) {
    // One read of the whole file: the garage's scene is big enough that stream copies show at start.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw DataError(displayName, "", "the file cannot be opened");
    std::string text;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw DataError(displayName, "", "the file cannot be read");
    try {
        return parseJsonText(text, kMaxJsonDepth, /*comments=*/true);
    } catch (const JsonTextError& e) {
        throw DataError(displayName, "",
                        "invalid JSON at line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.what());
    }
}

nlohmann::json readAssetJson(const std::string& name) {
    std::string path;
    try {
        path = Assets::pathOf(name);
    } catch (const DataError& e) {
        throw DataError(name, "", e.expected());
    }
    return readJsonFile(path, "assets/" + name);
}

}  // namespace sk
