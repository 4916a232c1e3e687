/*
 * Vertices are sorted once along a space-filling curve and cut into fixed runs, whose boxes are
 * then kept up to date as the mesh deforms. Boxes are built upward, vertices to blocks to groups,
 * so a group must be refitted after its blocks. A caller runs prepare before reading the index and
 * sync after its own edit; otherwise the next prepare sees a moved version and refreshes every box
 * again.
 */
#include "game/effects/DentIndex.h"

#include <algorithm>
#include <cmath>

namespace sk {

namespace {

// Spreads the low 10 bits of x two bits apart, for interleaving three axes.
std::uint32_t spread(std::uint32_t x) {
    // Ten bits per axis fill 30 bits of the code. Each step doubles the gaps until two zero bits
    // follow every input bit: 3 (binary 11) becomes 9 (binary 1001).
    x &= 0x3ffu;
    x = (x | (x << 16)) & 0x030000ffu;
    x = (x | (x << 8)) & 0x0300f00fu;
    x = (x | (x << 4)) & 0x030c30c3u;
    x = (x | (x << 2)) & 0x09249249u;
    return x;
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void DentIndex::prepare(const std::shared_ptr<Mesh>& mesh) {
    if (mesh_.lock() != mesh || order_.size() != mesh->vertices.size()) {
        mesh_ = mesh;
        build(mesh->vertices);
        sync(*mesh);
    } else if (version_ != mesh->version()) {
        refresh(mesh->vertices);
        sync(*mesh);
    }
}

void DentIndex::build(const std::vector<glm::vec3>& vertices) {
    const std::size_t n = vertices.size();
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const glm::vec3& v : vertices)
        if (finite(v)) lo = glm::min(lo, v), hi = glm::max(hi, v);
    const glm::vec3 size = hi - lo;
    // An axis with no extent keeps scale 0, so a flat mesh does not divide by zero.
    glm::vec3 scale(0.0f);
    for (int a = 0; a < 3; ++a)
        if (size[a] > 0.0f) scale[a] = 1023.0f / size[a];
    // Sorted along a curve that keeps neighbours together, so each run of kBlock vertices is a small patch.
    std::vector<std::uint64_t> keyed(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3& v = vertices[i];
        std::uint32_t code = 0;
        if (finite(v)) {
            const glm::vec3 q = glm::clamp((v - lo) * scale, glm::vec3(0.0f), glm::vec3(1023.0f));
            code = spread(static_cast<std::uint32_t>(q.x)) | spread(static_cast<std::uint32_t>(q.y)) << 1 |
                   spread(static_cast<std::uint32_t>(q.z)) << 2;
        }
        // The curve code sits in the high half and the vertex index in the low half, so sorting
        // orders by place, breaks ties by index, and the cast below recovers the index. Vertices
        // that are not finite keep code 0.
        keyed[i] = static_cast<std::uint64_t>(code) << 32 | static_cast<std::uint32_t>(i);
    }
    std::sort(keyed.begin(), keyed.end());
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<std::uint32_t>(keyed[i]);
    refresh(vertices);
}

void DentIndex::refresh(const std::vector<glm::vec3>& vertices) {
    // Both divisions round up so a partly filled last block or group still gets a box: 2560
    // vertices make 40 blocks and 2 groups.
    const std::size_t blocks = (order_.size() + kBlock - 1) / kBlock, groups = (blocks + kGroup - 1) / kGroup;
    blockLo_.resize(blocks);
    blockHi_.resize(blocks);
    groupLo_.resize(groups);
    groupHi_.resize(groups);
    for (std::size_t b = 0; b < blocks; ++b) refitBlock(b, vertices);
    for (std::size_t g = 0; g < groups; ++g) refitGroup(g);
}

void DentIndex::refitBlock(std::size_t b, const std::vector<glm::vec3>& vertices) {
    // glm::min(lo, v) keeps lo where v is NaN: such a vertex widens nothing, and no dent reaches it.
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (const std::uint32_t* i = begin(b); i != end(b); ++i) {
        lo = glm::min(lo, vertices[*i]);
        hi = glm::max(hi, vertices[*i]);
    }
    blockLo_[b] = lo;
    blockHi_[b] = hi;
}

void DentIndex::refitGroup(std::size_t g) {
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (std::size_t b = firstBlock(g); b < endBlock(g); ++b) {
        lo = glm::min(lo, blockLo_[b]);
        hi = glm::max(hi, blockHi_[b]);
    }
    groupLo_[g] = lo;
    groupHi_[g] = hi;
}

// With no groups the result stays inverted, lo at +infinity and hi at -infinity.
void DentIndex::fold(glm::vec3& lo, glm::vec3& hi) const {
    lo = glm::vec3(INFINITY);
    hi = glm::vec3(-INFINITY);
    for (std::size_t g = 0; g < groups(); ++g) {
        lo = glm::min(lo, groupLo_[g]);
        hi = glm::max(hi, groupHi_[g]);
    }
}

}  // namespace sk
