#pragma once
// game/vehicle: brake lights — the shared brake-light material glows while the driver brakes or holds the handbrake.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace sk {

class InputManager;

class LightningForAll : public Component {
    SK_COMPONENT(LightningForAll)
public:
    std::shared_ptr<Material> brakeMaterial;  // shared by every brake light of the car

    static void describe(Builder<LightningForAll>& t);

    void onStart() override;
    void onFrame() override;

    Ref<InputManager> input() const { return inputManager; }

private:
    Ref<InputManager> inputManager;
};

}  // namespace sk
