/*
 * Keeps enabled renderers in a shared list and caches the two things drawing asks for, the mesh
 * filter and the world matrix.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Object.h"
#include "engine/render/MeshFilter.h"

namespace sk {

void MeshRenderer::describe(Builder<MeshRenderer>& t) {
    t.field("material", &MeshRenderer::material)
        .field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
}

void MeshRenderer::onEnable() { EnabledList<MeshRenderer>::add(this); }
void MeshRenderer::onDisable() { EnabledList<MeshRenderer>::remove(this); }
// Also removed here, so the list cannot keep a pointer to a destroyed renderer.
MeshRenderer::~MeshRenderer() { EnabledList<MeshRenderer>::remove(this); }

const MeshFilter* MeshRenderer::filter() const {
    if (MeshFilter* f = filter_.get()) return f;
    // With no filter on the object the result stays null, and the next call searches again.
    filter_.reset(object().getComponent<MeshFilter>());
    return filter_.get();
}

const glm::mat4& MeshRenderer::worldMatrix() const {
    std::uint64_t stamp = transform().worldChangeStamp();
    if (stamp != matrixStamp_) {
        matrix_ = transform().localToWorld();
        matrixStamp_ = stamp;
    }
    return matrix_;
}

}  // namespace sk
