#include "engine/io/JsonFile.h"

#include <fstream>
#include <sstream>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"

namespace sk {

nlohmann::json readJsonFile(const std::string& path, const std::string& displayName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(displayName, "", "the file cannot be opened");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    try {
        return nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a person can find.
        std::size_t line = 1, col = 1;
        for (std::size_t i = 0; i < text.size() && i + 1 < e.byte; ++i) {
            if (text[i] == '\n') { ++line; col = 1; }
            else ++col;
        }
        throw DataError(displayName, "", "invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(col));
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
