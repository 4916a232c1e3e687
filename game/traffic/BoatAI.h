#pragma once
// game/traffic: a boat that glides round a loop of waypoints at a fixed speed, without physics.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class BoatAI : public Component {
    SK_COMPONENT(BoatAI)
public:
    float speed = 0.0f;              // turn rate: fraction of the remaining turn per second
    float maxDistanceDelta = 0.0f;   // travel speed, m/s
    std::vector<Ref<Object>> wayPoints;
    std::int32_t currentIndex = 0;
    float distance = 1.0f;           // to the current waypoint before this frame's move, m
    float maxDistance = 0.0f;        // arrival radius, m

    static void describe(Builder<BoatAI>& t);

    void onStart() override;
    void onFrame() override;

private:
    bool noPath = false;  // reported once at set-up; the boat then stays moored
};

}  // namespace sk
