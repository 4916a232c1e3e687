/*
 * Checks how a GL version string is parsed and how entry points are loaded through a lookup
 * callback, without a real context. The loading tests set two globals, the version to report and
 * the one name to withhold, then pass `pretend` to the loader and look at the name it returns and
 * the pointers it leaves. Those globals outlast a test, so each loading test sets both before its
 * first load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/GlFunctions.h"

namespace sk::test {
namespace {

TEST(GlFunctions, VersionStrings) {
    struct Case {
        const char* text;
        int version;
        bool desktop;
    };
    // The version is major times ten plus minor, so "4.5 (Core Profile)..." gives 45; text with no
    // number gives 0 and counts as desktop.
    const Case cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", 45, true},
        {"3.3.0 NVIDIA 535.54", 33, true},
        {"2.1 Mesa 22.3.6", 21, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", 32, false},
        {"OpenGL ES 3.0 V@415.0", 30, false},
        {"OpenGL ES-CM 1.1", 11, false},
        {"", 0, true},
        {"garbage", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GlContextVersion v = parseGlVersion(c.text);
        EXPECT_EQ(v.version, c.version);
        EXPECT_EQ(v.desktop, c.desktop);
    }
    EXPECT_EQ(parseGlVersion(nullptr).version, 0);
}

// A pretend context: every entry point but `g_without`, reporting `g_version`.
const char* g_version = "";
const char* g_without = "";
// Starts at a value no test clears to, so a match proves `clearDepth` ran.
float g_clearedTo = -1;

void APIENTRY anything() {}
const GLubyte* APIENTRY versionString(GLenum) { return reinterpret_cast<const GLubyte*>(g_version); }
void APIENTRY clearDepth(GLdouble d) { g_clearedTo = static_cast<float>(d); }

void* pretend(const char* name) {
    if (std::strcmp(name, g_without) == 0) return nullptr;
    if (std::strcmp(name, "glGetString") == 0) return reinterpret_cast<void*>(versionString);
    if (std::strcmp(name, "glClearDepth") == 0) return reinterpret_cast<void*>(clearDepth);
    // The shared stub's signature doesn't fit most entry points, so a test that calls one needs a
    // matching function above.
    return reinterpret_cast<void*>(anything);
}

TEST(GlFunctions, LoadingNamesWhatIsMissing) {
    g_version = "OpenGL ES 3.0 test";
    g_without = "";
    EXPECT_EQ(loadGlFunctions(pretend), "");
    EXPECT_FALSE(glContext().desktop);
    EXPECT_EQ(glContext().version, 30);
    EXPECT_NE(glDrawElementsInstanced, nullptr);

    g_without = "glVertexAttribDivisor";
    EXPECT_EQ(loadGlFunctions(pretend), "glVertexAttribDivisor");
    EXPECT_EQ(glVertexAttribDivisor, nullptr);

    // Newer entry points may be missing without refusing the context.
    g_without = "glInvalidateFramebuffer";
    EXPECT_EQ(loadGlFunctions(pretend), "");
    EXPECT_EQ(glInvalidateFramebuffer, nullptr);
}

TEST(GlFunctions, ClearDepthOnAnOlderDesktopContext) {
    g_version = "3.3 (Core Profile) test";
    g_without = "glClearDepthf";
    EXPECT_EQ(loadGlFunctions(pretend), "");
    // The lookup returned null for this name, so a non-null pointer here is a substitute that
    // forwards to `glClearDepth`; 0.25 survives the trip through double exactly.
    ASSERT_NE(glClearDepthf, nullptr);
    glClearDepthf(0.25f);
    EXPECT_EQ(g_clearedTo, 0.25f);
    // OpenGL ES always has it; without it the context is refused.
    g_version = "OpenGL ES 3.0 test";
    EXPECT_EQ(loadGlFunctions(pretend), "glClearDepthf");
}

}  // namespace
}  // namespace sk::test
