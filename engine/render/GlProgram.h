#pragma once
// engine/render: a linked GLSL program. Sources are written once for both GLSL 3.30 core and GLSL ES 3.00; only
// the version line differs, chosen for the context in use.
#include <string>

#include "engine/render/GlFunctions.h"

namespace sk {

class GlProgram {
public:
    GlProgram() = default;
    // Compiles and links; throws std::runtime_error with the driver's log when that fails. `defines` ("#define X 1\n"
    // lines) go after the version line of both stages: a variant compiled without the code it does not need, since
    // software GL runs both sides of every branch.
    GlProgram(const std::string& name, const char* vertexBody, const char* fragmentBody, const std::string& defines = "");
    ~GlProgram();
    GlProgram(GlProgram&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    GlProgram& operator=(GlProgram&& o) noexcept;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint id() const { return id_; }
    void use() const { glUseProgram(id_); }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    // "#version 330 core" on desktop GL, "#version 300 es" on GLES, with default precisions.
    static std::string header();

private:
    GLuint id_ = 0;
};

}  // namespace sk
