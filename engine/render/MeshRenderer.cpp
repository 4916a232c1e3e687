#include "engine/render/MeshRenderer.h"

#include "engine/core/Object.h"

namespace sk {

void MeshRenderer::describe(Builder<MeshRenderer>& t) {
    t.field("material", &MeshRenderer::material)
        .field("materials", &MeshRenderer::materials)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows);
}

void MeshRenderer::onEnable() { EnabledList<MeshRenderer>::add(this); }
void MeshRenderer::onDisable() { EnabledList<MeshRenderer>::remove(this); }
MeshRenderer::~MeshRenderer() { EnabledList<MeshRenderer>::remove(this); }

}  // namespace sk
