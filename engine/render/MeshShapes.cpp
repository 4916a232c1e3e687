#include "engine/render/MeshShapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"

namespace sk {
namespace {

constexpr float kTwoPi = 6.2831853f;

std::uint32_t addVertex(Mesh& m, glm::vec3 p, glm::vec3 n, glm::vec2 uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return static_cast<std::uint32_t>(m.vertices.size() - 1);
}

// Adds a triangle wound so that its face normal points along `outward` (the shapes here are convex, so the
// direction from the shape's centre to the triangle is enough). Degenerate triangles are left out.
void addTriangle(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 outward) {
    glm::vec3 n = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::dot(n, n) < 1e-14f) return;
    if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

void addTriangleFromCentre(Mesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, glm::vec3 centre) {
    glm::vec3 mid = (m.vertices[a] + m.vertices[b] + m.vertices[c]) / 3.0f;
    addTriangle(m, a, b, c, mid - centre);
}

// A flat quad p0..p3 (in order round its edge) facing `normal`.
void addFlatQuad(Mesh& m, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, glm::vec3 normal) {
    std::uint32_t a = addVertex(m, p0, normal, {0, 0}), b = addVertex(m, p1, normal, {1, 0});
    std::uint32_t c = addVertex(m, p2, normal, {1, 1}), d = addVertex(m, p3, normal, {0, 1});
    addTriangle(m, a, b, c, normal);
    addTriangle(m, a, c, d, normal);
}

// Scales a unit shape; normals follow the inverse scale so they stay perpendicular to the surface.
void scaleShape(Mesh& m, glm::vec3 size) {
    glm::vec3 s = glm::max(glm::abs(size), glm::vec3(1e-6f));
    for (auto& v : m.vertices) v *= s;
    for (auto& n : m.normals) n = glm::normalize(n / s);
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, const char* name) {
    m->name = name;
    m->recalculateBounds();
    // Built a vertex at a time: give back what the vectors grew into but do not use (every car's meshes are made).
    m->vertices.shrink_to_fit();
    m->normals.shrink_to_fit();
    m->uvs.shrink_to_fit();
    m->indices.shrink_to_fit();
    return m;
}

int clampSegments(int s, int lo, int hi) { return std::clamp(s, lo, hi); }

}  // namespace

std::shared_ptr<Mesh> MeshShapes::box(glm::vec3 size) {
    auto m = std::make_shared<Mesh>();
    struct Face { glm::vec3 n, u, v; };
    // u x v == n for each face.
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    for (const Face& f : faces) {
        glm::vec3 c = f.n * 0.5f, u = f.u * 0.5f, v = f.v * 0.5f;
        addFlatQuad(*m, c - u - v, c + u - v, c + u + v, c - u + v, f.n);
    }
    scaleShape(*m, size);
    return finish(m, "box");
}

std::shared_ptr<Mesh> MeshShapes::cylinder(glm::vec3 size, int segments) {
    int s = clampSegments(segments, 3, 256);
    auto m = std::make_shared<Mesh>();
    const float r = 0.5f, h = 0.5f;
    // Side: a ring of vertex pairs, the seam doubled so the texture wraps once.
    std::vector<std::uint32_t> bottom, top;
    for (int i = 0; i <= s; ++i) {
        float a = kTwoPi * static_cast<float>(i % s) / static_cast<float>(s);
        glm::vec3 n(std::cos(a), 0.0f, std::sin(a));
        float u = static_cast<float>(i) / static_cast<float>(s);
        bottom.push_back(addVertex(*m, n * r + glm::vec3(0, -h, 0), n, {u, 0}));
        top.push_back(addVertex(*m, n * r + glm::vec3(0, h, 0), n, {u, 1}));
    }
    for (int i = 0; i < s; ++i) {
        glm::vec3 out = m->normals[bottom[i]] + m->normals[bottom[i + 1]];
        addTriangle(*m, bottom[i], bottom[i + 1], top[i + 1], out);
        addTriangle(*m, bottom[i], top[i + 1], top[i], out);
    }
    // Caps: a fan round a centre vertex.
    for (float y : {-h, h}) {
        glm::vec3 n(0, y > 0 ? 1.0f : -1.0f, 0);
        std::uint32_t centre = addVertex(*m, {0, y, 0}, n, {0.5f, 0.5f});
        std::vector<std::uint32_t> ring;
        for (int i = 0; i < s; ++i) {
            float a = kTwoPi * static_cast<float>(i) / static_cast<float>(s);
            ring.push_back(addVertex(*m, {std::cos(a) * r, y, std::sin(a) * r}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}));
        }
        for (int i = 0; i < s; ++i) addTriangle(*m, centre, ring[i], ring[(i + 1) % s], n);
    }
    scaleShape(*m, size);
    return finish(m, "cylinder");
}

