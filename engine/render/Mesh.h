#pragma once
// engine/render: meshes — editable vertices, normals, texture coordinates and triangles with their bounds. A GPU
// backend uploads a mesh again when `version()` changes.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"

namespace sk {

struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
};

class Mesh : public Asset {
public:
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    void recalculateNormals();
    void recalculateBounds();
    const Bounds& bounds() const { return bounds_; }
    // For code that already knows the bounds (it just passed over every vertex).
    void setBounds(const Bounds& b) {
        bounds_ = b;
        ++version_;
    }
    // Call after editing vertices, normals, uvs or indices directly.
    void markChanged() { ++version_; }
    std::uint64_t version() const { return version_; }
    // A copy that can be edited without touching this one (the name gets " (Instance)").
    std::shared_ptr<Mesh> copy() const;

private:
    Bounds bounds_;
    std::uint64_t version_ = 1;
};

}  // namespace sk
