/*
 * Reads the scene list once, then turns scene names into scenes in two steps: parse loads a
 * scene's JSON document and build makes the scene from it. The constructor checks the whole list,
 * so a malformed entry is reported before a scene is asked for. The file also registers the loader
 * for prefab templates.
 */
#include "engine/io/FileSceneSource.h"

#include <filesystem>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneBuilder.h"

namespace sk {

using nlohmann::json;

FileSceneSource::FileSceneSource(const std::string& listName) {
    std::string file = "assets/" + listName;
    json doc = readAssetJson(listName);
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw DataError(file, "/scenes", "a list of scenes: [{\"name\": ..., \"file\": ...}]");
    const json& list = doc["scenes"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string p = "/scenes/" + std::to_string(i);
        const json& s = list[i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") || !s["file"].is_string())
            throw DataError(file, p, "{\"name\": \"Scene Name\", \"file\": \"scenes/file.json\"}");
        std::string name = s["name"].get<std::string>();
        for (auto& [n, f] : scenes_)
            if (n == name) throw DataError(file, p + "/name", "a scene name that is not listed twice");
        try {
            // Called only for its check: a bad path fails here and is reported at its place in the
            // list.
            Assets::pathOf(s["file"].get<std::string>());
        } catch (const DataError& e) {
            throw DataError(file, p + "/file", e.expected());
        }
        scenes_.emplace_back(name, s["file"].get<std::string>());
    }
}

std::vector<std::string> FileSceneSource::sceneList() const {
    std::vector<std::string> out;
    for (auto& [n, f] : scenes_) out.push_back(n);
    return out;
}

std::string FileSceneSource::fileOf(const std::string& name) const {
    for (auto& [n, f] : scenes_)
        if (n == name) return f;
    // An unknown name throws, so parse and build never go on with an empty file name.
    throw DataError("", "a scene in the scene list, not \"" + name + "\"");
}

// The type is hidden behind void, but build casts it back, so it must stay a const json.
std::shared_ptr<const void> FileSceneSource::parse(const std::string& name) const {
    return std::make_shared<const json>(readAssetJson(fileOf(name)));
}

std::unique_ptr<Scene> FileSceneSource::build(const std::string& name, int buildIndex, std::shared_ptr<const void> parsed) const {
    // The last scene's document goes before this one is built, and this one stays until the next build: freeing the
    // garage's right away (some 35,000 small blocks, and the heap tidying they set off) cost a sixth of the start,
    // and nothing wants that memory back sooner.
    kept_.reset();
    auto doc = std::static_pointer_cast<const json>(parsed);
    auto scene = buildScene(*doc, "assets/" + fileOf(name), name, buildIndex);
    // Reached only when the build succeeds; after a throw nothing is kept.
    kept_ = std::move(parsed);
    return scene;
}

void registerIoAssets() {
    Assets::addLoader<Prefab>("template", [](const std::string& name) -> std::shared_ptr<Prefab> {
        std::string path;
        try {
            path = Assets::pathOf("templates/" + name + ".json");
        } catch (const DataError&) {
            // A name that gives no valid path counts as a missing template, like an absent file
            // below.
            return nullptr;
        }
        if (!std::filesystem::exists(path)) return nullptr;
        return Prefab::load(name);
    });
}

}  // namespace sk
