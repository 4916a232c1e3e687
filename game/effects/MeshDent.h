#pragma once
// game/effects: the dent of one impact, applied to the vertices of one mesh in a single pass.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Mesh.h"
#include "game/effects/DentIndex.h"

namespace sk {

// Vertices near the impact point are pushed by force x falloff x maxMoveDelta, the falloff linear in the squared
// distance (1 at the point, 0 at the edge of the range). A vertex's world position is taken as
// meshPosition + meshRotation * (vertex * carScale): bodies are scaled on the car's object, not on the panels.
struct MeshDent {
    glm::vec3 origin{0.0f};             // world point of the impact
    float force = 0.0f;                 // 0..1
    float maxMoveDelta = 1.0f;          // world units a vertex at the impact point moves at full force
    float sqrRange = 0.25f;             // squared radius of the dent, world units²
    float dirBlend = 0.0f;              // push direction: 0 straight away from the impact, 1 toward the car's axis
    glm::vec3 carPosition{0.0f};        // world
    glm::quat carRotation{1, 0, 0, 0};  // world
    glm::vec3 carScale{1.0f};           // the car object's local scale

    // Dents mesh-local vertices of a mesh placed at meshPosition / meshRotation (world). Returns how many moved.
    // When `bounds` is given it receives the bounds of the dented vertices, gathered in the same pass.
    std::size_t apply(std::vector<glm::vec3>& vertices, glm::vec3 meshPosition, glm::quat meshRotation,
                      Bounds* bounds = nullptr) const;
    // The same dent through the mesh's index (prepared for these vertices): only the blocks within reach are
    // visited, and `bounds`, when something moved, is folded from the blocks' boxes. The index's boxes follow.
    std::size_t apply(std::vector<glm::vec3>& vertices, glm::vec3 meshPosition, glm::quat meshRotation,
                      DentIndex& index, Bounds* bounds = nullptr) const;
};

}  // namespace sk
