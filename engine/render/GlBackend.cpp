#include "engine/render/GlBackend.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "engine/render/GlFunctions.h"
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/GlMeshCache.h"
#include "engine/render/GlProgram.h"
#include "engine/render/GlShaders.h"
#include "engine/render/GlTargets.h"
#include "engine/render/GlTextureCache.h"
#include "engine/render/GlUiBatch.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/Texture.h"

namespace sk {
namespace {

// Uniform locations of a mesh program variant, looked up once (-1 for those a variant has not got).
struct LitUniforms {
    GLint viewProj, lightNear, lightFar, color, emission, smoothness, specPower, specScale, metallic, lit, tex, texScale,
        shadowMap, shadowTexel, shadowBias, farLeft, sunDir, sunColor, ambient, skyColor, cameraPos, fogColor, fogDensity;
    explicit LitUniforms(const GlProgram& p)
        : viewProj(p.uniform("uViewProj")), lightNear(p.uniform("uLightNear")), lightFar(p.uniform("uLightFar")),
          color(p.uniform("uColor")), emission(p.uniform("uEmission")),
          smoothness(p.uniform("uSmoothness")), specPower(p.uniform("uSpecPower")), specScale(p.uniform("uSpecScale")),
          metallic(p.uniform("uMetallic")), lit(p.uniform("uLit")),
          tex(p.uniform("uTex")), texScale(p.uniform("uTexScale")), shadowMap(p.uniform("uShadowMap")),
          shadowTexel(p.uniform("uShadowTexel")), shadowBias(p.uniform("uShadowBias")), farLeft(p.uniform("uFarLeft")),
          sunDir(p.uniform("uSunDir")),
          sunColor(p.uniform("uSunColor")), ambient(p.uniform("uAmbient")), skyColor(p.uniform("uSkyColor")),
          cameraPos(p.uniform("uCameraPos")), fogColor(p.uniform("uFogColor")), fogDensity(p.uniform("uFogDensity")) {}
};

// One variant of the mesh program: shadow reads (0, 1, 2, 4, 9) and textured or not.
struct LitVariant {
    GlProgram program;
    LitUniforms u;
    unsigned frame = 0;  // the frame whose shared uniforms it holds
    LitVariant(int taps, bool textured)
        : program("lit", glsl::kLitVertex, glsl::kLitFragment,
                  "#define SHADOW_TAPS " + std::to_string(taps) + "\n" + (textured ? "#define TEXTURED 1\n" : "")),
          u(program) {}
};

int tapsIndex(int taps) { return taps >= 9 ? 4 : taps >= 4 ? 3 : taps >= 2 ? 2 : taps >= 1 ? 1 : 0; }
constexpr int kTaps[] = {0, 1, 2, 4, 9};

// One cascade of the shadow map: the light's box and the size of one texel in it.
struct Cascade {
    glm::mat4 viewProj{1.0f};
    float texelDepth = 0.0f;  // a texel's width as a share of the box's depth (what the bias is measured in)
};

// Texels kept clear round the far cascade's edge: what lies outside it reads them and is lit. Two, because the
// widest filter reaches a texel and a half past the point it is centred on.
constexpr int kFarBorder = 2;

// What a cascade was last drawn from: its box, and each caster's mesh, version and place. The same again means
// the map already holds it (a paused game, a menu over the scene, a parked car).
struct CasterKey {
    const Mesh* mesh;
    std::uint64_t version;
    glm::mat4 model;
    bool operator==(const CasterKey& o) const { return mesh == o.mesh && version == o.version && model == o.model; }
};
struct CascadeDrawn {
    GLuint map = 0;
    int resolution = 0;  // with the map's name: a remade map may get the old name back
    glm::mat4 viewProj{0.0f};
    std::vector<CasterKey> casters;
    bool same(GLuint m, int res, const glm::mat4& vp, const std::vector<MeshDraw>& draws) const {
        if (m != map || res != resolution || vp != viewProj || draws.size() != casters.size()) return false;
        for (std::size_t i = 0; i < draws.size(); ++i)
            if (!(casters[i] == CasterKey{draws[i].mesh, draws[i].mesh->version(), draws[i].model})) return false;
        return true;
    }
    void set(GLuint m, int res, const glm::mat4& vp, const std::vector<MeshDraw>& draws) {
        map = m;
        resolution = res;
        viewProj = vp;
        casters.clear();
        for (const MeshDraw& d : draws) casters.push_back({d.mesh, d.mesh->version(), d.model});
    }
};

void setVec3(GLint loc, glm::vec3 v) { glUniform3f(loc, v.x, v.y, v.z); }
void setColor3(GLint loc, const Color& c) { glUniform3f(loc, c.r, c.g, c.b); }
glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

const std::string kEmission = "_EMISSION";

}  // namespace

// A program compiled the first time a frame uses it, so the first frame pays only for what it draws.
struct LazyProgram {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* defines = "";
    std::unique_ptr<GlProgram> program;
    GlProgram& get() {
        if (!program) program = std::make_unique<GlProgram>(name, vertex, fragment, defines);
        return *program;
    }
};

struct GlBackend::State {
    // The mesh program's variants, made on first use; the plain one now, so a refused shader shows at start.
    std::unique_ptr<LitVariant> litVariants[10];
    GlProgram shadow{"shadow", glsl::kShadowVertex, glsl::kShadowFragment};
    GlProgram sky{"sky", glsl::kSkyVertex, glsl::kSkyFragment};
    LazyProgram skyBake{"sky bake", glsl::kSkyVertex, glsl::kSkyFragment, "#define BAKE 1\n", {}};
    LazyProgram skyCube{"sky cube", glsl::kSkyVertex, glsl::kSkyFragment, "#define CUBE 1\n", {}};
    LazyProgram dynamicLater{"dynamic", glsl::kDynamicVertex, glsl::kDynamicFragment};
    GlProgram edge{"edge filter", glsl::kEdgeFilterVertex, glsl::kEdgeFilterFragment};
    GlProgram ui{"ui", glsl::kUiVertex, glsl::kUiFragment};
    GlMeshCache meshes;
    GlTextureCache textures;
    GlTargets targets;
    GlUiBatch uiBatch;
    GLuint emptyVao = 0;
    GLuint dynVao = 0, dynVbo = 0, dynIbo = 0;
    std::vector<float> dynScratch;
    GLuint instanceVbo = 0;
    std::vector<glm::mat4> instances;
    std::vector<MeshDraw> casters, cascadeCasters[2];
    Cascade cascades[2];
    CascadeDrawn drawn[2];
    // Per opaque or transparent draw: whether it reaches into a cascade (only those read the shadow map).
    std::vector<char> inShadowBox;
    // The far cascade is drawn every other frame (what moves in it is far off and small); it is drawn anew at once
    // when its map, lens, reach or sun changed.
    bool redrawFar = true;
    GLuint farMap = 0;
    glm::vec4 farKey{0.0f};
    glm::vec3 farSun{0.0f};
    unsigned frameNo = 0;
    GLint maxTextureSize = 4096;
    // The sky's cloud deck and far hills, painted the first time a sky is drawn (unless painted ahead).
    std::shared_ptr<Texture> clouds, hills;
    // The sky painted into a cube map, a face a frame (not in the first frame, which shows as soon as it can); the
    // key is what the sky is made of, and a change paints it again.
    GLuint skyCubeTex = 0, skyCubeFbo = 0;
    int skyFaces = 0, skyFace = 0;
    std::array<float, 14> skyKey{};
    bool drewScene = false;
    bool haveFinal = false;
    bool uiFresh = false;  // a UI list came since the last finished frame

