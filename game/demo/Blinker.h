#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

// Shows and hides another object on a steady beat of game time (a delayed call by name that repeats).
class Blinker : public Component {
    SK_COMPONENT(Blinker)
public:
    Ref<Object> target;     // the object to show and hide
    float interval = 0.5f;  // seconds between toggles
    int toggles = 0;        // how many times it has toggled (read by tests and the driver)

    static void describe(Builder<Blinker>& t);
    void onStart() override;
    void Toggle();
};

}  // namespace sk
