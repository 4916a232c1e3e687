#pragma once
// game/effects: the vertices of one deformable mesh grouped into small blocks that lie close together, and the
// blocks into groups, each with the box of its vertices as they are now. A dent visits only the groups and blocks
// within its reach, and the mesh's bounds are folded from the groups' boxes instead of from every vertex.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace sk {

class DentIndex {
public:
    static constexpr std::size_t kBlock = 64;  // vertices per block
    static constexpr std::size_t kGroup = 32;  // blocks per group

    // Makes the index fit the mesh as it is now: built when it was made for another mesh or vertex count, its
    // boxes refreshed when something else edited the mesh (its version moved) since the last sync().
    void prepare(const std::shared_ptr<Mesh>& mesh);
    // Records the mesh's version after the index's own edit (a dent) or after the boxes were refreshed.
    void sync(const Mesh& mesh) { version_ = mesh.version(); }
    // Boxes again from the vertices, keeping the blocks (for vertices that moved but kept their count).
    void refresh(const std::vector<glm::vec3>& vertices);

    std::size_t blocks() const { return blockLo_.size(); }
    std::size_t groups() const { return groupLo_.size(); }
    // The vertex indices of block b, and the blocks of group g.
    const std::uint32_t* begin(std::size_t b) const { return order_.data() + b * kBlock; }
    const std::uint32_t* end(std::size_t b) const { return order_.data() + std::min(order_.size(), (b + 1) * kBlock); }
    std::size_t firstBlock(std::size_t g) const { return g * kGroup; }
    std::size_t endBlock(std::size_t g) const { return std::min(blocks(), (g + 1) * kGroup); }
    const glm::vec3& blockLo(std::size_t b) const { return blockLo_[b]; }
    const glm::vec3& blockHi(std::size_t b) const { return blockHi_[b]; }
    const glm::vec3& groupLo(std::size_t g) const { return groupLo_[g]; }
    const glm::vec3& groupHi(std::size_t g) const { return groupHi_[g]; }
    // The box of block b again from its vertices (after some of them moved), and of group g from its blocks.
    void refitBlock(std::size_t b, const std::vector<glm::vec3>& vertices);
    void refitGroup(std::size_t g);
    // The box of every vertex that has a number (what the mesh's bounds are).
    void fold(glm::vec3& lo, glm::vec3& hi) const;

private:
    void build(const std::vector<glm::vec3>& vertices);

    std::weak_ptr<Mesh> mesh_;  // weak: a new mesh at a freed one's address is not taken for it
    std::uint64_t version_ = 0;
    std::vector<std::uint32_t> order_;  // vertex indices, block by block
    std::vector<glm::vec3> blockLo_, blockHi_, groupLo_, groupHi_;
};

}  // namespace sk
