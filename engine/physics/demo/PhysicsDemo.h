#pragma once
// engine/physics/demo: a scene kit for the physics tests, benchmarks and headless demo — an engine with physics,
// ground boxes and a four-wheeled test car built in code.
#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/JointSpring.h"
#include "engine/physics/WheelFrictionCurve.h"

namespace sk {
class PhysicsWheel;
class PhysicsWorld;
class RigidBody;
}  // namespace sk

namespace sk::demo {

// A 1,200 kg rear-drive car: a box chassis, its centre of mass lowered, four wheels on "Wheels/FL" ... "Wheels/RR".
struct CarTuning {
    float mass = 1200.0f;                  // kg
    glm::vec3 bodySize{1.8f, 0.5f, 4.2f};  // m, the chassis box, centred on the car's origin
    float comDrop = 0.15f;                 // m the centre of mass sits below the box's centre
    float wheelBase = 2.6f;                // m between the axles
    float track = 1.6f;                    // m between left and right wheels
    float hardPointY = -0.1f;              // m, the hard points' height from the car's origin
    float radius = 0.34f;                  // m
    float wheelMass = 20.0f;               // kg
    float suspensionDistance = 0.2f;       // m
    JointSpring spring{35000.0f, 4500.0f, 0.5f};
    WheelFrictionCurve forward{0.2f, 1.0f, 0.6f, 0.75f, 1.0f};
    WheelFrictionCurve sideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float forcePointBelowCom = 0.3f;       // m, where the wheel forces act
};

struct Car {
    Object* root = nullptr;
    RigidBody* body = nullptr;
    std::array<PhysicsWheel*, 4> wheels{};  // front left, front right, rear left, rear right

    // Motor torque on each rear wheel, brake torque on all four, steer on the front pair (degrees).
    void drive(float motorTorque, float brakeTorque = 0.0f, float steerDegrees = 0.0f);
    float forwardSpeed() const;  // m/s along the car's nose
    float yawRate() const;       // rad/s about the car's up, positive turning right
};

// Height of the car's origin above flat ground when it rests at its suspension target.
float restHeight(const CarTuning& tuning);

// An engine with the physics world installed and its types registered, stepping `step` seconds per frame.
class DemoWorld {
public:
    explicit DemoWorld(float step = 0.02f);
    Engine& engine() { return engine_; }
    PhysicsWorld& physics() { return *world_; }
    float step() const { return step_; }
    // Frames of one physics step each.
    void run(float seconds);
    void runSteps(int steps);

    // A static box whose top face is centred on `top`, tilted by `rotation`.
    Object* addGround(glm::vec3 size = {500.0f, 1.0f, 500.0f}, glm::vec3 top = {0, 0, 0}, glm::quat rotation = {1, 0, 0, 0});
    // A box; mass 0 makes it static.
    Object* addBox(const char* name, glm::vec3 position, glm::vec3 size, float mass = 0.0f, bool trigger = false);
    // A car standing on its wheels at rest height above `ground` (a point on the ground), facing yaw degrees.
    Car addCar(glm::vec3 ground, float yawDegrees = 0.0f, const CarTuning& tuning = {}, glm::quat tilt = {1, 0, 0, 0});

private:
    Engine engine_;
    PhysicsWorld* world_ = nullptr;
    float step_;
};

}  // namespace sk::demo
