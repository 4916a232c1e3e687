#pragma once
// engine/render: meshes — editable vertices, normals, texture coordinates and triangles with their bounds. A GPU
// backend uploads a mesh again when `version()` changes.
#include <cstdint>
#include <functional>
#include <memory>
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
    const Bounds& bounds() const {
        ensureBuilt();
        return bounds_;
    }
    // For code that already knows the bounds (it just passed over every vertex).
    void setBounds(const Bounds& b) {
        bounds_ = b;
        ++version_;
    }
    // Call after editing vertices, normals, uvs or indices directly.
    void markChanged() { ++version_; }
    std::uint64_t version() const {
        ensureBuilt();
        return version_;
    }
    // A mesh asset may leave its geometry to the first reader: a scene that names ten cars and shows one never
    // builds the other nine. Readers that go through bounds(), version(), copy() or a MeshFilter get it built;
    // code reading the vectors of such a mesh straight from the asset calls ensureBuilt() first.
    void buildLater(std::function<std::shared_ptr<Mesh>()> build) { builder_ = std::move(build); }
    void ensureBuilt() const {
        if (builder_) build();
    }
    // A copy that can be edited without touching this one (the name gets " (Instance)").
    std::shared_ptr<Mesh> copy() const;

private:
    // Inline: code that reads meshes without linking the renderer (the physics) builds them too.
    void build() const {
        auto make = std::move(builder_);
        builder_ = nullptr;
        std::shared_ptr<Mesh> made = make();
        if (!made) return;
        // The same mesh, only later: it keeps its name and version, so an upload of it still counts as its first.
        auto& self = const_cast<Mesh&>(*this);
        self.vertices = std::move(made->vertices);
        self.normals = std::move(made->normals);
        self.uvs = std::move(made->uvs);
        self.indices = std::move(made->indices);
        self.bounds_ = made->bounds_;
    }

    Bounds bounds_;
    std::uint64_t version_ = 1;
    mutable std::function<std::shared_ptr<Mesh>()> builder_;
};

}  // namespace sk
