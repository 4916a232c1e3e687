/*
 * Turns a UI draw list into vertices, indices and runs on the CPU, then uploads and draws them.
 * Building resolves each visible quad's texture to a GL name and merges neighbours that share one;
 * drawing needs only those stored names, so it can come later and be repeated. Each build replaces
 * the last. Construction, destruction, building and drawing all need a current GL context.
 */
#include "engine/render/GlUiBatch.h"

#include <cmath>

#include "engine/render/GlProgram.h"
#include "engine/render/GlTextureCache.h"

namespace sk {

GlUiBatch::GlUiBatch() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array remembers this index buffer binding, so draw() gets it back with the array.
    // The GL_ARRAY_BUFFER binding is not remembered and has to be made again before an upload.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
}

GlUiBatch::~GlUiBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
}

void GlUiBatch::clear() {
    vertices_.clear();
    indices_.clear();
    runs_.clear();
}

void GlUiBatch::build(const UiDrawList& list, GlTextureCache& textures) {
    clear();
    for (const UiQuad& q : list.quads) {
        // Fully transparent quads (hidden panels, invisible hit areas, faded-out covers) change no pixel, but software
        // GL would still blend every pixel under them.
        if (!(q.color.a > 0.0f)) continue;
        GLuint tex = textures.get(q.texture);
        // Corners bottom-left, bottom-right, top-right, top-left; v = 0 is the texture's top row.
        glm::vec2 corners[4] = {{q.min.x, q.min.y}, {q.max.x, q.min.y}, {q.max.x, q.max.y}, {q.min.x, q.max.y}};
        glm::vec2 uvs[4] = {{q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMin.y}};
        // Turns the corners counterclockwise about the pivot, with y up: at 90 degrees an offset
        // of (1, 0) becomes (0, 1).
        if (q.rotationDegrees != 0.0f) {
            float a = q.rotationDegrees * 0.017453292f, c = std::cos(a), s = std::sin(a);
            for (auto& p : corners) {
                glm::vec2 d = p - q.pivot;
                p = q.pivot + glm::vec2(d.x * c - d.y * s, d.x * s + d.y * c);
            }
        }
        // Eight floats make a vertex, so the second quad starts at 32 / 8 = 4 and its triangles
        // are 4 5 6 and 4 6 7.
        auto base = static_cast<std::uint32_t>(vertices_.size() / 8);
        for (int i = 0; i < 4; ++i)
            vertices_.insert(vertices_.end(), {corners[i].x, corners[i].y, uvs[i].x, uvs[i].y, q.color.r, q.color.g, q.color.b, q.color.a});
        // Only neighbours share a run, since blending depends on list order: textures A, A, B, A
        // give three runs, of 12, 6 and 6 indices.
        if (runs_.empty() || runs_.back().texture != tex) runs_.push_back({tex, static_cast<GLsizei>(indices_.size()), 0});
        indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        runs_.back().count += 6;
    }
}

void GlUiBatch::draw(const GlProgram& program, int width, int height) {
    if (runs_.empty()) return;
    program.use();
    glUniform2f(program.uniform("uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(program.uniform("uTex"), 0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        // GL wants a byte offset into the index buffer: a run whose first index is 12 starts at
        // byte 48.
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.first) * sizeof(std::uint32_t)));
    }
    glBindVertexArray(0);
}

}  // namespace sk
