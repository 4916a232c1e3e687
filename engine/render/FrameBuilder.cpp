#include "engine/render/FrameBuilder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

namespace sk {
namespace {

const Material& defaultMaterial() {
    static const Material m = [] {
        Material d;
        d.name = "Default";
        d.color = {0.75f, 0.75f, 0.75f, 1.0f};
        return d;
    }();
    return m;
}

bool isTransparent(const Material& m) { return m.shader == "transparent" || m.shader == "particle" || m.shader == "additive"; }

bool live(const Component* c, const Engine* e) { return c->isActiveAndEnabled() && (!e || e->isLive(&c->object())); }

void addTrail(const TrailRenderer& trail, glm::vec3 cameraPos, DynamicDraw& out) {
    const auto& pts = trail.points();
    float halfWidth = std::max(trail.width, 0.0f) * 0.5f;
    // Old marks wear away before they go: full strength for the first half of their life, then fading to nothing.
    const float life = std::max(trail.time, 1e-3f);
    std::size_t begin = 0;
    while (begin < pts.size()) {
        std::size_t end = begin + 1;
        while (end < pts.size() && !pts[end].startsSegment) ++end;
        if (end - begin >= 2) {
            float along = 0.0f;
            auto base = static_cast<std::uint32_t>(out.positions.size());
            for (std::size_t i = begin; i < end; ++i) {
                glm::vec3 prev = pts[i > begin ? i - 1 : i].position, next = pts[i + 1 < end ? i + 1 : i].position;
                glm::vec3 dir = next - prev;
                if (glm::dot(dir, dir) < 1e-12f) dir = glm::vec3(0, 0, 1);
                glm::vec3 normal = trail.alignment == TrailAlignment::Flat ? pts[i].up : cameraPos - pts[i].position;
                glm::vec3 side = glm::cross(dir, normal);
                float len = glm::length(side);
                side = len > 1e-9f ? side / len * halfWidth : glm::vec3(0.0f);
                if (i > begin) along += glm::distance(pts[i].position, pts[i - 1].position);
                float u = halfWidth > 0 ? along / (2.0f * halfWidth) : 0.0f;
                float wear = std::clamp(2.0f - 2.0f * pts[i].age / life, 0.0f, 1.0f);
                glm::vec4 c(1.0f, 1.0f, 1.0f, wear);
                out.positions.push_back(pts[i].position - side);
                out.positions.push_back(pts[i].position + side);
                out.uvs.push_back({u, 0.0f});
                out.uvs.push_back({u, 1.0f});
                out.colors.push_back(c);
                out.colors.push_back(c);
            }
            for (std::size_t i = 0; i + 1 < end - begin; ++i) {
                std::uint32_t a = base + static_cast<std::uint32_t>(2 * i);
                out.indices.insert(out.indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
            }
        }
        begin = end;
    }
}

// The light on a soft ball of smoke at a point of its outline: the sun wraps round it (light scatters through
// smoke), the ambient light fills the shadowed side, and the underside is a little darker (the puff shades it).
glm::vec3 puffLight(glm::vec3 normal, const RenderFrame& f) {
    float wrap = 0.5f + 0.5f * glm::dot(normal, -f.sunDirection);
    float below = 0.8f + 0.2f * (0.5f + 0.5f * normal.y);
    glm::vec3 sun(f.sunColor.r, f.sunColor.g, f.sunColor.b), ambient(f.ambient.r, f.ambient.g, f.ambient.b);
    return glm::min((ambient + sun * (0.25f + 0.75f * wrap)) * below, glm::vec3(1.5f));
}

void addParticles(const ParticleSystem& ps, const RenderFrame& f, glm::vec3 right, glm::vec3 up, DynamicDraw& out) {
    glm::mat4 toWorld(1.0f);
    bool local = ps.simulationSpace == SimulationSpace::Local;
    if (local) toWorld = ps.transform().localToWorld();
    const float stretch = std::max(ps.stretch, 0.0f);
    for (const auto& p : ps.particles()) {
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        float size = p.size * (1.0f + (ps.sizeOverLifetime - 1.0f) * t) * 0.5f;
        glm::vec4 c = p.color.toVec4();
        if (ps.fadeOut) c.a *= 1.0f - t;
        if (c.a < 0.004f) continue;  // fully faded: nothing of it would show, and big old puffs cost the most fill
        glm::vec3 centre = local ? glm::vec3(toWorld * glm::vec4(p.position, 1.0f)) : p.position;
        // A puff that reaches into the ground would be cut by it in a line: even its faint rim shows the cut, so
        // the whole sprite is kept above.
        if (!local && p.floorY > -1e29f) centre.y = std::max(centre.y, p.floorY + size * std::max(up.y, 0.0f));
        auto base = static_cast<std::uint32_t>(out.positions.size());
        glm::vec3 toCamera = f.cameraPosition - centre;
        float distance = glm::length(toCamera);
        toCamera = distance > 1e-6f ? toCamera / distance : -f.cameraForward;
        glm::vec3 r = right * size, u = up * size;
        glm::vec3 a = centre - r - u, b = centre + r - u, cc = centre + r + u, d = centre - r + u;
        if (stretch > 0.0f) {
            // A streak from where the particle was `stretch` seconds ago to where it is, seen side on.
            glm::vec3 v = (local ? glm::vec3(toWorld * glm::vec4(p.velocity, 0.0f)) : p.velocity) * stretch;
            v -= toCamera * glm::dot(v, toCamera);
            float length = glm::length(v);
            if (length > size) {
                glm::vec3 along = v / length;
                glm::vec3 side = glm::normalize(glm::cross(along, toCamera)) * size;
                glm::vec3 head = centre + along * size, tail = centre - v - along * size;
                a = tail - side, b = head - side, cc = head + side, d = tail + side;
            }
        }
        out.positions.insert(out.positions.end(), {a, b, cc, d});
        out.uvs.insert(out.uvs.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        if (ps.lit) {
            // The corners' normals lean out of the disc towards the camera, so the light shades across the puff.
            auto shade = [&](glm::vec3 corner) {
                glm::vec3 n = glm::normalize((corner - centre) / std::max(size, 1e-6f) * 0.6f + toCamera * 0.8f);
                glm::vec3 l = puffLight(n, f);
                return glm::vec4(glm::vec3(c) * l, c.a);
            };
            out.colors.insert(out.colors.end(), {shade(a), shade(b), shade(cc), shade(d)});
        } else {
            out.colors.insert(out.colors.end(), {c, c, c, c});
        }
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace

FrameBuilder::Frustum FrameBuilder::frustumOf(const glm::mat4& m) {
    Frustum f;
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    f.planes[0] = r3 + r0;
    f.planes[1] = r3 - r0;
    f.planes[2] = r3 + r1;
    f.planes[3] = r3 - r1;
    f.planes[4] = r3 + r2;
    f.planes[5] = r3 - r2;
    return f;
}

bool FrameBuilder::Frustum::intersectsBox(glm::vec3 c, glm::vec3 e) const {
    for (const auto& p : planes) {
        glm::vec3 n(p);
        if (glm::dot(n, c) + glm::dot(glm::abs(n), e) + p.w < 0.0f) return false;
    }
    return true;
}

void FrameBuilder::worldBox(const glm::mat4& model, glm::vec3 lc, glm::vec3 le, glm::vec3& centre, glm::vec3& extents) {
    centre = glm::vec3(model * glm::vec4(lc, 1.0f));
    glm::mat3 a(model);
    extents = glm::abs(a[0]) * le.x + glm::abs(a[1]) * le.y + glm::abs(a[2]) * le.z;
}

void FrameBuilder::sortOpaque(std::vector<MeshDraw>& draws) {
    // Software GL spends nearly all its time shading pixels, so near things go first and hide what is behind them
    // before it is shaded. Draws sharing a mesh and material stay together (one instanced draw), near to far
    // within; the groups go in the order of their nearest member.
    auto sameGroup = [](const MeshDraw& a, const MeshDraw& b) {
        return a.material == b.material && a.mesh == b.mesh && a.receiveShadows == b.receiveShadows;
    };
    std::sort(draws.begin(), draws.end(), [](const MeshDraw& a, const MeshDraw& b) {
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
        return a.distance < b.distance;
    });
    struct Group {
        std::size_t first, count;
        float nearest;
    };
    thread_local std::vector<Group> groups;
    thread_local std::vector<MeshDraw> scratch;
    groups.clear();
    for (std::size_t i = 0; i < draws.size();) {
        std::size_t j = i + 1;
        while (j < draws.size() && sameGroup(draws[i], draws[j])) ++j;
        groups.push_back({i, j - i, draws[i].distance});
        i = j;
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.nearest < b.nearest; });
    scratch.clear();
    for (const Group& g : groups) scratch.insert(scratch.end(), draws.begin() + static_cast<std::ptrdiff_t>(g.first), draws.begin() + static_cast<std::ptrdiff_t>(g.first + g.count));
    draws.swap(scratch);
}

void FrameBuilder::build(RenderFrame& frame, int width, int height, RenderStats& stats) {
    frame.clearDraws();
    frame.width = std::max(1, width);
    frame.height = std::max(1, height);
    stats.meshDraws = stats.culled = 0;
    Engine* engine = Engine::tryCurrent();

    const RenderSettings& look = RenderSettings::active();
    frame.ambient = look.ambientLight;
    frame.fog = look.fog;
    frame.fogColor = look.fogColor;
    frame.fogDensity = look.fog ? std::max(look.fogDensity, 0.0f) : 0.0f;
    frame.skyColor = look.skyColor;
    frame.cloudCover = std::clamp(look.cloudCover, 0.0f, 1.0f);
    frame.hillHeight = std::clamp(look.hillHeight, 0.0f, 0.5f);

    if (Light* sun = Light::sun()) {
        frame.sunDirection = glm::normalize(sun->transform().forward());
        frame.sunColor = sun->color * sun->intensity;
        frame.sunColor.a = 1.0f;
        frame.sunShadows = sun->shadows;
    } else {
        // No light in the scene: an afternoon sun from behind the left shoulder.
        frame.sunDirection = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
        frame.sunColor = {1.0f, 0.96f, 0.88f, 1.0f};
        frame.sunShadows = true;
    }
    auto quality = QualitySettings::renderQuality();
    frame.quality = quality.get();
    frame.renderScale = quality ? quality->renderScale : 1.0f;

    Camera* cam = Camera::displayed();
    frame.hasCamera = cam != nullptr;
    if (!cam) return;
    float aspect = static_cast<float>(frame.width) / static_cast<float>(frame.height);
    frame.view = cam->viewMatrix();
    frame.projection = cam->projectionMatrix(aspect);
    frame.cameraPosition = cam->transform().position();
    frame.cameraForward = cam->transform().forward();
    frame.nearClip = cam->nearClipPlane;
    frame.farClip = cam->farClipPlane;
    frame.clear = cam->clearFlags;
    frame.background = cam->backgroundColor;
    Frustum frustum = frustumOf(frame.projection * frame.view);
    bool shadows = quality && quality->shadows && frame.sunShadows;
    float shadowReach = quality ? quality->shadowDistance : 0.0f;
    // The distance at which squared-exponential fog leaves less than a fifth of a percent of a surface's colour.
    float fogOut = frame.fogDensity > 0.0f ? 2.5f / frame.fogDensity : std::numeric_limits<float>::infinity();

    for (MeshRenderer* r : MeshRenderer::allEnabled()) {
        if (!live(r, engine)) continue;
        const MeshFilter* filter = r->filter();
        const Mesh* mesh = filter ? filter->drawnMesh() : nullptr;
        if (!mesh || mesh->vertices.empty() || mesh->indices.empty()) continue;
        const glm::mat4& model = r->worldMatrix();
        glm::vec3 c, e;
        const Bounds& b = mesh->bounds();
        // A mesh whose bounds were never computed is never culled.
        bool noBounds = b.extents == glm::vec3(0.0f) && b.center == glm::vec3(0.0f);
        worldBox(model, b.center, b.extents, c, e);
        float distance = glm::distance(c, frame.cameraPosition);
        // Past where the fog is complete nothing of it shows: the fog (or the sky's horizon, which is the fog's
        // colour) covers it.
        bool fogged = !noBounds && distance - glm::length(e) > fogOut;
        bool visible = !fogged && (noBounds || frustum.intersectsBox(c, e));
        MeshDraw d{mesh, nullptr, model, distance, r->castShadows, r->receiveShadows};
        if (shadows && r->castShadows && (noBounds || distance - glm::length(e) < shadowReach)) {
            d.material = &defaultMaterial();
            frame.shadowCasters.push_back(d);
        }
        if (!visible) {
            ++stats.culled;
            continue;
        }
        auto drawWith = [&](const Material* m) {
            d.material = m ? m : &defaultMaterial();
            (isTransparent(*d.material) ? frame.transparent : frame.opaque).push_back(d);
        };
        if (r->materials.empty()) drawWith(r->material.get());
        else
            for (const auto& m : r->materials) drawWith(m.get());
    }
    sortOpaque(frame.opaque);
    std::stable_sort(frame.transparent.begin(), frame.transparent.end(), [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
    stats.meshDraws = static_cast<int>(frame.opaque.size() + frame.transparent.size());

    for (TrailRenderer* t : TrailRenderer::allEnabled()) {
        if (!live(t, engine) || t->positionCount() < 2) continue;
        DynamicDraw d;
        d.material = t->material.get();
        addTrail(*t, frame.cameraPosition, d);
        if (!d.indices.empty()) frame.dynamic.push_back(std::move(d));
    }
    glm::vec3 right = cam->transform().right(), up = cam->transform().up();
    for (ParticleSystem* p : ParticleSystem::allEnabled()) {
        if (!live(p, engine) || p->particleCount() == 0) continue;
        DynamicDraw d;
        d.material = p->material.get();
        d.particles = true;
        d.additive = p->additive || (d.material && d.material->shader == "additive");
        addParticles(*p, frame, right, up, d);
        frame.dynamic.push_back(std::move(d));
    }
}

}  // namespace sk
