#include "engine/render/MeshShapes.h"

#include <algorithm>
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

std::shared_ptr<Mesh> MeshShapes::carBody(float length, float width, float height, float roundness, int segments) {
    const int n = clampSegments(segments, 2, 64);
    const glm::vec3 half = glm::max(glm::vec3(width, height, length) * 0.5f, glm::vec3(1e-3f));
    const float radius = std::clamp(roundness, 0.0f, 1.0f) * std::min({half.x, half.y, half.z});
    auto m = std::make_shared<Mesh>();

    // The surface of a lattice cube, one vertex per lattice point (shared by the faces that meet there).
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
        // Draw the cabin in above the waist: narrower, and shorter towards a point behind the middle, which
        // slopes the windscreen and the rear window.
        float up = (pos.y + half.y) / (2.0f * half.y);
        float t = std::clamp((up - 0.5f) / 0.5f, 0.0f, 1.0f);
        t = t * t * (3.0f - 2.0f * t);
        const float cabinCentre = -0.1f * half.z;
        pos.x *= 1.0f - 0.2f * t;
        pos.z = cabinCentre + (pos.z - cabinCentre) * (1.0f - 0.45f * t);
        s = static_cast<int>(addVertex(*m, pos, glm::vec3(0, 1, 0), {pos.x / (2 * half.x) + 0.5f, pos.z / (2 * half.z) + 0.5f}));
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
    return finish(m, "carbody");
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

std::shared_ptr<Mesh> MeshShapes::fromDescription(const nlohmann::json& j, const std::string& file) {
    if (!j.is_object() || !j.contains("shape") || !j["shape"].is_string())
        throw DataError(file, "/shape", "a shape: box, cylinder, wheel, plane, ramp, sphere or carbody");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "shape" && it.key() != "size" && it.key() != "roundness" && it.key() != "segments")
            throw DataError(file, "/" + it.key(), "a mesh key (shape, size, roundness, segments)");
    std::string shape = j["shape"].get<std::string>();
    int segments = -1;
    if (j.contains("segments")) {
        if (!j["segments"].is_number_integer() || j["segments"].get<int>() < 1 || j["segments"].get<int>() > 256)
            throw DataError(file, "/segments", "a whole number from 1 to 256");
        segments = j["segments"].get<int>();
    }
    auto seg = [&](int def) { return segments > 0 ? segments : def; };
    std::shared_ptr<Mesh> m;
    if (shape == "carbody") {
        glm::vec3 lwh = readSize(j, file, 3, {4.2f, 1.8f, 0.75f});
        float roundness = 0.3f;
        if (j.contains("roundness")) {
            if (!j["roundness"].is_number() || j["roundness"].get<double>() < 0 || j["roundness"].get<double>() > 1)
                throw DataError(file, "/roundness", "a number from 0 to 1");
            roundness = j["roundness"].get<float>();
        }
        m = carBody(lwh.x, lwh.y, lwh.z, roundness, seg(24));
    } else if (j.contains("roundness")) {
        throw DataError(file, "/roundness", "roundness only for the carbody shape");
    } else if (shape == "box") {
        m = box(readSize(j, file, 3, glm::vec3(1.0f)));
    } else if (shape == "cylinder") {
        m = cylinder(readSize(j, file, 3, glm::vec3(1.0f)), seg(24));
    } else if (shape == "wheel") {
        m = wheel(readSize(j, file, 3, glm::vec3(1.0f)), seg(32));
    } else if (shape == "plane") {
        glm::vec3 s = readSize(j, file, 2, glm::vec3(1.0f));
        m = plane({s.x, s.y}, seg(10));
    } else if (shape == "ramp") {
        m = ramp(readSize(j, file, 3, glm::vec3(1.0f)));
    } else if (shape == "sphere") {
        m = sphere(readSize(j, file, 3, glm::vec3(1.0f)), seg(24));
    } else {
        throw DataError(file, "/shape", "a shape: box, cylinder, wheel, plane, ramp, sphere or carbody");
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
    return fromDescription(readAssetJson("meshes/" + name + ".json"), "assets/meshes/" + name + ".json");
}

}  // namespace sk