std::shared_ptr<Mesh> MeshShapes::wheel(glm::vec3 size, int segments) {
    auto m = cylinder(glm::vec3(1.0f), segments);
    // A quarter turn about Z takes the cylinder's Y axis onto X: (x, y, z) -> (y, -x, z). A rotation, so the
    // winding stays outward.
    auto turn = [](glm::vec3 p) { return glm::vec3(p.y, -p.x, p.z); };
    for (auto& v : m->vertices) v = turn(v);
    for (auto& n : m->normals) n = turn(n);
    scaleShape(*m, size);
    return finish(m, "wheel");
}

std::shared_ptr<Mesh> MeshShapes::plane(glm::vec2 size, int segments) {
    int s = clampSegments(segments, 1, 512);
    auto m = std::make_shared<Mesh>();
    for (int j = 0; j <= s; ++j)
        for (int i = 0; i <= s; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(s), v = static_cast<float>(j) / static_cast<float>(s);
            addVertex(*m, {(u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y}, {0, 1, 0}, {u, v});
        }
    auto at = [s](int i, int j) { return static_cast<std::uint32_t>(j * (s + 1) + i); };
    for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) {
            addTriangle(*m, at(i, j), at(i + 1, j), at(i + 1, j + 1), {0, 1, 0});
            addTriangle(*m, at(i, j), at(i + 1, j + 1), at(i, j + 1), {0, 1, 0});
        }
    return finish(m, "plane");
}

std::shared_ptr<Mesh> MeshShapes::ramp(glm::vec3 size) {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 b0{-.5f, -.5f, -.5f}, b1{.5f, -.5f, -.5f}, b2{.5f, -.5f, .5f}, b3{-.5f, -.5f, .5f};
    const glm::vec3 t2{.5f, .5f, .5f}, t3{-.5f, .5f, .5f};
    addFlatQuad(*m, b0, b1, b2, b3, {0, -1, 0});
    addFlatQuad(*m, b3, b2, t2, t3, {0, 0, 1});
    addFlatQuad(*m, b0, b1, t2, t3, glm::normalize(glm::vec3(0, 1, -1)));
    for (float x : {-0.5f, 0.5f}) {
        glm::vec3 n(x > 0 ? 1.0f : -1.0f, 0, 0);
        std::uint32_t a = addVertex(*m, {x, -.5f, -.5f}, n, {0, 0});
        std::uint32_t b = addVertex(*m, {x, -.5f, .5f}, n, {1, 0});
        std::uint32_t c = addVertex(*m, {x, .5f, .5f}, n, {1, 1});
        addTriangle(*m, a, b, c, n);
    }
    scaleShape(*m, size);
    return finish(m, "ramp");
}

std::shared_ptr<Mesh> MeshShapes::sphere(glm::vec3 size, int segments) {
    int s = clampSegments(segments, 3, 256);
    int rings = std::max(2, s / 2);
    auto m = std::make_shared<Mesh>();
    for (int j = 0; j <= rings; ++j) {
        float lat = 3.14159265f * static_cast<float>(j) / static_cast<float>(rings);  // 0 at the top
        for (int i = 0; i <= s; ++i) {
            float lon = kTwoPi * static_cast<float>(i % s) / static_cast<float>(s);
            glm::vec3 n(std::sin(lat) * std::cos(lon), std::cos(lat), std::sin(lat) * std::sin(lon));
            if (j == 0 || j == rings) n = {0, j == 0 ? 1.0f : -1.0f, 0};
            addVertex(*m, n * 0.5f, n, {static_cast<float>(i) / s, 1.0f - static_cast<float>(j) / rings});
        }
    }
    auto at = [s](int i, int j) { return static_cast<std::uint32_t>(j * (s + 1) + i); };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < s; ++i) {
            // Triangles that collapse at the poles are dropped by addTriangle.
            addTriangleFromCentre(*m, at(i, j), at(i + 1, j), at(i + 1, j + 1), glm::vec3(0.0f));
            addTriangleFromCentre(*m, at(i, j), at(i + 1, j + 1), at(i, j + 1), glm::vec3(0.0f));
        }
    scaleShape(*m, size);
    return finish(m, "sphere");
}

