#pragma once
// game/world: a prop turning about its own vertical axis.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class RotateObjects : public Component {
    SK_COMPONENT(RotateObjects)
public:
    float RotationSpeed = 20.0f;  // degrees per second; positive turns it anticlockwise seen from above

    static void describe(Builder<RotateObjects>& t);

    // Late, after the frame's other work, so whatever moved the prop this frame is turned with it.
    void onLateFrame() override;
};

}  // namespace sk
