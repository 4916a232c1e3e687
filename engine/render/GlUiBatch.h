#pragma once
// engine/render: the frame's UI as GPU-ready quads. Textures are resolved when the list is handed over, so a
// texture destroyed later in the frame is never touched while the UI is drawn.
#include <cstdint>
#include <vector>

#include "engine/render/GlFunctions.h"

#include "engine/render/UiDrawList.h"

namespace sk {

class GlTextureCache;
class GlProgram;

class GlUiBatch {
public:
    GlUiBatch();
    GlUiBatch(const GlUiBatch&) = delete;
    GlUiBatch& operator=(const GlUiBatch&) = delete;
    ~GlUiBatch();

    void build(const UiDrawList& list, GlTextureCache& textures);
    // Draws over whatever is bound, in list order, for a screen of width x height pixels.
    void draw(const GlProgram& program, int width, int height);
    void clear();
    bool empty() const { return runs_.empty(); }

private:
    struct Run {
        GLuint texture;
        GLsizei first, count;  // indices
    };
    std::vector<float> vertices_;  // x, y, u, v, r, g, b, a
    std::vector<std::uint32_t> indices_;
    std::vector<Run> runs_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
};

}  // namespace sk
