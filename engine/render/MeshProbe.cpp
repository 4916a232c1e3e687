/*
 * Summarises the meshes under an object as JSON, so that two states of a shape can be compared. It
 * first gathers the filters that draw something, then makes one pass that hashes vertex positions
 * and merges bounds. Positions are hashed untransformed, so moving a child changes the bounds but
 * not the checksum.
 */
#include "engine/render/MeshProbe.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/render/MeshFilter.h"

namespace sk {

namespace {
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

void hashFloat(std::uint64_t& h, float f) {
    std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    for (int i = 0; i < 4; ++i) {
        // Shifting takes the low byte first on any processor. Bits are hashed, not values, so 0.0
        // and -0.0 give different checksums.
        h ^= (bits >> (8 * i)) & 0xffu;
        h *= kFnvPrime;
    }
}

// Depth first, the object before its children: scene order.
void collect(Object& o, std::vector<MeshFilter*>& out) {
    // drawnMesh() also builds waiting geometry, which lets describeMesh read the vertices
    // directly.
    for (MeshFilter* m : o.getComponents<MeshFilter>())
        if (m->drawnMesh()) out.push_back(m);
    for (Object* child : o.children()) collect(*child, out);
}

nlohmann::json vec(glm::vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }
}  // namespace

nlohmann::json describeMesh(Object& o) {
    std::vector<MeshFilter*> filters;
    collect(o, filters);
    if (filters.empty()) return {{"ok", false}, {"error", "\"" + o.path() + "\" has no mesh"}};

    std::uint64_t hash = kFnvOffset;
    std::size_t vertices = 0;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    const glm::mat4 toObject = o.transform().worldToLocal();
    for (MeshFilter* filter : filters) {
        const Mesh& mesh = *filter->drawnMesh();
        vertices += mesh.vertices.size();
        for (const glm::vec3& v : mesh.vertices) {
            hashFloat(hash, v.x);
            hashFloat(hash, v.y);
            hashFloat(hash, v.z);
        }
        // The object's own mesh is already in its axes; no round trip through the world.
        const glm::mat4 meshToObject =
            &filter->object() == &o ? glm::mat4(1.0f) : toObject * filter->transform().localToWorld();
        // Stored bounds, not measured here: vertices edited without recalculateBounds alter the
        // checksum but leave these stale.
        const Bounds& b = mesh.bounds();
        for (int corner = 0; corner < 8; ++corner) {
            // Each bit of the corner number picks a side on one axis: 5 is binary 101, giving (+,
            // -, +). All eight are needed because a rotation can make any corner the outermost.
            glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
            glm::vec3 p = glm::vec3(meshToObject * glm::vec4(b.center + sign * b.extents, 1.0f));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    // Sixteen digits and the terminating zero.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return {{"ok", true},
            {"meshes", filters.size()},
            {"vertexCount", vertices},
            {"bounds", {{"center", vec((lo + hi) * 0.5f)}, {"extents", vec((hi - lo) * 0.5f)}}},
            {"checksum", hex}};
}

}  // namespace sk
