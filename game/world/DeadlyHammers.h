#pragma once
// game/world: swinging hammer pairs — the two of a pair swing about their X axes in opposite phase.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class DeadlyHammers : public Component {
    SK_COMPONENT(DeadlyHammers)
public:
    std::vector<Ref<Object>> hammer_1;  // first hammer of each pair
    std::vector<Ref<Object>> hammer_2;  // its partner, at the same index
    float speed = 3.0f;                 // radians of phase per second of game time
    float radius = 80.0f;               // degrees either side of hanging straight

    static void describe(Builder<DeadlyHammers>& t);

    void onFrame() override;

    // The swing angle of the first hammer of a pair at game time t (the second has the opposite sign).
    float swingAngle(double t) const;

private:
    bool reportedMissingPartner_ = false;
};

}  // namespace sk
