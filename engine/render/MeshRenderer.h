#pragma once
// engine/render: draws the object's MeshFilter mesh with shared materials.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Material.h"

namespace sk {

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

private:
    friend class EnabledList<MeshRenderer>;
    int enabledSlot_ = -1;
};

}  // namespace sk
