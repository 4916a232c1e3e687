#pragma once
// game/garage: asks for 60 frames a second and keeps the screen from dimming while the game runs.
#include "engine/core/Component.h"

namespace sk {

class fpsawake : public Component {
    SK_COMPONENT(fpsawake)
public:
    static void describe(Builder<fpsawake>&) {}
    void onCreate() override;
};

}  // namespace sk
