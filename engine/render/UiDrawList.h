#pragma once
// engine/render: what the UI hands the renderer each frame — textured, coloured quads in screen pixels, drawn in
// order (later ones on top) over the 3D view.
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Color.h"

namespace sk {

class Texture;

struct UiQuad {
    glm::vec2 min{0.0f}, max{0.0f};          // screen pixels, origin at the bottom left
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};      // texture coordinates (v = 0 at the top row of the texture)
    Color color;
    const Texture* texture = nullptr;        // nullptr: a plain colour
    // Optional rotation and scale about `pivot` (screen pixels), for tweened and rotated UI.
    float rotationDegrees = 0.0f;
    glm::vec2 pivot{0.0f};
};

struct UiDrawList {
    std::vector<UiQuad> quads;
    void clear() { quads.clear(); }
};

}  // namespace sk
