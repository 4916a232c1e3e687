#pragma once
#include "engine/core/Component.h"

namespace sk {

// Turns its object about the world's up axis.
class Spinner : public Component {
    SK_COMPONENT(Spinner)
public:
    float degreesPerSecond = 90.0f;  // positive turns forward toward right

    static void describe(Builder<Spinner>& t);
    void onFrame() override;
};

}  // namespace sk
