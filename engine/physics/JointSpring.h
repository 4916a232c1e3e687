#pragma once
// engine/physics: a wheel's suspension spring — stiffness, damping and the rest point along the travel.
// Object.h brings Reflect.h with what its object references need.
#include "engine/core/Object.h"

namespace sk {

struct JointSpring {
    float spring = 35000.0f;       // N/m
    float damper = 4500.0f;        // N·s/m
    float targetPosition = 0.5f;   // 0..1 along the travel, from fully extended; the wheel rests here
    static void describe(Builder<JointSpring>& t) {
        t.field("spring", &JointSpring::spring, 0, 1e8).field("damper", &JointSpring::damper, 0, 1e7).field("targetPosition", &JointSpring::targetPosition, 0, 1);
    }
};

}  // namespace sk
