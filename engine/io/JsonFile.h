#pragma once
// engine/io: reading scene files, templates and other data files (JSON with comments) into objects and components.
#include <string>

#include <nlohmann/json.hpp>

namespace sk {

// Reads a JSON file (comments allowed). Throws DataError naming the file, and the line and column of a syntax error.
nlohmann::json readJsonFile(const std::string& path, const std::string& displayName);
// Reads a file inside the assets folder by its name there ("scenes/demo.json").
nlohmann::json readAssetJson(const std::string& name);

}  // namespace sk
