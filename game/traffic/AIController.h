#pragma once
// game/traffic: a traffic car on physics wheels that drives a closed loop of waypoints.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class PhysicsWheel;
class Renderer;
class RigidBody;

// Each physics step the body is turned toward the current waypoint (besides the front wheels' steering), every
// wheel gets MoveSpeed of torque while under the speed cap, and the car moves on to the next waypoint once it is
// within maxDistance. Above the cap it coasts; it is held back by drag only while it rolls backwards.
//
// A car in the lane ahead (the player's or another traffic car) within stopping distance makes it wait: no torque
// and the brakes on, until the way is clear. Without that a traffic car meeting a parked car would shove it down
// the street for ever.
class AIController : public Component {
    SK_COMPONENT(AIController)
public:
    std::vector<Ref<Object>> wayPoints;          // the loop, in driving order
    Ref<Object> targetWaypoints;                  // the waypoint driven to
    float maxDistance = 0.2f;                     // arrival radius, m
    float MoveSpeed = 100.0f;                     // motor torque per wheel under the cap, N·m
    std::int32_t CurrentwaypointIndex = 0;        // the scene's value is the starting waypoint
    std::int32_t lastWayPoints = 0;               // count - 1, set at set-up
    float rotationSpeed = 1.0f;                   // fraction of the remaining body turn per second
    std::vector<Ref<PhysicsWheel>> physicsWheels; // entries 0 and 1 steer
    std::vector<Ref<Object>> wheels;              // visible wheels, same order as physicsWheels
    float steerAngle = 45.0f;                     // degrees for a waypoint straight to the side
    float currentSpeed = 0.0f;                    // body speed x 10
    float distance = 0.0f;                        // to the current waypoint, m
    float Maxspeed = 100.0f;                      // cap on currentSpeed (10 m/s)
    glm::vec3 centerofMass{0.0f};                 // given to the body at set-up, car axes

    static void describe(Builder<AIController>& t);

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    // The steering angle for a waypoint at p in the car's axes: the sine of its bearing times steerAngle. A
    // waypoint at the car's own position has no bearing and gives 0.
    float steerFor(glm::vec3 p) const;
    Ref<RigidBody> body() const { return rb; }
    bool waiting() const { return waiting_; }

    // Whether the displayed camera may show the car this frame (always, without a camera). The wheel models of a
    // car out of view are left where they were: they ride along with the body, and only their spin, steer and
    // travel wait until the car comes into view, in that same frame.
    bool mayBeSeen() const;

    // Looking ahead: rays from the front corners and the middle of the body's front face, as far as the car needs
    // to stop at kWaitDeceleration plus kWaitGap, every kLookEvery physics steps (one ray of kLookTurns a look
    // while driving).
    static constexpr float kWaitGap = 2.0f;            // m left to the car ahead
    static constexpr float kWaitDeceleration = 5.0f;   // m/s² the stop is planned with
    static constexpr float kWaitBrake = 600.0f;        // N·m on every wheel while waiting
    static constexpr int kLookEvery = 5;
    static constexpr int kLookTurns = 4;

    static constexpr float kBackwardDrag = 0.8f;
    static constexpr float kBackwardAngle = 40.0f;  // degrees between the velocity and the backward axis
    // Slack for a camera that moves or turns between the wheels being placed and the picture being drawn.
    static constexpr float kViewRadius = 5.0f;  // m about the car's origin: its half length and a frame's travel
    static constexpr float kViewMargin = 15.0f; // degrees added to each side of the view

private:
    Object& waypoint(std::int32_t i) const;
    glm::vec3 positionOf(const Object& waypoint);
    bool carAhead(glm::vec3 pos, glm::quat rot, float speed);

    Ref<RigidBody> rb;
    bool waiting_ = false;
    int lookIn_ = 0;                               // physics steps to the next look ahead
    int lookTurn_ = 0;                             // which ray the next look casts while driving
    glm::vec3 front_{0.0f, 0.6f, 2.0f};            // middle of the body's front face, car axes
    float halfWidth_ = 0.7f;                       // m
    Renderer* renderer_ = nullptr;  // the engine's, for the picture's aspect; lives as long as the engine
    bool noPath = false;  // the path was empty at set-up: reported once, then the car stands
    // The last waypoint whose world position was worked out, and the change stamp it was worked out at.
    const Object* seenWaypoint_ = nullptr;
    std::uint64_t seenStamp_ = 0;
    glm::vec3 seenPosition_{0.0f};
};

}  // namespace sk
