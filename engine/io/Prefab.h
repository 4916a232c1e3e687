#pragma once
// engine/io: templates — object trees described in a file under assets/templates/, placed in scenes and copied at
// run time.
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"

namespace sk {

class Object;

class Prefab : public Asset {
public:
    nlohmann::json data;  // the root object's description
    std::string file;     // for messages: "assets/templates/coin.json"

    // Loads assets/templates/<name>.json.
    static std::shared_ptr<Prefab> load(const std::string& name);
};

// Copies a template into the active scene at a world position and rotation (under parent, if given) and brings it
// to life. A bad template logs one error and returns nullptr.
Object* instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Object* parent = nullptr);
Object* instantiate(const Prefab& prefab, Object* parent = nullptr);
// The same for a description given in code or text (tools and tests); `file` names it in messages.
Object* instantiate(const nlohmann::json& description, const std::string& file, Object* parent = nullptr);
// Copies a live object: every described field of its components is copied, references into the copied subtree
// point into the copy, other references stay as they were.
Object* cloneObject(Object& original, glm::vec3 position, glm::quat rotation, Object* parent = nullptr);
// Describes a live object tree in the template format (used by cloning and by tools).
nlohmann::json describeObject(const Object& root);

}  // namespace sk
