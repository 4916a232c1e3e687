#pragma once
// engine/io: the scene list (build order) of assets/scenes/scenes.json and the scene files it names.
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace sk {

// assets/scenes/scenes.json: {"scenes": [{"name": "Proving Ground", "file": "scenes/proving_ground.json"}, ...]}
class FileSceneSource : public SceneSource {
public:
    // Reads the list; throws DataError for a bad list file.
    explicit FileSceneSource(const std::string& listName = "scenes/scenes.json");
    std::vector<std::string> sceneList() const override;
    std::shared_ptr<const void> parse(const std::string& name) const override;
    std::unique_ptr<Scene> build(const std::string& name, int buildIndex, std::shared_ptr<const void> parsed) const override;
    std::string fileOf(const std::string& name) const;

private:
    std::vector<std::pair<std::string, std::string>> scenes_;
    // The document of the scene built last (build() runs on the main thread only).
    mutable std::shared_ptr<const void> kept_;
};

// Registers the template loader with the asset registry (once per run).
void registerIoAssets();

}  // namespace sk