    State() {
        litVariants[0] = std::make_unique<LitVariant>(0, false);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &dynVao);
        glGenBuffers(1, &dynVbo);
        glGenBuffers(1, &dynIbo);
        glGenBuffers(1, &instanceVbo);
        glBindVertexArray(dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, dynIbo);
        const GLsizei stride = 9 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
        glBindVertexArray(0);
    }
    ~State() {
        glDeleteVertexArrays(1, &emptyVao);
        glDeleteVertexArrays(1, &dynVao);
        glDeleteBuffers(1, &dynVbo);
        glDeleteBuffers(1, &dynIbo);
        glDeleteBuffers(1, &instanceVbo);
        if (skyCubeFbo) glDeleteFramebuffers(1, &skyCubeFbo);
        if (skyCubeTex) glDeleteTextures(1, &skyCubeTex);
    }

    // Sends the model matrices of a pass in one upload.
    void uploadInstances(const std::vector<MeshDraw>& draws) {
        instances.clear();
        for (const MeshDraw& d : draws) instances.push_back(d.model);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(glm::mat4)), instances.data(), GL_STREAM_DRAW);
    }
    // Points a mesh's instance attributes at draws [first, first + count) of the uploaded matrices and draws them.
    void drawInstanced(const GlMeshCache::Entry& e, std::size_t first, std::size_t count) {
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint k = 0; k < 4; ++k) {
            glEnableVertexAttribArray(3 + k);
            auto offset = static_cast<std::uintptr_t>(first * sizeof(glm::mat4) + k * sizeof(glm::vec4));
            glVertexAttribPointer(3 + k, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4), reinterpret_cast<void*>(offset));
            glVertexAttribDivisor(3 + k, 1);
        }
        glDrawElementsInstanced(GL_TRIANGLES, e.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    }

    LitVariant& litVariant(int taps, bool textured);
    void beginLit(LitVariant& v, const RenderFrame& f);
    void fitCascades(const RenderFrame& f, float reach, int resolution);
    void drawShadows(const RenderFrame& f);
    void drawSky(const RenderFrame& f);
    void setSkyUniforms(GlProgram& p, const RenderFrame& f);
    void bakeSkyFace(const RenderFrame& f);
    void drawEdgeFilter();
    void drawScene(const RenderFrame& f, int shadowTaps);
    void drawUi();
    void drawMeshes(const std::vector<MeshDraw>& draws, const RenderFrame& f, int shadowTaps);
    void drawDynamic(const RenderFrame& f, bool particles);
};