namespace {

// The surface of a lattice cube, one vertex per lattice point (shared by the faces that meet there), rounded to a
// box of `half` sizes with corners of `radius`, then moved by `shape` (which gets the rounded point and its height
// as a fraction 0..1). `heights` receives that fraction for every vertex.
template <class Shape>
std::shared_ptr<Mesh> latticeBody(int n, glm::vec3 half, float radius, Shape shape, std::vector<float>* heights) {
    auto m = std::make_shared<Mesh>();
    const int side = n + 1;
    std::vector<int> slot(static_cast<std::size_t>(side) * side * side, -1);
    auto vertexAt = [&](int i, int j, int k) -> std::uint32_t {
        int& s = slot[(static_cast<std::size_t>(i) * side + j) * side + k];
        if (s >= 0) return static_cast<std::uint32_t>(s);
        glm::vec3 p = glm::vec3(i, j, k) / static_cast<float>(n) * 2.0f - 1.0f;  // on the cube [-1, 1]^3
        // Round it: the nearest point of the inner box, pushed out by the corner radius.
        glm::vec3 q = p * half;
        glm::vec3 inner = glm::clamp(q, -(half - radius), half - radius);
        glm::vec3 d = q - inner;
        glm::vec3 pos = glm::length(d) > 1e-6f ? inner + glm::normalize(d) * radius : q;
        float up = (pos.y + half.y) / (2.0f * half.y);
        pos = shape(pos, up);
        glm::vec2 uv{pos.x / (2 * half.x) + 0.5f, pos.z / (2 * half.z) + 0.5f};
        s = static_cast<int>(addVertex(*m, pos, glm::vec3(0, 1, 0), uv));
        if (heights) heights->push_back(up);
        return static_cast<std::uint32_t>(s);
    };
    // Each face as a grid over two axes (u, v) with u x v pointing out of the face.
    struct Face { int axis, sign, u, v; };
    const Face faces[] = {{0, 1, 1, 2}, {0, -1, 2, 1}, {1, 1, 2, 0}, {1, -1, 0, 2}, {2, 1, 0, 1}, {2, -1, 1, 0}};
    for (const Face& f : faces)
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b) {
                auto corner = [&](int da, int db) {
                    int c[3];
                    c[f.axis] = f.sign > 0 ? n : 0;
                    c[f.u] = a + da;
                    c[f.v] = b + db;
                    return vertexAt(c[0], c[1], c[2]);
                };
                std::uint32_t p0 = corner(0, 0), p1 = corner(1, 0), p2 = corner(1, 1), p3 = corner(0, 1);
                m->indices.insert(m->indices.end(), {p0, p1, p2, p0, p2, p3});
            }
    m->recalculateNormals();
    return m;
}

float smooth01(float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return x * x * (3.0f - 2.0f * x);
}

std::shared_ptr<Mesh> buildProfiledBody(glm::vec3 lwh, float roundness, int segments, const MeshShapes::CarProfile& pr,
                                        std::vector<float>* heights);

bool sameProfile(const MeshShapes::CarProfile& a, const MeshShapes::CarProfile& b) {
    return a.waist == b.waist && a.cabin == b.cabin && a.tumblehome == b.tumblehome && a.nose == b.nose && a.tail == b.tail &&
           a.arches == b.arches;
}

// A car's body, glass and stripes are the same lattice, made one after another as its template loads: the last
// one made is kept (per thread) and copied instead of being made again.
std::shared_ptr<Mesh> profiledBody(glm::vec3 lwh, float roundness, int segments, const MeshShapes::CarProfile& pr,
                                   std::vector<float>* heights) {
    struct Last {
        bool valid = false;
        glm::vec3 lwh{0.0f};
        float roundness = 0.0f;
        int segments = 0;
        MeshShapes::CarProfile profile;
        Mesh mesh;
        std::vector<float> heights;
    };
    static thread_local Last last;
    if (!(last.valid && last.lwh == lwh && last.roundness == roundness && last.segments == segments && sameProfile(last.profile, pr))) {
        last.valid = false;
        last.heights.clear();
        auto made = buildProfiledBody(lwh, roundness, segments, pr, &last.heights);
        last.mesh.vertices = std::move(made->vertices);
        last.mesh.normals = std::move(made->normals);
        last.mesh.uvs = std::move(made->uvs);
        last.mesh.indices = std::move(made->indices);
        last.lwh = lwh;
        last.roundness = roundness;
        last.segments = segments;
        last.profile = pr;
        last.valid = true;
    }
    auto m = std::make_shared<Mesh>();
    m->vertices = last.mesh.vertices;
    m->normals = last.mesh.normals;
    m->uvs = last.mesh.uvs;
    m->indices = last.mesh.indices;
    if (heights) *heights = last.heights;
    return m;
}

