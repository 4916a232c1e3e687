#pragma once
// game/world: debris and one-off props that remove themselves after a while.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class Destroy : public Component {
    SK_COMPONENT(Destroy)
public:
    float DestroyTime = 0.0f;  // seconds of game time; 0: at the end of the first frame

    static void describe(Builder<Destroy>& t);

    void onStart() override;
};

}  // namespace sk