std::string GlBackend::describeContext() {
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VERSION) + ", " + str(GL_RENDERER);
}

GlBackend::GlBackend(GlProcLoader load) {
    std::string missing = loadGlFunctions(load);
    if (!glGetString) throw std::runtime_error("the renderer needs OpenGL 3.3 or OpenGL ES 3.0; there is no usable context");
    int version = glContext().version;
    bool desktop = glContext().desktop;
    if ((desktop && version < 33) || (!desktop && version < 30))
        throw std::runtime_error("the renderer needs OpenGL 3.3 or OpenGL ES 3.0; this context is " + describeContext());
    if (!missing.empty()) throw std::runtime_error("this context (" + describeContext() + ") has no " + missing);
    s_ = std::make_unique<State>();
}

GlBackend::~GlBackend() = default;

namespace {

// An orthographic box of half-width r round `centre`, seen from the sun, with its corner on whole texels of the
// light's own grid, so shadow edges stand still while the box follows the camera. Deep enough for tall casters.
Cascade lightBox(glm::vec3 centre, glm::vec3 sunDir, float r, int resolution) {
    glm::vec3 up = std::abs(sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAt(glm::vec3(0.0f), sunDir, up);
    glm::vec3 c = glm::vec3(view * glm::vec4(centre, 1.0f));
    float texel = 2.0f * r / static_cast<float>(std::max(resolution, 1));
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float depth = std::max(r * 4.0f, 100.0f);
    Cascade k;
    k.viewProj = glm::ortho(c.x - r, c.x + r, c.y - r, c.y + r, -c.z - depth, -c.z + depth) * view;
    k.texelDepth = texel / (2.0f * depth);
    return k;
}

}  // namespace

void GlBackend::State::fitCascades(const RenderFrame& f, float reach, int resolution) {
    // Near: a small box from the camera to a little past the car it follows, so the car's own shadow is sharp.
    float rNear = std::min(12.0f, reach * 0.5f);
    cascades[0] = lightBox(f.cameraPosition + f.cameraForward * rNear, f.sunDirection, rNear, resolution);
    // Far: the sphere round the view out to the shadow distance. Its size depends only on the lens, so turning the
    // camera never changes the texel size (which would make the edges crawl).
    float tx = 1.0f / std::max(std::abs(f.projection[0][0]), 1e-3f), ty = 1.0f / std::max(std::abs(f.projection[1][1]), 1e-3f);
    float k2 = tx * tx + ty * ty, dn = std::min(f.nearClip, reach), df = reach;
    float along = std::min(df, 0.5f * (dn + df) * (1.0f + k2));
    float rFar = std::sqrt((df - along) * (df - along) + k2 * df * df);
    glm::vec4 key(rFar, reach, static_cast<float>(resolution), 0.0f);
    redrawFar = (frameNo & 1u) == 0 || farMap != targets.shadowMap() || key != farKey || f.sunDirection != farSun;
    if (!redrawFar) return;
    farMap = targets.shadowMap();
    farKey = key;
    farSun = f.sunDirection;
    cascades[1] = lightBox(f.cameraPosition + f.cameraForward * along, f.sunDirection, std::max(rFar, rNear), resolution);
}

void GlBackend::State::drawShadows(const RenderFrame& f) {
    const int res = targets.shadowResolution();
    const GLuint map = targets.shadowMap();
    // Grouped by mesh for instancing; stable, so an unchanged scene gives the same list and its map is kept.
    casters = f.shadowCasters;
    std::stable_sort(casters.begin(), casters.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.mesh < b.mesh; });
    bool draw[2] = {false, false};
    for (int c = 0; c < 2; ++c) {
        if (c == 1 && !redrawFar) continue;
        // Each cascade draws only the casters inside its own box.
        FrameBuilder::Frustum box = FrameBuilder::frustumOf(cascades[c].viewProj);
        std::vector<MeshDraw>& list = cascadeCasters[c];
        list.clear();
        for (const MeshDraw& d : casters) {
            const Bounds& b = d.mesh->bounds();
            bool noBounds = b.extents == glm::vec3(0.0f) && b.center == glm::vec3(0.0f);
            glm::vec3 centre, extents;
            FrameBuilder::worldBox(d.model, b.center, b.extents, centre, extents);
            if (noBounds || box.intersectsBox(centre, extents)) list.push_back(d);
        }
        draw[c] = !drawn[c].same(map, res, cascades[c].viewProj, list);
    }
    if (!draw[0] && !draw[1]) return;

