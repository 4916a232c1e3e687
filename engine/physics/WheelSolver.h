#pragma once
// engine/physics (internal): one step of the raycast wheels of one body.
#include <glm/glm.hpp>

class btCollisionWorld;

namespace sk {

struct BodyRecord;
class PhysicsWheel;

class WheelSolver {
public:
    // Runs in Bullet's pre-tick callback: after gravity is added to the body's force, before anything moves.
    static void step(btCollisionWorld& world, BodyRecord& body, float h);
    // The wheel's hard point in the body's axes, from the body object's origin.
    static glm::vec3 hardPoint(PhysicsWheel& wheel, const BodyRecord& body);
    // A wheel on a body that does not run (kinematic, asleep) reports no new contact.
    static void clearContact(PhysicsWheel& wheel);
};

}  // namespace sk
