#pragma once
// engine/render: one frame as the renderer hands it to a backend — the view, the light and the scene's look, and
// what to draw, already culled to the view and sorted.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Color.h"
#include "engine/render/Camera.h"

namespace sk {

class Mesh;
class Material;
class RenderQuality;

struct MeshDraw {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    glm::mat4 model{1.0f};
    float distance = 0.0f;  // from the camera, metres (transparent draws are sorted far to near)
    bool castShadows = true, receiveShadows = true;
};

// Geometry built on the CPU this frame (trail ribbons, particle quads): triangles in world space.
struct DynamicDraw {
    const Material* material = nullptr;  // nullptr: the default for its kind
    bool particles = false;              // soft round sprites rather than flat ribbons
    bool additive = false;               // blended by adding light
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;
};

struct RenderFrame {
    int width = 1280, height = 720;  // viewport, pixels
    bool hasCamera = false;
    glm::mat4 view{1.0f}, projection{1.0f};
    glm::vec3 cameraPosition{0.0f}, cameraForward{0.0f, 0.0f, 1.0f};
    float nearClip = 0.3f, farClip = 1000.0f;
    CameraClear clear = CameraClear::Sky;
    Color background;

    glm::vec3 sunDirection{0.0f, -1.0f, 0.0f};  // the way the light travels
    Color sunColor;                              // colour times intensity
    bool sunShadows = true;
    Color ambient, fogColor, skyColor;
    bool fog = true;
    float fogDensity = 0.0f;
    float cloudCover = 0.0f, hillHeight = 0.0f;  // the sky's clouds (0..1) and far hills (sine of the crest's elevation)

    const RenderQuality* quality = nullptr;
    float renderScale = 1.0f;  // of the 3D view: the quality's, or lower while the renderer holds the frame rate
    std::vector<MeshDraw> opaque;       // near to far, by groups of one mesh and material (see FrameBuilder::sortOpaque)
    std::vector<MeshDraw> transparent;  // far to near
    std::vector<MeshDraw> shadowCasters;  // every caster near the camera, visible or not
    std::vector<DynamicDraw> dynamic;

    void clearDraws() {
        opaque.clear();
        transparent.clear();
        shadowCasters.clear();
        dynamic.clear();
    }
};

}  // namespace sk