    glBindFramebuffer(GL_FRAMEBUFFER, targets.shadowFbo());
    glViewport(0, 0, 2 * res, res);
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    if (!draw[0] || !draw[1]) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(draw[0] ? 0 : res, 0, res, res);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Only faces turned away from the sun cast: a closed mesh casts the same shadow from its far side, surfaces
    // lit by the sun cannot shadow themselves, and flat ground (one face, towards the sky) costs the map nothing.
    // The light's view is not mirrored, so outward faces wind counter-clockwise here.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    shadow.use();
    GLint lightLoc = shadow.uniform("uLightViewProj");
    for (int c = 0; c < 2; ++c) {
        if (!draw[c]) continue;
        const std::vector<MeshDraw>& list = cascadeCasters[c];
        drawn[c].set(map, res, cascades[c].viewProj, list);
        if (list.empty()) continue;
        glViewport(c * res, 0, res, res);
        if (c == 1) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(res + kFarBorder, kFarBorder, res - 2 * kFarBorder, res - 2 * kFarBorder);
        }
        glUniformMatrix4fv(lightLoc, 1, GL_FALSE, glm::value_ptr(cascades[c].viewProj));
        uploadInstances(list);
        for (std::size_t i = 0; i < list.size();) {
            std::size_t j = i + 1;
            while (j < list.size() && list[j].mesh == list[i].mesh) ++j;
            if (const GlMeshCache::Entry* e = meshes.get(*list[i].mesh)) drawInstanced(*e, i, j - i);
            i = j;
        }
        glDisable(GL_SCISSOR_TEST);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glBindVertexArray(0);
}

void GlBackend::State::setSkyUniforms(GlProgram& p, const RenderFrame& f) {
    p.use();
    setColor3(p.uniform("uSky"), f.skyColor);
    setColor3(p.uniform("uHorizon"), f.fog ? f.fogColor : Color::lerp(f.skyColor, Color::white(), 0.45f));
    setVec3(p.uniform("uSunDir"), f.sunDirection);
    setColor3(p.uniform("uSunColor"), f.sunColor);
    glUniform1f(p.uniform("uCloudCover"), f.cloudCover);
    glUniform1f(p.uniform("uHillHeight"), f.hillHeight);
    glUniform1i(p.uniform("uClouds"), 0);
    glUniform1i(p.uniform("uHills"), 1);
    // The shared textures, so that the loading thread may have painted them already (see app/FirstFrame.h).
    if (!clouds) clouds = Assets::get<Texture>("proc:clouds");
    if (!hills) hills = Assets::get<Texture>("proc:hills");
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures.get(hills.get()));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures.get(clouds.get()));
}