// The profiled body: a full-length lower body up to the belt line, a cabin above it, decks dropping to the ends
// and the underside lifted round the wheels. Every move keeps the lattice's order, so the surface stays closed.
std::shared_ptr<Mesh> buildProfiledBody(glm::vec3 lwh, float roundness, int segments, const MeshShapes::CarProfile& pr,
                                        std::vector<float>* heights) {
    const int n = std::clamp(segments, 2, 64);
    const glm::vec3 half = glm::max(glm::vec3(lwh.y, lwh.z, lwh.x) * 0.5f, glm::vec3(1e-3f));
    const float radius = std::clamp(roundness, 0.0f, 1.0f) * std::min({half.x, half.y, half.z});
    const float waist = std::clamp(pr.waist, 0.2f, 0.9f);
    // The deck is the one lattice row above the belt line: the cabin is fully drawn in one row up.
    const float deckRise = 1.0f / static_cast<float>(n) / (1.0f - waist) * 1.01f;
    auto shape = [&](glm::vec3 pos, float up) {
        float s = std::max(0.0f, (up - waist) / (1.0f - waist));
        float b = std::clamp(s / deckRise, 0.0f, 1.0f);
        // The cabin stands in from the sides by a shoulder, so the belt line reads as a crease.
        constexpr float kShoulder = 0.09f;
        if (b > 0.0f) {
            float rear = pr.cabin.x + (pr.cabin.z - pr.cabin.x) * s;
            float front = pr.cabin.y + (pr.cabin.w - pr.cabin.y) * s;
            float f = pos.z / half.z * 0.5f + 0.5f;
            float z = (rear + (front - rear) * f) * half.z;
            pos.z += (z - pos.z) * b;
            pos.x *= 1.0f - (kShoulder + pr.tumblehome * s) * b;
        }
        // Bonnet and boot fall towards the ends; the bottom stays where it is.
        float zf = pos.z / half.z;
        float drop = pr.nose * smooth01((zf - 0.35f) / 0.65f) + pr.tail * smooth01((-zf - 0.35f) / 0.65f);
        pos.y -= drop * 2.0f * half.y * std::min(1.0f, up / waist);
        // Wheel arches: squeeze the lower body up onto the arc, in order, so no two rows meet.
        for (const glm::vec3& a : pr.arches) {
            float dz = pos.z - a.x;
            if (std::abs(dz) >= a.z) continue;
            float bottom = -half.y, top = std::max(a.y + a.z + 0.05f, bottom + 0.1f);
            float arc = std::max(bottom, a.y + std::sqrt(a.z * a.z - dz * dz));
            if (pos.y < top && arc < top) pos.y = arc + (pos.y - bottom) * (top - arc) / (top - bottom);
        }
        return pos;
    };
    return latticeBody(n, half, radius, shape, heights);
}

}  // namespace

std::shared_ptr<Mesh> MeshShapes::carBody(float length, float width, float height, float roundness, int segments) {
    const int n = clampSegments(segments, 2, 64);
    const glm::vec3 half = glm::max(glm::vec3(width, height, length) * 0.5f, glm::vec3(1e-3f));
    const float radius = std::clamp(roundness, 0.0f, 1.0f) * std::min({half.x, half.y, half.z});
    auto shape = [&](glm::vec3 pos, float up) {
        // Draw the cabin in above the waist: narrower, and shorter towards a point behind the middle, which
        // slopes the windscreen and the rear window.
        float t = smooth01((up - 0.5f) / 0.5f);
        const float cabinCentre = -0.1f * half.z;
        pos.x *= 1.0f - 0.2f * t;
        pos.z = cabinCentre + (pos.z - cabinCentre) * (1.0f - 0.45f * t);
        return pos;
    };
    return finish(latticeBody(n, half, radius, shape, nullptr), "carbody");
}

std::shared_ptr<Mesh> MeshShapes::carBody(glm::vec3 lwh, float roundness, int segments, const CarProfile& profile) {
    return finish(profiledBody(lwh, roundness, segments, profile, nullptr), "carbody");
}

