#pragma once
// Writes scene JSON the way the hand-made scenes read: short values on one line, longer ones opened up.
#include <string>

#include <nlohmann/json.hpp>

namespace citygen {

std::string writeScene(const nlohmann::ordered_json& scene, const std::string& header);

}  // namespace citygen
