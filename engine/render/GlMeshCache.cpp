/*
 * Keeps a vertex array, a vertex buffer and an index buffer for each mesh address it has uploaded.
 * get uploads on first use or after a change and returns an entry ready to draw, or null when
 * there is nothing to draw. sweep frees the entries whose mesh token has expired. Creating and
 * releasing entries makes GL calls, so the context must be current.
 */
#include "engine/render/GlMeshCache.h"

#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace sk {
namespace {

// Compares the control blocks, which still works once a token has expired.
bool sameOwner(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) { return !a.owner_before(b) && !b.owner_before(a); }

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [m, e] : entries_) release(e);
}

void GlMeshCache::release(Entry& e) {
    if (e.vao) glDeleteVertexArrays(1, &e.vao);
    if (e.vbo) glDeleteBuffers(1, &e.vbo);
    if (e.ibo) glDeleteBuffers(1, &e.ibo);
    e.vao = e.vbo = e.ibo = 0;
}

const GlMeshCache::Entry* GlMeshCache::get(const Mesh& mesh) {
    auto token = mesh.token();
    auto [it, fresh] = entries_.try_emplace(&mesh);
    Entry& e = it->second;
    // The address alone is not enough: a new mesh may sit where a dead one was, with an equal
    // version. A refused mesh stays at indexCount 0, so its error is not logged again until it
    // changes.
    if (!fresh && sameOwner(e.token, token) && e.version == mesh.version()) return e.indexCount > 0 ? &e : nullptr;
    e.token = token;
    e.version = mesh.version();
    e.indexCount = 0;

    const std::size_t n = mesh.vertices.size();
    for (std::uint32_t i : mesh.indices)
        if (i >= n) {
            Log::error("Mesh \"{}\" has a triangle index {} beyond its {} vertices; it is not drawn", mesh.name, i, n);
            return nullptr;
        }
    if (n == 0 || mesh.indices.size() < 3) return nullptr;

    // Eight floats a vertex: position at 0, normal at 3, uv at 6, so the stride is 32 bytes and
    // the offsets are 0, 12 and 24.
    std::vector<float> data(n * 8);
    for (std::size_t i = 0; i < n; ++i) {
        float* d = &data[i * 8];
        const glm::vec3& p = mesh.vertices[i];
        glm::vec3 nr = i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0, 1, 0);
        glm::vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : glm::vec2(0.0f);
        d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nr.x, d[4] = nr.y, d[5] = nr.z, d[6] = uv.x, d[7] = uv.y;
    }
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    } else {
        // The vertex array brings back its index buffer, but the GL_ARRAY_BUFFER binding is not
        // part of it and must be set again.
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    }
    // Edited meshes are re-sent whole; dynamic ones hint the driver.
    GLenum usage = e.version > 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), usage);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(), usage);
    // Unbound so that a later index buffer binding cannot alter this vertex array.
    glBindVertexArray(0);
    e.indexCount = static_cast<GLsizei>(mesh.indices.size());
    return &e;
}

void GlMeshCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.token.expired()) {
            release(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sk