void GlBackend::State::bakeSkyFace(const RenderFrame& f) {
    Color horizon = f.fog ? f.fogColor : Color::lerp(f.skyColor, Color::white(), 0.45f);
    // A cube texel about two pixels across at a desktop window's size; a taller view gets a finer cube.
    int face = f.height > 900 ? 768 : 512;
    std::array<float, 14> key{f.skyColor.r, f.skyColor.g, f.skyColor.b, horizon.r, horizon.g, horizon.b,
                              f.sunDirection.x, f.sunDirection.y, f.sunDirection.z, f.sunColor.r, f.sunColor.g,
                              f.sunColor.b, f.cloudCover, f.hillHeight};
    if (key != skyKey || face != skyFace) {
        skyKey = key;
        skyFaces = 0;
        if (skyCubeTex && face != skyFace) glDeleteTextures(1, &skyCubeTex);
        if (face != skyFace) skyCubeTex = 0;
        skyFace = face;
    }
    if (skyFaces >= 6 || skyFaces < 0 || frameNo <= 1) return;
    try {
        skyBake.get();
        skyCube.get();
    } catch (const std::exception& e) {
        Log::error("{}", e.what());
        skyFaces = -1;  // the sky stays worked out per pixel
        return;
    }
    if (!skyCubeTex) {
        glGenTextures(1, &skyCubeTex);
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyCubeTex);
        for (int i = 0; i < 6; ++i)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, GL_RGBA8, face, face, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        // GLES 3 always filters across the faces; desktop GL only when asked.
        if (glContext().desktop) glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
        glGenFramebuffers(1, &skyCubeFbo);
    }
    // Each face's corners as directions, for GL's cube layout: dir = face * (x, y, 1) with x, y across the face.
    static const glm::mat3 kFaces[6] = {
        {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}},  {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    glBindFramebuffer(GL_FRAMEBUFFER, skyCubeFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + skyFaces, skyCubeTex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Not drawable here: the sky stays worked out per pixel.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        skyFaces = -1;
        return;
    }
    glViewport(0, 0, face, face);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GlProgram& p = skyBake.get();
    setSkyUniforms(p, f);
    setVec3(p.uniform("uCameraPos"), glm::vec3(0.0f));
    glUniformMatrix3fv(p.uniform("uFace"), 1, GL_FALSE, glm::value_ptr(kFaces[skyFaces]));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Painted: its program's compiled code is not kept (a changed sky compiles it again).
    if (++skyFaces == 6) skyBake.program.reset();
}

void GlBackend::State::drawSky(const RenderFrame& f) {
    // On the far plane, after the opaque meshes: the depth test leaves it only the uncovered pixels.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    GlProgram* p = &sky;
    if (skyFaces == 6) {
        p = &skyCube.get();
        p->use();
        glUniform1i(p->uniform("uCube"), 2);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_CUBE_MAP, skyCubeTex);
        glActiveTexture(GL_TEXTURE0);
    } else {
        setSkyUniforms(sky, f);
    }
    glm::mat4 inv = glm::inverse(f.projection * f.view);
    glUniformMatrix4fv(p->uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    setVec3(p->uniform("uCameraPos"), f.cameraPosition);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void GlBackend::State::drawEdgeFilter() {
    // At the view's own size, texel by texel; a smaller view is scaled up afterwards in one filtered read a pixel.
    glBindFramebuffer(GL_FRAMEBUFFER, targets.filterTarget());
    glViewport(0, 0, targets.filterWidth(), targets.filterHeight());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    edge.use();
    glUniform1i(edge.uniform("uScene"), 0);
    // Its reads stop at the view's own last texel: past it lies what a bigger frame left.
    glUniform2i(edge.uniform("uLast"), targets.filterLastX(), targets.filterLastY());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targets.filterSource());
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    targets.scaleFiltered();
}

