#pragma once
// engine/render: shared materials — a colour, named keywords (such as "_EMISSION") and an optional texture. One
// material may be used by many renderers; a change is seen by all of them, across scene loads.
//
// assets/materials/<name>.json:
//   {"color": [r, g, b, a], "emission": [r, g, b], "keywords": ["_EMISSION"],
//    "shader": "lit" | "unlit" | "transparent" | "particle" | "additive", "texture": "name", "textureScale": 2.5,
//    "smoothness": 0.5, "metallic": 0}
// Every key is optional; "texture" names assets/textures/<name>.png, or "proc:<name>" a texture the game paints
// itself (ProceduralTextures.h). "textureScale" lays the texture by the surface's own size instead of the mesh's
// texture coordinates: one repeat per that many metres, projected along the face's main axis, so a big plane is
// tiled rather than stretched and a moving object carries its texture with it.
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/math/Color.h"

namespace sk {

class Texture;

class Material : public Asset {
public:
    Color color;                           // base colour, multiplied with the texture
    Color emissionColor{0, 0, 0, 1};       // added when the "_EMISSION" keyword is on
    std::shared_ptr<Texture> texture;      // optional
    std::string shader = "lit";            // "lit", "unlit", "transparent", "particle", "additive" (particles that add light), "ui"
    float smoothness = 0.5f;               // 0..1, size of the highlight
    float metallic = 0.0f;                 // 0..1
    float textureScale = 0.0f;             // metres per repeat of the texture laid by size; 0: the mesh's coordinates

    void enableKeyword(const std::string& k) { keywords_.insert(k); ++version_; }
    void disableKeyword(const std::string& k) { keywords_.erase(k); ++version_; }
    bool isKeywordEnabled(const std::string& k) const { return keywords_.count(k) != 0; }
    const std::set<std::string>& keywords() const { return keywords_; }
    void setColor(Color c) { color = c; ++version_; }
    // Bumped by every change made through the setters, so a backend can cache per material.
    std::uint64_t version() const { return version_; }

    // Reads assets/materials/<name>.json; throws DataError naming the file and the bad key.
    static std::shared_ptr<Material> load(const std::string& name);
    // Builds a material from a description in the format above (file is for messages).
    static std::shared_ptr<Material> fromJson(const nlohmann::json& j, const std::string& file);

private:
    std::set<std::string> keywords_;
    std::uint64_t version_ = 0;
};

}  // namespace sk