namespace {

// Whether a face of a profiled body is window glass: a flat panel of the cabin between the deck and the roof's
// curve, less the B pillar (the A and C pillars are where the cabin's corners round off).
struct GlassTest {
    float waist, bPillar, pillarHalf;
    bool operator()(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 face, float height) const {
        float s = (height - waist) / (1.0f - waist);
        if (s < 0.12f || s > 0.82f || std::abs(face.y) > 0.75f) return false;
        float h = glm::length(glm::vec2(face.x, face.z));
        if (std::abs(face.x) < 0.95f * h && std::abs(face.z) < 0.95f * h) return false;
        if (std::abs(face.x) >= 0.95f * h) {
            float lo = std::min({a.z, b.z, c.z, d.z}), hi = std::max({a.z, b.z, c.z, d.z});
            if (hi > bPillar - pillarHalf && lo < bPillar + pillarHalf) return false;
        }
        return true;
    }
};

// Copies the faces of a profiled body that `keep` picks, each vertex pushed `offset` out along its normal so the
// copy never fights the paint for depth.
template <class Keep>
std::shared_ptr<Mesh> bodyLayer(glm::vec3 lwh, float roundness, int segments, const MeshShapes::CarProfile& profile,
                                float offset, Keep keep, const char* name) {
    std::vector<float> heights;
    auto body = profiledBody(lwh, roundness, segments, profile, &heights);
    const float waist = std::clamp(profile.waist, 0.2f, 0.9f);
    const float halfLength = std::max(lwh.x * 0.5f, 1e-3f);
    GlassTest glass{waist, (profile.cabin.y - (profile.cabin.y - profile.cabin.x) / 3.0f) * halfLength, 0.04f * lwh.x / 4.2f};
    auto m = std::make_shared<Mesh>();
    // The lattice comes as quads (two triangles each); a quad is kept or left whole, so edges follow the grid.
    for (std::size_t i = 0; i + 5 < body->indices.size(); i += 6) {
        std::uint32_t id[4] = {body->indices[i], body->indices[i + 1], body->indices[i + 2], body->indices[i + 5]};
        glm::vec3 a = body->vertices[id[0]], b = body->vertices[id[1]], c = body->vertices[id[2]], d = body->vertices[id[3]];
        glm::vec3 face = glm::cross(c - a, d - b);
        if (glm::dot(face, face) < 1e-14f) continue;
        face = glm::normalize(face);
        float height = (heights[id[0]] + heights[id[1]] + heights[id[2]] + heights[id[3]]) / 4.0f;
        if (!keep(a, b, c, face, height, glass(a, b, c, d, face, height))) continue;
        auto base = static_cast<std::uint32_t>(m->vertices.size());
        for (std::uint32_t v : id) {
            glm::vec3 n = body->normals[v];
            addVertex(*m, body->vertices[v] + n * offset, n, body->uvs[v]);
        }
        for (std::size_t k = 0; k < 6; ++k) {
            std::uint32_t src = body->indices[i + k];
            std::uint32_t local = src == id[0] ? 0 : src == id[1] ? 1 : src == id[2] ? 2 : 3;
            m->indices.push_back(base + local);
        }
    }
    return finish(m, name);
}

}  // namespace

std::shared_ptr<Mesh> MeshShapes::carGlass(glm::vec3 lwh, float roundness, int segments, const CarProfile& profile) {
    return bodyLayer(lwh, roundness, segments, profile, 0.012f,
                     [](glm::vec3, glm::vec3, glm::vec3, glm::vec3, float, bool isGlass) { return isGlass; }, "carglass");
}

std::shared_ptr<Mesh> MeshShapes::carStripes(glm::vec3 lwh, float roundness, int segments, const CarProfile& profile,
                                             glm::vec2 band) {
    const float halfWidth = std::max(lwh.y * 0.5f, 1e-3f);
    auto keep = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 face, float, bool isGlass) {
        float x = std::abs(a.x + b.x + c.x) / 3.0f / halfWidth;
        return !isGlass && face.y > 0.25f && x >= band.x && x <= band.y;
    };
    return bodyLayer(lwh, roundness, segments, profile, 0.006f, keep, "carstripes");
}

namespace {

// A closed surface of revolution about X: `profile` is a loop of (radius, x) points; `depth` may move a point
// along X by its angle (for spokes). Each profile corner gets its own ring, so shoulders stay crisp.
template <class Depth>
std::shared_ptr<Mesh> lathe(const std::vector<glm::vec2>& profile, int segments, Depth depth) {
    auto m = std::make_shared<Mesh>();
    const int s = std::clamp(segments, 3, 256);
    const int corners = static_cast<int>(profile.size());
    // Each span of the profile gets its own pair of rings, so its normals bend round the axle but not over the
    // profile's corners: shoulders, lips and pockets stay crisp.
    for (int r = 0; r < corners; ++r) {
        const int r2 = (r + 1) % corners;
        auto ring = [&](int k) {
            std::vector<std::uint32_t> ids;
            for (int i = 0; i <= s; ++i) {
                float a = kTwoPi * static_cast<float>(i % s) / static_cast<float>(s);
                glm::vec2 p = profile[static_cast<std::size_t>(k)];
                ids.push_back(addVertex(*m, {p.y + depth(k, a), std::cos(a) * p.x, std::sin(a) * p.x}, {1, 0, 0},
                                        {static_cast<float>(i) / static_cast<float>(s), static_cast<float>(k) / static_cast<float>(corners)}));
            }
            return ids;
        };
        std::vector<std::uint32_t> lo = ring(r), hi = ring(r2);
        for (int i = 0; i < s; ++i) {
            std::uint32_t a = lo[i], b = lo[i + 1], c = hi[i + 1], d = hi[i];
            for (auto [p, q, w] : {std::array<std::uint32_t, 3>{a, b, c}, std::array<std::uint32_t, 3>{a, c, d}}) {
                glm::vec3 nrm = glm::cross(m->vertices[q] - m->vertices[p], m->vertices[w] - m->vertices[p]);
                if (glm::dot(nrm, nrm) < 1e-14f) continue;
                m->indices.insert(m->indices.end(), {p, q, w});
            }
        }
    }
    m->recalculateNormals();
    return m;
}

}  // namespace