LitVariant& GlBackend::State::litVariant(int taps, bool textured) {
    int index = tapsIndex(taps) * 2 + (textured ? 1 : 0);
    if (!litVariants[index]) {
        try {
            litVariants[index] = std::make_unique<LitVariant>(kTaps[tapsIndex(taps)], textured);
        } catch (const std::exception& e) {
            // Drawn plainly rather than not at all; the plain variant compiled at start.
            Log::error("{}", e.what());
            return *litVariants[0];
        }
    }
    return *litVariants[index];
}

void GlBackend::State::beginLit(LitVariant& v, const RenderFrame& f) {
    v.program.use();
    if (v.frame == frameNo) return;
    v.frame = frameNo;
    const LitUniforms& u = v.u;
    glm::mat4 viewProj = f.projection * f.view;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(u.sunDir, f.sunDirection);
    setColor3(u.sunColor, f.sunColor);
    setColor3(u.ambient, f.ambient);
    setColor3(u.skyColor, f.skyColor);
    setVec3(u.cameraPos, f.cameraPosition);
    setColor3(u.fogColor, f.fogColor);
    glUniform1f(u.fogDensity, f.fogDensity);
    glUniform1i(u.tex, 0);
    if (u.shadowMap >= 0) {
        // From the light's -1..1 box to the map: the near cascade to a 0..1 square of its own (the shader halves
        // its x), the far one straight to the map's right half.
        const glm::mat4 toNear = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
        const glm::mat4 toFar = glm::translate(glm::mat4(1.0f), glm::vec3(0.75f, 0.5f, 0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.25f, 0.5f, 0.5f));
        glm::mat4 lightNear = toNear * cascades[0].viewProj, lightFar = toFar * cascades[1].viewProj;
        glUniformMatrix4fv(u.lightNear, 1, GL_FALSE, glm::value_ptr(lightNear));
        glUniformMatrix4fv(u.lightFar, 1, GL_FALSE, glm::value_ptr(lightFar));
        glUniform1i(u.shadowMap, 1);
        int res = std::max(targets.shadowResolution(), 1);
        float texel = 1.0f / static_cast<float>(res);
        glUniform2f(u.shadowTexel, texel * 0.5f, texel);
        glUniform2f(u.shadowBias, cascades[0].texelDepth, cascades[1].texelDepth);
        glUniform1f(u.farLeft, static_cast<float>(res + kFarBorder) / static_cast<float>(2 * res));
    }
}

void GlBackend::State::drawMeshes(const std::vector<MeshDraw>& draws, const RenderFrame& f, int shadowTaps) {
    if (draws.empty()) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, targets.shadowMap());
    glActiveTexture(GL_TEXTURE0);

    // A draw wholly outside both cascades would read the map only to be told it is lit: it takes the variant
    // without reads.
    inShadowBox.assign(draws.size(), 0);
    if (shadowTaps > 0) {
        const FrameBuilder::Frustum boxes[2] = {FrameBuilder::frustumOf(cascades[0].viewProj), FrameBuilder::frustumOf(cascades[1].viewProj)};
        for (std::size_t i = 0; i < draws.size(); ++i) {
            const MeshDraw& d = draws[i];
            if (!d.receiveShadows) continue;
            const Bounds& b = d.mesh->bounds();
            bool noBounds = b.extents == glm::vec3(0.0f) && b.center == glm::vec3(0.0f);
            glm::vec3 centre, extents;
            FrameBuilder::worldBox(d.model, b.center, b.extents, centre, extents);
            inShadowBox[i] = noBounds || boxes[0].intersectsBox(centre, extents) || boxes[1].intersectsBox(centre, extents);
        }
    }

    // Consecutive draws of one mesh with one material (the opaque list is sorted that way) go as one instanced draw.
    uploadInstances(draws);
    LitVariant* current = nullptr;
    for (std::size_t i = 0; i < draws.size();) {
        const MeshDraw& d = draws[i];
        std::size_t j = i + 1;
        while (j < draws.size() && draws[j].mesh == d.mesh && draws[j].material == d.material && inShadowBox[j] == inShadowBox[i]) ++j;
        const Material& m = *d.material;
        LitVariant& v = litVariant(inShadowBox[i] ? shadowTaps : 0, m.texture != nullptr);
        if (&v != current) {
            beginLit(v, f);
            current = &v;
        }
        const LitUniforms& u = v.u;
        glUniform4f(u.color, m.color.r, m.color.g, m.color.b, m.color.a);
        glm::vec3 emission = m.isKeywordEnabled(kEmission) ? rgb(m.emissionColor) : glm::vec3(0.0f);
        setVec3(u.emission, emission);
        // The highlight's exponent and its energy-keeping scale are the material's, worked out once, not per pixel.
        float smooth = std::clamp(m.smoothness, 0.0f, 1.0f);
        float power = std::exp2(smooth * 10.0f + 1.0f);
        glUniform1f(u.smoothness, smooth);
        glUniform1f(u.specPower, power);
        glUniform1f(u.specScale, smooth * (power + 8.0f) / 48.0f);
        glUniform1f(u.metallic, std::clamp(m.metallic, 0.0f, 1.0f));
        glUniform1i(u.lit, m.shader == "unlit" ? 0 : 1);
        glUniform1f(u.texScale, m.texture ? m.textureScale : 0.0f);
        glBindTexture(GL_TEXTURE_2D, textures.get(m.texture.get()));
        if (const GlMeshCache::Entry* e = meshes.get(*d.mesh)) drawInstanced(*e, i, j - i);
        i = j;
    }
    glBindVertexArray(0);
}

