#pragma once
// engine/physics: a rigid body — mass, drag, velocities, forces, kinematic motion; shaped by the colliders on its
// object and on child objects.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace sk {

SK_ENUM(ForceMode, Force, Impulse, Acceleration, VelocityChange)

class PhysicsWorld;
struct BodyRecord;

// The body takes its pose from its Transform when enabled; after each physics step a dynamic body writes its pose
// back (interpolated between the last two steps for drawing, see `interpolate`). Moving the Transform from game
// code (setPosition, setRotation) teleports the body and keeps its velocity, like teleport(). A kinematic body
// follows its Transform (or movePosition / moveRotation) and pushes dynamic bodies out of the way. Under a moving
// parent a dynamic body keeps its own motion in the world (the parent does not drag it); a kinematic one moves
// with the parent.
//
// Drawing: the Transform of an interpolating body lags the simulation by up to one step (it is eased between the
// last two step poses); position() and rotation() give the simulated pose.
class RigidBody : public Component {
    SK_COMPONENT(RigidBody)
public:
    float mass = 1.0f;             // kg
    float drag = 0.0f;             // 1/s: linear velocity decays as v /= 1 + drag * dt
    float angularDrag = 0.05f;     // 1/s, the same for the spin
    bool useGravity = true;
    bool isKinematic = false;      // moved by its Transform, not by forces (see setKinematic)
    bool interpolate = true;       // the Transform is eased between the last two steps for drawing
    float sleepThreshold = 0.05f;  // m/s and rad/s: a body slower than this for 2 s sleeps until disturbed; 0 never

    static void describe(Builder<RigidBody>& t);
    ~RigidBody() override;
    void onEnable() override;
    void onDisable() override;

    // Centre of mass in the object's local space. Computed from the colliders until set; settable at run time.
    glm::vec3 centerOfMass() const;
    void setCenterOfMass(glm::vec3 local);
    void resetCenterOfMass();
    glm::vec3 worldCenterOfMass() const;

    glm::vec3 velocity() const;                 // m/s, world
    void setVelocity(glm::vec3 v);
    glm::vec3 angularVelocity() const;          // rad/s, world axis times rate
    void setAngularVelocity(glm::vec3 w);
    // Velocity of the body's material at a world point.
    glm::vec3 pointVelocity(glm::vec3 worldPoint) const;

    // Force and Acceleration act over the next physics step (N, m/s²); Impulse and VelocityChange act at once
    // (N·s, m/s). Forces given outside a step act in the next one.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(glm::vec3 localForce, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(glm::vec3 force, glm::vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Torques: N·m, N·m·s, rad/s², rad/s for the four modes.
    void addTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(glm::vec3 localTorque, ForceMode mode = ForceMode::Force);

    // Made kinematic the body stops and follows its Transform; made dynamic again it starts from rest.
    void setKinematic(bool kinematic);
    void setDrag(float d) { drag = d; }
    float gravityLength() const;

    // The pose physics has for the object (not interpolated).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Kinematic: the pose to reach by the end of the next step (the body sweeps there, pushing what it meets).
    // Dynamic: the same as teleport.
    void movePosition(glm::vec3 worldPosition);
    void moveRotation(glm::quat worldRotation);
    // Puts the body (and its Transform) at a pose at once, keeping its velocities; no interpolation across it.
    void teleport(glm::vec3 worldPosition, glm::quat worldRotation);

    bool isSleeping() const;
    void wakeUp();

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    BodyRecord* rec_ = nullptr;
    glm::vec3 com_{0.0f};
    bool customCom_ = false;
    glm::vec3 pendingVelocity_{0.0f};
    glm::vec3 pendingAngularVelocity_{0.0f};
};

}  // namespace sk
