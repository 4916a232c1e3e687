#pragma once
// engine/math: thin helpers over GLM — angles between vectors, rotations (look, slerp, Euler), move-towards, damped approach, rounding.
//
// World frame: X right, Y up, Z forward. A positive rotation about +Y turns forward toward right, about +X turns
// forward downward. Euler angles are degrees applied z, then x, then y (q = qy * qx * qz). All angles in this
// header are degrees unless a name says otherwise.
#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sk {

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 0.017453292f;

// ---- scalars ------------------------------------------------------------------------------------------------

inline float clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
// Hermite ease between from and to; t is clamped to [0, 1].
float smoothStep(float from, float to, float t);
// 1 for zero and positive values, -1 for negative ones. The game's formulas count 0 as positive, so this is
// deliberately not a three-way signum.
inline float sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

// Steps current toward target by at most maxDelta, landing exactly on target.
float moveTowards(float current, float target, float maxDelta);
// Wraps t into [0, length].
float repeat(float t, float length);
// Bounces t back and forth between 0 and length.
float pingPong(float t, float length);

// Shortest signed difference from a to b, in [-180, 180].
float deltaAngle(float a, float b);
// Like moveTowards, but takes the short way round the circle.
float moveTowardsAngle(float current, float target, float maxDelta);
// Interpolates the short way round the circle; t is clamped to [0, 1].
float lerpAngle(float a, float b, float t);

// Nearest whole number, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2).
double roundHalfEvenD(double x);
// The same, saturated to the int range (NaN gives 0).
int roundHalfEven(double x);

// Damped approach (critically damped spring) of current toward target, with no speed limit. velocity is the
// caller's smoothing state, read and rewritten; smoothTime is roughly the time to reach the target (seconds, at
// least 0.0001); deltaTime is the step (seconds). An overshoot lands exactly on target with velocity 0.
float dampedApproach(float current, float target, float& velocity, float smoothTime, float deltaTime);
// The same with the approach speed limited to maxSpeed (units per second).
float dampedApproach(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed);
// Vector form: the speed limit applies to the length of the velocity; overshoot is judged along the approach.
glm::vec3 dampedApproach(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime, float deltaTime,
                         float maxSpeed = std::numeric_limits<float>::infinity());

// ---- vectors ------------------------------------------------------------------------------------------------

// Angle between a and b in degrees, in [0, 180]; 0 when |a| * |b| is below 1e-15.
float angleBetween(glm::vec3 a, glm::vec3 b);
// angleBetween with the sign of the turn about axis (positive when from -> to turns the positive way about it).
float signedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis);
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta);
// v without its component along normal (normal need not be unit length; a zero normal returns v).
glm::vec3 projectOnPlane(glm::vec3 v, glm::vec3 normal);
// Rotates v about the world up axis.
glm::vec3 rotateAroundY(glm::vec3 v, float degrees);
// Spherical interpolation of vectors: the direction turns by angle, the length is interpolated linearly; t is
// clamped to [0, 1].
glm::vec3 slerpClamped(glm::vec3 a, glm::vec3 b, float t);

// ---- rotations ----------------------------------------------------------------------------------------------

// Rotation of `degrees` about axis (any length; a zero axis gives identity).
glm::quat angleAxis(float degrees, glm::vec3 axis);
// Rotation whose +Z is forward and whose +Y is as near up as possible. A zero forward gives identity; a forward
// parallel to up turns +Z onto forward by the shortest arc.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});
// Shortest-arc rotation turning direction from onto direction to (identity when either is zero).
glm::quat fromToRotation(glm::vec3 from, glm::vec3 to);
// Spherical / normalised linear interpolation along the shortest path; t is clamped to [0, 1].
glm::quat slerpClamped(glm::quat a, glm::quat b, float t);
glm::quat lerpClamped(glm::quat a, glm::quat b, float t);
// Angle in degrees between two rotations, in [0, 180].
float angleBetween(glm::quat a, glm::quat b);
// Euler angles in degrees, z then x then y.
glm::quat eulerToQuat(glm::vec3 degrees);
// Each angle in [0, 360); x is in [0, 90] or [270, 360). At gimbal lock (x = +-90) z is 0 and y takes the turn.
glm::vec3 quatToEuler(glm::quat q);
// Rotation about the vertical axis in degrees, in [0, 360) (the y of quatToEuler).
float yawOf(glm::quat q);

inline glm::vec3 forwardOf(glm::quat q) { return q * glm::vec3(0.0f, 0.0f, 1.0f); }
inline glm::vec3 rightOf(glm::quat q) { return q * glm::vec3(1.0f, 0.0f, 0.0f); }
inline glm::vec3 upOf(glm::quat q) { return q * glm::vec3(0.0f, 1.0f, 0.0f); }

}  // namespace sk