void GlBackend::State::drawDynamic(const RenderFrame& f, bool particles) {
    bool any = std::any_of(f.dynamic.begin(), f.dynamic.end(), [&](const DynamicDraw& d) { return d.particles == particles; });
    if (!any) return;
    GlProgram& dynamic = dynamicLater.get();
    dynamic.use();
    glm::mat4 viewProj = f.projection * f.view;
    glUniformMatrix4fv(dynamic.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    setVec3(dynamic.uniform("uCameraPos"), f.cameraPosition);
    setColor3(dynamic.uniform("uFogColor"), f.fogColor);
    glUniform1f(dynamic.uniform("uFogDensity"), f.fogDensity);
    glUniform1i(dynamic.uniform("uTex"), 0);
    GLint colorLoc = dynamic.uniform("uColor"), hasTexLoc = dynamic.uniform("uHasTex"), softLoc = dynamic.uniform("uSoft");
    glBindVertexArray(dynVao);
    glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
    glActiveTexture(GL_TEXTURE0);
    // Marks on the road sit exactly on it: pull them towards the camera a little so they win the depth test.
    if (!particles) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
    }
    // Light-adding particles go last, so smoke drawn after them cannot dim their glow.
    for (int pass = 0; pass < 2; ++pass)
    for (const DynamicDraw& d : f.dynamic) {
        if (d.particles != particles || d.additive != (pass == 1)) continue;
        Color c = d.material ? d.material->color : Color::white();
        glUniform4f(colorLoc, c.r, c.g, c.b, c.a);
        bool tex = d.material && d.material->texture;
        glUniform1i(hasTexLoc, tex ? 1 : 0);
        glUniform1i(softLoc, particles ? 1 : 0);
        if (d.additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, textures.get(tex ? d.material->texture.get() : nullptr));
        dynScratch.resize(d.positions.size() * 9);
        for (std::size_t i = 0; i < d.positions.size(); ++i) {
            float* o = &dynScratch[i * 9];
            o[0] = d.positions[i].x, o[1] = d.positions[i].y, o[2] = d.positions[i].z;
            o[3] = d.uvs[i].x, o[4] = d.uvs[i].y;
            o[5] = d.colors[i].r, o[6] = d.colors[i].g, o[7] = d.colors[i].b, o[8] = d.colors[i].a;
        }
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dynScratch.size() * sizeof(float)), dynScratch.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.indices.size() * sizeof(std::uint32_t)), d.indices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.indices.size()), GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
}

void GlBackend::drawFrame(const RenderFrame& f) {
    State& s = *s_;
    s.meshes.sweep();
    s.textures.sweep();
    const RenderQuality* q = f.quality;
    float scale = f.renderScale;
    int samples = q ? q->antiAliasing : 1;
    if (!s.targets.ensure(f.width, f.height, scale, samples, q && q->edgeFilter, q ? q->renderScale : 0.0f)) {
        s.drewScene = false;
        return;
    }

    ++s.frameNo;
    bool shadowsOn = f.hasCamera && q && q->shadows && f.sunShadows && !f.shadowCasters.empty();
    int shadowTaps = 0;
    if (shadowsOn) {
        s.targets.ensureShadowMap(std::clamp(q->shadowResolution, 256, std::max(256, static_cast<int>(s.maxTextureSize) / 2)));
        s.fitCascades(f, q->shadowDistance, s.targets.shadowResolution());
        s.drawShadows(f);
        shadowTaps = q->shadowSamples;
    }

    if (f.hasCamera && f.clear == CameraClear::Sky) s.bakeSkyFace(f);
    s.drawScene(f, shadowTaps);
    s.drewScene = true;
}