std::shared_ptr<Mesh> MeshShapes::tyre(glm::vec3 size, int segments) {
    // Tread, rounded shoulders, bulging side walls, and the bore the rim sits in; counter-clockwise in (x, r).
    const std::vector<glm::vec2> loop = {
        {0.28f, -0.40f}, {0.38f, -0.50f}, {0.45f, -0.48f}, {0.49f, -0.42f}, {0.50f, -0.32f},
        {0.50f, 0.32f},  {0.49f, 0.42f},  {0.45f, 0.48f},  {0.38f, 0.50f},  {0.28f, 0.40f}};
    auto m = lathe(loop, segments, [](int, float) { return 0.0f; });
    scaleShape(*m, size);
    m->recalculateNormals();
    return finish(m, "tyre");
}

std::shared_ptr<Mesh> MeshShapes::rim(glm::vec3 size, int segments) {
    // Lip, spoke face, hub; the same on the inner side. Spoke pockets are the face pushed in between five spokes.
    const std::vector<glm::vec2> loop = {
        {0.00f, -0.45f}, {0.30f, -0.40f}, {0.44f, -0.46f}, {0.50f, -0.50f}, {0.50f, 0.50f}, {0.44f, 0.46f},
        {0.40f, 0.40f},  {0.16f, 0.44f},  {0.09f, 0.50f},  {0.00f, 0.50f}};
    auto pocket = [](int ring, float a) {
        float spoke = std::pow(std::abs(std::cos(a * 2.5f)), 2.0f);  // 1 on a spoke, 0 between
        if (ring == 6 || ring == 7) return -0.2f * (1.0f - spoke) * (ring == 6 ? 0.8f : 1.0f);
        if (ring == 1) return 0.25f * (1.0f - spoke);
        return 0.0f;
    };
    auto m = lathe(loop, segments, pocket);
    scaleShape(*m, size);
    m->recalculateNormals();
    return finish(m, "rim");
}

namespace {

glm::vec3 readSize(const nlohmann::json& j, const std::string& file, std::size_t count, glm::vec3 fallback) {
    if (!j.contains("size")) return fallback;
    const auto& s = j["size"];
    std::string expected = count == 2 ? "[x, z] in metres, each above 0" : "three sizes in metres, each above 0";
    if (!s.is_array() || s.size() != count) throw DataError(file, "/size", expected);
    glm::vec3 out(1.0f);
    for (std::size_t i = 0; i < count; ++i) {
        if (!s[i].is_number() || !(s[i].get<double>() > 0.0) || s[i].get<double>() > 1e5)
            throw DataError(file, "/size/" + std::to_string(i), "a size in metres above 0");
        out[static_cast<int>(i)] = s[i].get<float>();
    }
    return out;
}

}  // namespace

