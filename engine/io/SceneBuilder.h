#pragma once
// engine/io: builds object trees from their JSON description into a scene, in two passes: first every object and
// component, then every field (so references may point at objects described later in the file).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"

namespace sk {

// Objects may nest this deep in a scene, templates included: far above any real scene, and low enough that every
// walk over the tree (creation, destruction, paths) stays well inside the stack.
inline constexpr int kMaxObjectDepth = 256;

class SceneBuilder {
public:
    // Builds into `target` (not yet live). Object paths in data resolve from the root of `pathScene` (usually the
    // same scene; the active scene when copying a template at run time).
    SceneBuilder(Scene& target, Scene* pathScene = nullptr);

    // Pass one: the object described by `j` (a plain object or a template placement) under parent.
    // `base` is the object that relative references start from (a template's root), or null for the scene root.
    Object* build(const nlohmann::json& j, Object* parent, const std::string& file, const std::string& pointer, Object* base);
    // Pass one for a template's own description: references in it are relative to its root.
    Object* buildRoot(const nlohmann::json& j, Object* parent, const std::string& file, const std::string& fallbackName);
    // Pass two: every field recorded by build(). Throws DataError with the file and the JSON pointer.
    void applyFields();
    // For checking a template on its own: references to objects outside it resolve to null instead of failing.
    void setLenientOutside(bool lenient) { lenientOutside_ = lenient; }

private:
    struct PendingFields {
        Ref<Component> component;
        const nlohmann::json* fields;
        std::string file, pointer;
        Ref<Object> base;
        bool hasBase = false;
    };
    Object* buildPlain(const nlohmann::json& j, Object* parent, const std::string& file, const std::string& pointer, Object* base,
                       Object* existing);
    Object* buildTemplate(const nlohmann::json& j, Object* parent, const std::string& file, const std::string& pointer, Object* base);
    void addComponents(Object* o, const nlohmann::json& list, const std::string& file, const std::string& pointer, Object* base);
    void applyTransform(Object* o, const nlohmann::json& j, const std::string& file, const std::string& pointer);

    Scene& target_;
    Scene* pathScene_;
    std::vector<PendingFields> pending_;
    int depth_ = 0;
    bool lenientOutside_ = false;
};

// Builds a whole scene file ({"objects": [...]}) into a new scene.
std::unique_ptr<Scene> buildScene(const nlohmann::json& doc, const std::string& file, const std::string& name, int buildIndex);

}  // namespace sk
