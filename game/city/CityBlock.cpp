#include "game/city/CityBlock.h"

#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace sk {

namespace {

// A flat quad at centre c spanning +-u and +-v, facing u x v (counter-clockwise seen from outside).
void quad(Mesh& m, glm::vec3 c, glm::vec3 u, glm::vec3 v) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const glm::vec3 n = glm::normalize(glm::cross(u, v));
    const glm::vec3 p[] = {c - u - v, c + u - v, c + u + v, c - u + v};
    const glm::vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        m.vertices.push_back(p[i]);
        m.normals.push_back(n);
        m.uvs.push_back(uv[i]);
    }
    for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// The four sides of a box from y0 to y1, grown outward by `out`, and its top when asked.
void sides(Mesh& m, glm::vec3 centre, glm::vec3 half, float y0, float y1, float out, bool top) {
    const float hx = half.x + out, hz = half.z + out, hy = (y1 - y0) * 0.5f, cy = (y0 + y1) * 0.5f;
    const glm::vec3 c(centre.x, cy, centre.z), X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
    quad(m, c + Z * hz, X * hx, Y * hy);
    quad(m, c - Z * hz, Y * hy, X * hx);
    quad(m, c + X * hx, Y * hy, Z * hz);
    quad(m, c - X * hx, Z * hz, Y * hy);
    if (top) quad(m, glm::vec3(centre.x, y1, centre.z), Z * hz, X * hx);
}

std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, std::string name) {
    m->name = std::move(name);
    m->recalculateBounds();
    return m;
}

}  // namespace

void CityBlock::describe(Builder<CityBlock>& t) {
    t.field("buildings", &CityBlock::buildings)
        .field("walls", &CityBlock::walls)
        .field("windows", &CityBlock::windows)
        .field("floorHeight", &CityBlock::floorHeight, 1, 1000)
        .field("windowHeight", &CityBlock::windowHeight, 0, 1000)
        .field("groundFloor", &CityBlock::groundFloor, 0, 1e4);
}

void CityBlock::onCreate() {
    for (std::size_t i = 0; i < walls.size(); ++i)
        if (MeshFilter* f = walls[i].get()) f->setSharedMesh(wallMesh(static_cast<std::int32_t>(i)));
    if (MeshFilter* f = windows.get()) f->setSharedMesh(windowMesh());
}

std::shared_ptr<Mesh> CityBlock::wallMesh(std::int32_t paint) const {
    auto m = std::make_shared<Mesh>();
    for (const CityBuilding& b : buildings)
        if (b.paint == paint) sides(*m, b.position, b.size * 0.5f, b.position.y, b.position.y + b.size.y, 0.0f, true);
    return finish(m, object().name() + " walls " + std::to_string(paint));
}

std::shared_ptr<Mesh> CityBlock::windowMesh() const {
    auto m = std::make_shared<Mesh>();
    // Bands stand 4 cm proud of the wall so they never flicker against it.
    for (const CityBuilding& b : buildings) {
        const float top = b.position.y + b.size.y - 1.0f;
        for (float y = b.position.y + groundFloor; y + windowHeight <= top; y += floorHeight) {
            sides(*m, b.position, b.size * 0.5f, y, y + windowHeight, 0.04f, false);
            // Far from the origin a float cannot tell one floor from the next (at 4e9 m its step is 512 m): the
            // bands would all land on this one and never reach the top, so they stop here.
            if (!(y + floorHeight > y)) break;
        }
    }
    return finish(m, object().name() + " windows");
}

}  // namespace sk
