#pragma once
// engine/render: draws the object's MeshFilter mesh with shared materials.
#include <memory>
#include <vector>

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Material.h"

namespace sk {

class MeshFilter;

class MeshRenderer : public Component {
    SK_COMPONENT(MeshRenderer)
public:
    std::shared_ptr<Material> material;                 // used when `materials` is empty
    std::vector<std::shared_ptr<Material>> materials;   // when set, the mesh is drawn once with each, in order
    bool castShadows = true;
    bool receiveShadows = true;

    static void describe(Builder<MeshRenderer>& t);
    void onEnable() override;
    void onDisable() override;
    ~MeshRenderer() override;

    static const std::vector<MeshRenderer*>& allEnabled() { return EnabledList<MeshRenderer>::items(); }

    // For the renderer, which asks every frame: the object's MeshFilter (looked up again only when it goes), and
    // the object's world matrix, worked out again only when its transform or an ancestor's changed. Thousands of
    // pieces of scenery that never move cost a check each.
    const MeshFilter* filter() const;
    const glm::mat4& worldMatrix() const;

private:
    mutable Ref<MeshFilter> filter_;
    mutable std::uint64_t matrixStamp_ = ~std::uint64_t{0};
    mutable glm::mat4 matrix_{1.0f};
    friend class EnabledList<MeshRenderer>;
    int enabledSlot_ = -1;
};

}  // namespace sk