namespace {

float readNumber(const nlohmann::json& j, const std::string& file, const std::string& pointer, double lo, double hi) {
    if (!j.is_number() || j.get<double>() < lo || j.get<double>() > hi)
        throw DataError(file, pointer, "a number from " + std::to_string(lo).substr(0, 5) + " to " + std::to_string(hi).substr(0, 5));
    return j.get<float>();
}

MeshShapes::CarProfile readProfile(const nlohmann::json& j, const std::string& file) {
    MeshShapes::CarProfile p;
    if (!j.is_object()) throw DataError(file, "/profile", "an object (waist, cabin, tumblehome, nose, tail, arches)");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string at = "/profile/" + k;
        if (k == "waist") {
            p.waist = readNumber(*it, file, at, 0.2, 0.9);
        } else if (k == "tumblehome") {
            p.tumblehome = readNumber(*it, file, at, 0.0, 0.6);
        } else if (k == "nose") {
            p.nose = readNumber(*it, file, at, 0.0, 0.4);
        } else if (k == "tail") {
            p.tail = readNumber(*it, file, at, 0.0, 0.4);
        } else if (k == "cabin") {
            if (!it->is_array() || it->size() != 4) throw DataError(file, at, "four fractions of the half-length from -1 to 1");
            for (int i = 0; i < 4; ++i) p.cabin[i] = readNumber((*it)[static_cast<std::size_t>(i)], file, at + "/" + std::to_string(i), -1.0, 1.0);
            if (!(p.cabin.x < p.cabin.y) || !(p.cabin.z < p.cabin.w)) throw DataError(file, at, "the cabin's rear before its front");
        } else if (k == "arches") {
            if (!it->is_array() || it->size() > 8) throw DataError(file, at, "up to eight arches, each [z, y, radius]");
            for (std::size_t i = 0; i < it->size(); ++i) {
                const auto& a = (*it)[i];
                const std::string ai = at + "/" + std::to_string(i);
                if (!a.is_array() || a.size() != 3) throw DataError(file, ai, "an arch: [z, y, radius] in metres");
                p.arches.emplace_back(readNumber(a[0], file, ai + "/0", -1e3, 1e3), readNumber(a[1], file, ai + "/1", -1e3, 1e3),
                                      readNumber(a[2], file, ai + "/2", 0.01, 10.0));
            }
        } else {
            throw DataError(file, at, "a profile key (waist, cabin, tumblehome, nose, tail, arches)");
        }
    }
    return p;
}

}  // namespace

namespace {

// A car's body, glass or stripes whose geometry waits for its first reader; the description is already checked.
std::shared_ptr<Mesh> builtLater(const char* name, std::function<std::shared_ptr<Mesh>()> build) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    m->buildLater(std::move(build));
    return m;
}

}  // namespace

std::shared_ptr<Mesh> MeshShapes::fromDescription(const nlohmann::json& j, const std::string& file) {
    return fromDescription(j, file, false);
}

