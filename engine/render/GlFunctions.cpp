/*
 * Defines the GL function pointers named in the header's two lists and fills them in one pass.
 * loadGlFunctions looks up each name, then reads the version string through the glGetString it has
 * just loaded, and keeps the result for glContext. Until that pass has run, the pointers are null.
 */
#include "engine/render/GlFunctions.h"

#include <cstdio>
#include <cstring>

namespace sk {

#define SK_GL_DEFINE(type, name) type name = nullptr;
SK_GL_CORE(SK_GL_DEFINE)
SK_GL_LATER(SK_GL_DEFINE)
#undef SK_GL_DEFINE

namespace {

GlContextVersion g_context;
PFNGLCLEARDEPTHPROC g_clearDepth = nullptr;

// Gives the double version the signature of glClearDepthf, so callers need not know which one is
// behind the pointer.
void APIENTRY clearDepthThroughDouble(GLfloat depth) { g_clearDepth(depth); }

}  // namespace

GlContextVersion parseGlVersion(const char* s) {
    GlContextVersion v;
    if (!s) return v;
    const char* es = "OpenGL ES";
    if (std::strncmp(s, es, std::strlen(es)) == 0) {
        v.desktop = false;
        s += std::strlen(es);
        // "OpenGL ES 3.0", also "OpenGL ES-CM 1.1" from old drivers.
        while (*s && (*s < '0' || *s > '9')) ++s;
    }
    int major = 0, minor = 0;
    // "3.3" gives 33. A minor of 10 or more leaves 0, since "3.10" would otherwise come out as 40,
    // the same as "4.0".
    if (std::sscanf(s, "%d.%d", &major, &minor) == 2 && major > 0 && minor >= 0 && minor < 10) v.version = major * 10 + minor;
    return v;
}

std::string loadGlFunctions(GlProcLoader load) {
    std::string missing;
    auto get = [&](const char* name, bool core) {
        void* p = load(name);
        // A missing core name does not end the loading, so the caller gets the full list at once.
        if (!p && core) missing += (missing.empty() ? "" : ", ") + std::string(name);
        return p;
    };
#define SK_GL_LOAD_CORE(type, name) name = reinterpret_cast<type>(get(#name, true));
#define SK_GL_LOAD_LATER(type, name) name = reinterpret_cast<type>(get(#name, false));
    SK_GL_CORE(SK_GL_LOAD_CORE)
    SK_GL_LATER(SK_GL_LOAD_LATER)
#undef SK_GL_LOAD_CORE
#undef SK_GL_LOAD_LATER
    g_context = glGetString ? parseGlVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION))) : GlContextVersion{};
    // Desktop GL has glClearDepthf only from 4.1 (or ARB_ES2_compatibility); before that the double one serves.
    if (g_context.desktop && !glClearDepthf) {
        g_clearDepth = reinterpret_cast<PFNGLCLEARDEPTHPROC>(load("glClearDepth"));
        if (g_clearDepth) glClearDepthf = clearDepthThroughDouble;
    }
    if (!glClearDepthf) missing += (missing.empty() ? "" : ", ") + std::string("glClearDepthf");
    return missing;
}

const GlContextVersion& glContext() { return g_context; }

}  // namespace sk
