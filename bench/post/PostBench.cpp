// The full-screen passes on their own, at 1280 x 720 with software GL: the edge filter over a picture like a
// driving frame (sky, grainy road, hard-edged shapes), a plain copy, and the sky read from its cube map, each pass
// waited for.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=4 bench_post
//
// Without a display the benchmarks are left out with a note.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "app/GlWindow.h"
#include "engine/render/GlFunctions.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaders.h"

namespace sk {
namespace {

constexpr int kW = 1280, kH = 720;

// A driving frame's kinds of pixel: a sky gradient over the top third, road with a fine grain below, and a row of
// tilted solid boxes whose sides are the hard edges the filter is for.
std::vector<std::uint8_t> testPicture() {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(kW) * kH * 4);
    unsigned seed = 12345;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float r, g, b;
            float v = static_cast<float>(y) / kH;  // 0 at the bottom row
            if (v > 0.62f) {
                r = 0.55f + 0.2f * v, g = 0.7f + 0.15f * v, b = 0.9f;
            } else {
                seed = seed * 1664525u + 1013904223u;
                float grain = static_cast<float>(seed >> 24) / 255.0f * 0.06f;
                r = g = b = 0.32f + grain;
            }
            for (int k = 0; k < 8; ++k) {
                float cx = 100.0f + k * 150.0f, cy = 300.0f + (k % 3) * 60.0f, a = 0.3f + k * 0.2f;
                float dx = x - cx, dy = y - cy;
                float u = dx * std::cos(a) + dy * std::sin(a), w = -dx * std::sin(a) + dy * std::cos(a);
                if (std::abs(u) < 50.0f && std::abs(w) < 30.0f) r = 0.8f - k * 0.08f, g = 0.2f + k * 0.05f, b = 0.15f;
            }
            std::uint8_t* o = &p[(static_cast<std::size_t>(y) * kW + x) * 4];
            o[0] = static_cast<std::uint8_t>(r * 255), o[1] = static_cast<std::uint8_t>(g * 255), o[2] = static_cast<std::uint8_t>(b * 255), o[3] = 255;
        }
    return p;
}

struct Gl {
    std::unique_ptr<GlWindow> window;
    GLuint vao = 0, scene = 0, out = 0, outFbo = 0;
    static Gl* get() {
        static Gl* gl = [] {
            auto* g = new Gl;
            GlWindow::Options o;
            o.hidden = true;
            o.vsync = false;
            try {
                g->window = std::make_unique<GlWindow>(o);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "bench_post: no GL window (%s); the GL benchmarks are left out\n", e.what());
                return g;
            }
            if (std::string missing = loadGlFunctions(SDL_GL_GetProcAddress); !missing.empty()) {
                std::fprintf(stderr, "bench_post: the context lacks %s; the GL benchmarks are left out\n", missing.c_str());
                g->window.reset();
                return g;
            }
            glGenVertexArrays(1, &g->vao);
            auto pic = testPicture();
            glGenTextures(1, &g->scene);
            glBindTexture(GL_TEXTURE_2D, g->scene);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, pic.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glGenRenderbuffers(1, &g->out);
            glBindRenderbuffer(GL_RENDERBUFFER, g->out);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
            glGenFramebuffers(1, &g->outFbo);
            glBindFramebuffer(GL_FRAMEBUFFER, g->outFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g->out);
            return g;
        }();
        return gl->window ? gl : nullptr;
    }
};

// Times one full-screen triangle into the 1280 x 720 target with the program in use, each draw waited for.
void timeFullScreen(benchmark::State& state, Gl& gl) {
    glBindFramebuffer(GL_FRAMEBUFFER, gl.outFbo);
    glViewport(0, 0, kW, kH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(gl.vao);
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
    }
    glBindVertexArray(0);
}

void runPass(benchmark::State& state, const char* fragment) {
    Gl* gl = Gl::get();
    if (!gl) {
        state.SkipWithError("no GL window");
        return;
    }
    GlProgram p("bench pass", glsl::kEdgeFilterVertex, fragment);
    p.use();
    glUniform1i(p.uniform("uScene"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gl->scene);
    timeFullScreen(state, *gl);
}

// The edge filter as the game draws it.
void BM_EdgeFilter(benchmark::State& state) { runPass(state, glsl::kEdgeFilterFragment); }
BENCHMARK(BM_EdgeFilter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What any full-screen pass costs: one exact read a pixel, written out.
const char* const kCopy = R"(
uniform sampler2D uScene;
layout(location = 0) out vec4 fragColor;
void main() { fragColor = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0); }
)";
void BM_CopyPass(benchmark::State& state) { runPass(state, kCopy); }
BENCHMARK(BM_CopyPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The sky pass over a screen nothing covers: one read of the sky's cube map a pixel, filtered across the faces
// (argument 1) or each face on its own (0, what desktop GL draws).
void BM_SkyCube(benchmark::State& state) {
    Gl* gl = Gl::get();
    if (!gl) {
        state.SkipWithError("no GL window");
        return;
    }
    constexpr int kFace = 512;
    std::vector<std::uint8_t> face(static_cast<std::size_t>(kFace) * kFace * 4);
    for (std::size_t i = 0; i < face.size(); i += 4) face[i] = 120, face[i + 1] = 170, face[i + 2] = static_cast<std::uint8_t>(200 + i % 40), face[i + 3] = 255;
    GLuint cube = 0;
    glGenTextures(1, &cube);
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    for (int i = 0; i < 6; ++i)
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA8, kFace, kFace, 0, GL_RGBA, GL_UNSIGNED_BYTE, face.data());
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum w : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) glTexParameteri(GL_TEXTURE_CUBE_MAP, w, GL_CLAMP_TO_EDGE);
    if (state.range(0)) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    else glDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    GlProgram p("bench sky", glsl::kSkyVertex, glsl::kSkyFragment, "#define CUBE 1\n");
    p.use();
    glm::mat4 viewProj = glm::perspective(glm::radians(60.0f), static_cast<float>(kW) / kH, 0.3f, 1000.0f) *
                         glm::lookAt(glm::vec3(0.0f), glm::vec3(0.5f, 0.15f, 1.0f), glm::vec3(0, 1, 0));
    glm::mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(p.uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(p.uniform("uCameraPos"), 0.0f, 0.0f, 0.0f);
    glUniform1i(p.uniform("uCube"), 0);
    timeFullScreen(state, *gl);
    glDisable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glDeleteTextures(1, &cube);
}
BENCHMARK(BM_SkyCube)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace sk

BENCHMARK_MAIN();
