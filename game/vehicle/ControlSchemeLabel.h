#pragma once
// game/vehicle: the HUD's reading of the control scheme in use — keys, touch or tilt.
#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace sk {

class InputManager;

// Shows the player car's scheme ("KEYS", "TOUCH", "TILT") on a HUD label. The car is made at run time, so it is
// looked up until there is one.
class ControlSchemeLabel : public Component {
    SK_COMPONENT(ControlSchemeLabel)
public:
    Ref<Text> label;  // the label to write; its own object's Text when not set

    static void describe(Builder<ControlSchemeLabel>& t);

    void onStart() override;
    void onFrame() override;

private:
    Ref<InputManager> input_;
};

}  // namespace sk
