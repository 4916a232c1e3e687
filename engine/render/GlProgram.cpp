/*
 * Builds one GL program from a vertex and a fragment body and owns its id. Construction puts the
 * header and defines before each body, compiles both stages, then links; a failed step deletes the
 * GL objects made so far and throws. An id of 0 means no program, the state a move leaves behind.
 */
#include "engine/render/GlProgram.h"

#include <stdexcept>
#include <vector>

namespace sk {
namespace {

GLuint compile(GLenum kind, const std::string& source, const std::string& name) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length includes the closing null; when it is 0, one zeroed char still makes
        // log.data() a valid empty string.
        std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw std::runtime_error("shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log.data());
    }
    return s;
}

}  // namespace

std::string GlProgram::header() {
    if (glContext().desktop) return "#version 330 core\nprecision highp float;\nprecision highp sampler2DShadow;\n";
    // GLSL ES fragment shaders have no default precision for float or sampler2DShadow, so
    // declarations using them would not compile without these lines.
    return "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
}

GlProgram::GlProgram(const std::string& name, const char* vertexBody, const char* fragmentBody, const std::string& defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, header() + defines + vertexBody, name);
    GLuint fs = 0;
    try {
        fs = compile(GL_FRAGMENT_SHADER, header() + defines + fragmentBody, name);
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the vertex shader has to be
        // deleted here.
        glDeleteShader(vs);
        throw;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Detached, the shaders really go: an attached shader only marked for deletion keeps its compiled form (the
    // driver's intermediate code, hundreds of kilobytes each) as long as the program lives.
    glDetachShader(id_, vs);
    glDetachShader(id_, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetProgramInfoLog(id_, len, nullptr, log.data());
        glDeleteProgram(id_);
        id_ = 0;
        throw std::runtime_error("shader " + name + " does not link: " + log.data());
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    // Without this test, self-assignment would delete the program and then zero its id.
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = o.id_;
        o.id_ = 0;
    }
    return *this;
}

}  // namespace sk