std::shared_ptr<Mesh> MeshShapes::fromDescription(const nlohmann::json& j, const std::string& file, bool later) {
    const char* shapes = "a shape: box, cylinder, wheel, tyre, rim, plane, ramp, sphere, carbody, carglass or carstripes";
    if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string()) throw DataError(file, "/shape", shapes);
    std::string shape = j["shape"].get<std::string>();
    if (shape == "carglass" || shape == "carstripes") {
        // The windows or stripes of a body described in another file; that file must describe a profiled body.
        glm::vec2 band{0.08f, 0.3f};
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "band" && shape == "carstripes") {
                if (!it->is_array() || it->size() != 2) throw DataError(file, "/band", "[inner, outer], fractions of the half-width");
                band = {readNumber((*it)[0], file, "/band/0", 0.0, 1.0), readNumber((*it)[1], file, "/band/1", 0.0, 1.0)};
                if (!(band.x < band.y)) throw DataError(file, "/band", "the inner edge inside the outer one");
            } else if (it.key() != "shape" && it.key() != "body") {
                throw DataError(file, "/" + it.key(), shape == "carglass" ? "a glass key (shape, body)" : "a stripes key (shape, body, band)");
            }
        }
        if (!j.contains("body") || !j["body"].is_string()) throw DataError(file, "/body", "the name of a carbody description");
        const std::string body = j["body"].get<std::string>();
        const std::string bodyFile = "meshes/" + body + ".json";
        std::string path;
        try {
            path = Assets::pathOf(bodyFile);
        } catch (const DataError&) {
            throw DataError(file, "/body", "the name of a carbody description in assets/meshes");
        }
        if (!std::filesystem::exists(path)) throw DataError(file, "/body", "the name of a carbody description in assets/meshes");
        nlohmann::json b = readAssetJson(bodyFile);
        if (!b.is_object() || b.value("shape", "") != "carbody" || !b.contains("profile"))
            throw DataError(file, "/body", "a carbody description with a profile");
        (void)fromDescription(b, "assets/" + bodyFile, true);  // validates it without building it
        int segments = b.contains("segments") ? b["segments"].get<int>() : 24;
        float roundness = b.contains("roundness") ? b["roundness"].get<float>() : 0.3f;
        glm::vec3 lwh = readSize(b, "assets/" + bodyFile, 3, {4.2f, 1.8f, 0.75f});
        MeshShapes::CarProfile profile = readProfile(b["profile"], "assets/" + bodyFile);
        if (shape == "carglass") {
            if (later) return builtLater("carglass", [=] { return carGlass(lwh, roundness, segments, profile); });
            return carGlass(lwh, roundness, segments, profile);
        }
        if (later) return builtLater("carstripes", [=] { return carStripes(lwh, roundness, segments, profile, band); });
        return carStripes(lwh, roundness, segments, profile, band);
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "shape" && it.key() != "size" && it.key() != "roundness" && it.key() != "segments" && it.key() != "profile")
            throw DataError(file, "/" + it.key(), "a mesh key (shape, size, roundness, segments, profile)");
    int segments = -1;
    if (j.contains("segments")) {
        if (!j["segments"].is_number_integer() || j["segments"].get<int>() < 1 || j["segments"].get<int>() > 256)
            throw DataError(file, "/segments", "a whole number from 1 to 256");
        segments = j["segments"].get<int>();
    }
    auto seg = [&](int def) { return segments > 0 ? segments : def; };
    std::shared_ptr<Mesh> m;
    if (shape != "carbody" && j.contains("profile")) throw DataError(file, "/profile", "a profile only for the carbody shape");
    if (shape == "carbody") {
        glm::vec3 lwh = readSize(j, file, 3, {4.2f, 1.8f, 0.75f});
        float roundness = 0.3f;
        if (j.contains("roundness")) {
            if (!j["roundness"].is_number() || j["roundness"].get<double>() < 0 || j["roundness"].get<double>() > 1)
                throw DataError(file, "/roundness", "a number from 0 to 1");
            roundness = j["roundness"].get<float>();
        }
        if (j.contains("profile")) {
            MeshShapes::CarProfile profile = readProfile(j["profile"], file);
            const int n = seg(24);
            if (later) return builtLater("carbody", [=] { return carBody(lwh, roundness, n, profile); });
            m = carBody(lwh, roundness, n, profile);
        }
        else
            m = carBody(lwh.x, lwh.y, lwh.z, roundness, seg(24));
    } else if (j.contains("roundness")) {
        throw DataError(file, "/roundness", "roundness only for the carbody shape");
    } else if (shape == "box") {
        m = box(readSize(j, file, 3, glm::vec3(1.0f)));
    } else if (shape == "cylinder") {
        m = cylinder(readSize(j, file, 3, glm::vec3(1.0f)), seg(24));
    } else if (shape == "wheel") {
        m = wheel(readSize(j, file, 3, glm::vec3(1.0f)), seg(32));
    } else if (shape == "tyre") {
        m = tyre(readSize(j, file, 3, glm::vec3(1.0f)), seg(20));
    } else if (shape == "rim") {
        m = rim(readSize(j, file, 3, glm::vec3(1.0f)), seg(20));
    } else if (shape == "plane") {
        glm::vec3 s = readSize(j, file, 2, glm::vec3(1.0f));
        m = plane({s.x, s.y}, seg(10));
    } else if (shape == "ramp") {
        m = ramp(readSize(j, file, 3, glm::vec3(1.0f)));
    } else if (shape == "sphere") {
        m = sphere(readSize(j, file, 3, glm::vec3(1.0f)), seg(24));
    } else {
        throw DataError(file, "/shape", shapes);
    }
    return m;
}

std::shared_ptr<Mesh> MeshShapes::fromName(const std::string& name) {
    if (name == "box") return box();
    if (name == "cylinder") return cylinder();
    if (name == "wheel") return wheel();
    if (name == "plane") return plane();
    if (name == "ramp") return ramp();
    if (name == "sphere") return sphere();
    if (name == "tyre") return tyre();
    if (name == "rim") return rim();
    if (name.rfind("carbody:", 0) == 0) {
        std::string dims = name.substr(8);
        float v[3];
        std::size_t pos = 0;
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            std::size_t end = i < 2 ? dims.find('x', pos) : dims.size();
            if (end == std::string::npos || end == pos) { ok = false; break; }
            std::string part = dims.substr(pos, end - pos);
            std::size_t used = 0;
            try {
                v[i] = std::stof(part, &used);
            } catch (const std::exception&) {
                ok = false;
            }
            ok = ok && used == part.size() && v[i] > 0.0f && v[i] < 1e5f;
            pos = end + 1;
        }
        if (!ok) throw DataError("mesh \"" + name + "\"", "", "carbody:<length>x<width>x<height>, sizes in metres above 0");
        return carBody(v[0], v[1], v[2]);
    }
    std::string path;
    try {
        path = Assets::pathOf("meshes/" + name + ".json");
    } catch (const DataError&) {
        return nullptr;
    }
    if (!std::filesystem::exists(path)) return nullptr;
    return fromDescription(readAssetJson("meshes/" + name + ".json"), "assets/meshes/" + name + ".json", true);
}

}  // namespace sk
