#pragma once
// engine/render: builds a RenderFrame from the enabled cameras, lights, renderers, trails and particle systems.
#include "engine/render/RenderFrame.h"

namespace sk {

struct RenderStats;

class FrameBuilder {
public:
    // Fills `frame` for a viewport of width x height pixels, reusing its storage.
    static void build(RenderFrame& frame, int width, int height, RenderStats& stats);

    // Orders opaque draws near to far, keeping draws of one mesh and material next to each other.
    static void sortOpaque(std::vector<MeshDraw>& draws);

    // The six planes (ax + by + cz + d >= 0 inside) of a view-projection matrix.
    struct Frustum {
        glm::vec4 planes[6];
        bool intersectsBox(glm::vec3 centre, glm::vec3 extents) const;
    };
    static Frustum frustumOf(const glm::mat4& viewProjection);
    // The world-space box around a local box under a transform.
    static void worldBox(const glm::mat4& model, glm::vec3 localCentre, glm::vec3 localExtents, glm::vec3& centre, glm::vec3& extents);
};

}  // namespace sk
