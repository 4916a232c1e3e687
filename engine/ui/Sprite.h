#pragma once
// engine/ui: sprites — a region of a texture, shared by name. assets/sprites/<name>.json gives either a region of a
// named texture or a shape drawn at load:
//   {"texture": "hud_atlas", "rect": [x, y, width, height]}      pixels, from the texture's top-left corner
//   {"shape": "roundedRect", "size": [128, 64], "radius": 16, "border": 0, "color": [1, 1, 1, 1]}
//   {"shape": "circle", "size": [64, 64], "border": 6}               border > 0 draws a ring of that width
// Either kind may add
//   "slice": 16 or [left, top, right, bottom]   texels kept unstretched at each edge: an image draws the sprite as
//                                               nine quads, corners at their size, edges stretched one way only
//   "pixelsPerUnit": 2                          texels per canvas unit of the slices (drawn finer for big screens)
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Object.h"
#include "engine/ui/Rect.h"

namespace sk {

class Texture;

class Sprite : public Asset {
public:
    std::shared_ptr<Texture> texture;
    Rect region;  // pixels, x and y from the texture's top-left corner
    glm::vec4 slice{0.0f};       // texels from the region's left, top, right and bottom edges; all 0: one quad
    float pixelsPerUnit = 1.0f;  // texels per canvas unit, for the slices' size on screen

    bool sliced() const { return slice.x > 0.0f || slice.y > 0.0f || slice.z > 0.0f || slice.w > 0.0f; }

    // Texture coordinates of the region (v = 0 at the top row).
    glm::vec2 uvMin() const;
    glm::vec2 uvMax() const;

    // A sprite covering all of a texture.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture);
    // Loads assets/sprites/<name>.json; throws DataError for a bad file.
    static std::shared_ptr<Sprite> load(const std::string& name);
};

}  // namespace sk
