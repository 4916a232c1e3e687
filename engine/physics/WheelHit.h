#pragma once
// engine/physics: what a wheel touches — contact point and frame, load and slips.
#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace sk {

class Component;

struct WheelHit {
    glm::vec3 point{0.0f};        // where the wheel's ray met the ground (world)
    glm::vec3 normal{0.0f};       // ground normal there
    glm::vec3 forwardDir{0.0f};   // the tyre's rolling direction in the ground plane (steer included)
    glm::vec3 sidewaysDir{0.0f};  // the tyre's right, in the ground plane
    float force = 0.0f;           // N, the suspension's load on the ground
    float forwardSlip = 0.0f;     // slip ratio: + wheelspin, - braking or locked; about [-1, 1]
    float sidewaysSlip = 0.0f;    // slip angle (radians): + when the contact slides toward sidewaysDir
    Ref<Component> collider;      // the collider touched
};

}  // namespace sk