void GlBackend::State::drawScene(const RenderFrame& f, int shadowTaps) {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.sceneFbo());
    glViewport(0, 0, targets.sceneWidth(), targets.sceneHeight());
    // A view smaller than its targets keeps to its corner, its clear included (a clear ignores the viewport).
    const bool cornered = targets.sceneCornered();
    if (cornered) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, targets.sceneWidth(), targets.sceneHeight());
    }
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    Color bg = !f.hasCamera ? f.skyColor : f.background;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    // Under a sky every pixel is drawn anew (the sky fills what the meshes leave): only the depth needs clearing.
    glClear(f.hasCamera && f.clear == CameraClear::Sky ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (f.hasCamera) {
        // The view mirrors Z (see Camera.h), which turns outward faces clockwise on screen.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        drawMeshes(f.opaque, f, shadowTaps);
        if (f.clear == CameraClear::Sky) drawSky(f);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        drawDynamic(f, false);
        glEnable(GL_CULL_FACE);
        drawMeshes(f.transparent, f, shadowTaps);
        glDisable(GL_CULL_FACE);
        drawDynamic(f, true);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    if (cornered) glDisable(GL_SCISSOR_TEST);
    targets.resolveScene();
    if (targets.edgeFilter()) drawEdgeFilter();
}

void GlBackend::State::drawUi() {
    glBindFramebuffer(GL_FRAMEBUFFER, targets.drawOutput());
    glViewport(0, 0, targets.width(), targets.height());
    if (uiBatch.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    uiBatch.draw(ui, targets.width(), targets.height());
    glDisable(GL_BLEND);
}

void GlBackend::submitUi(const UiDrawList& list) {
    s_->uiBatch.build(list, s_->textures);
    s_->uiFresh = true;
}

void GlBackend::finishFrame(int width, int height) {
    State& s = *s_;
    if (!s.drewScene) {
        // Nothing was drawn this frame (the targets were refused): show black rather than stale memory.
        if (!s.targets.ensure(width, height, 1.0f, 1)) return;
        glBindFramebuffer(GL_FRAMEBUFFER, s.targets.drawOutput());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // The UI list stays until the next one comes, so a screenshot can draw it again.
    if (!s.uiFresh) s.uiBatch.clear();
    s.uiFresh = false;
    s.drawUi();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.drewScene = false;
    s.haveFinal = true;
    // The frame's queued passes start drawing now rather than at the swap.
    glFlush();
}

void GlBackend::setBeforeWindowDraw(std::function<void()> f) { s_->targets.setBeforeWindowDraw(std::move(f)); }

bool GlBackend::readPixels(const RenderFrame& frame, int& width, int& height, std::vector<std::uint8_t>& rgba) {
    State& s = *s_;
    if (!s.haveFinal || s.targets.width() <= 0) return false;
    // The window's picture is gone once it is shown: the frame is drawn again, with the last UI over it, into a
    // picture of its own. The targets are sized first, so drawing cannot remake them (and that picture with them).
    const RenderQuality* q = frame.quality;
    if (!s.targets.ensure(frame.width, frame.height, frame.renderScale, q ? q->antiAliasing : 1, q && q->edgeFilter,
                          q ? q->renderScale : 0.0f))
        return false;
    if (!s.targets.setOffscreen(true)) return false;
    drawFrame(frame);
    if (!s.drewScene) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.targets.output());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    s.drewScene = false;
    s.drawUi();
    width = s.targets.width();
    height = s.targets.height();
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.targets.output());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.targets.setOffscreen(false);
    // GL's rows go bottom up; images go top down. The picture is opaque whatever alpha the blending left.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&raw[static_cast<std::size_t>(height - 1 - y) * row], row, &rgba[static_cast<std::size_t>(y) * row]);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace sk
