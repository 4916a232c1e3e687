#pragma once
// engine/render: meshes on the GPU — uploaded on first use and again whenever a mesh's version changes (a dent),
// freed once the mesh is gone.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/GlFunctions.h"

namespace sk {

class Mesh;

class GlMeshCache {
public:
    struct Entry {
        std::weak_ptr<char> token;  // the mesh's life: a new mesh at a freed address is not mistaken for it
        std::uint64_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    GlMeshCache() = default;
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;
    ~GlMeshCache();

    // The mesh ready to draw; nullptr for a mesh that cannot be drawn (no triangles, an index out of range).
    const Entry* get(const Mesh& mesh);
    // Frees the buffers of meshes that no longer exist.
    void sweep();
    std::size_t size() const { return entries_.size(); }

private:
    static void release(Entry& e);
    std::unordered_map<const Mesh*, Entry> entries_;
};

}  // namespace sk
