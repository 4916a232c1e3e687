#pragma once
// engine/physics (internal): a built collision shape with the data it reads.
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <glm/glm.hpp>

namespace sk {

// The shape is declared last so that it goes first: a triangle surface reads the arrays above it.
struct ColliderShape {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    std::unique_ptr<btCollisionShape> shape;
    float volume = 0.0f;  // m³, shares a body's mass out between its colliders
};

}  // namespace sk
