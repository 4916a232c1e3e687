/*
 * Scalar, vector and quaternion helpers for motion and orientation: eased and speed-limited
 * approaches, angle wrapping, turning between directions, and conversion to and from Euler angles.
 * Angles cross the interface in degrees and become radians inside. The functions hold no state of
 * their own; a damped approach relies on the caller to keep the velocity and pass it back on the
 * next step. Many inputs without a direction, such as zero-length vectors, take an early fallback
 * instead of a division by zero.
 */
#include "engine/math/Math.h"

#include <algorithm>
#include <climits>

namespace sk {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Wraps degrees into [0, 360), never returning 360 or -0 after rounding to float.
float wrap360(double deg) {
    // fmod keeps the sign of its input, hence the shift. Adding 0.0f turns -0 into 0, and a double
    // just under 360 may round to 360 as a float, which the last line maps to 0.
    double r = std::fmod(deg, 360.0);
    if (r < 0.0) r += 360.0;
    float f = static_cast<float>(r) + 0.0f;
    return f >= 360.0f ? 0.0f : f;
}

// Some unit vector perpendicular to the unit vector v.
glm::vec3 anyPerpendicular(glm::vec3 v) {
    glm::vec3 c = glm::cross(v, glm::vec3(1.0f, 0.0f, 0.0f));
    // When v lies almost along x the first cross product vanishes; y is then far from parallel to
    // v.
    if (glm::dot(c, c) < 1e-6f) c = glm::cross(v, glm::vec3(0.0f, 1.0f, 0.0f));
    return glm::normalize(c);
}

// One step of the damped approach. `towards` is where this step aims (the target, or a nearer point when a
// speed limit applies); `target` is the real target, which an overshoot lands on.
float approachStep(float current, float towards, float target, float& velocity, float smoothTime, float deltaTime) {
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - towards;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float result = towards + (change + temp) * e;
    // One comparison covers both directions: a rising value that ends above the target, or a
    // falling one that ends at or below it, is put on the target and stopped.
    if ((target - current > 0.0f) == (result > target)) {
        result = target;
        velocity = 0.0f;
    }
    return result;
}

}  // namespace

float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    // The cubic 3t² - 2t³ has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float repeat(float t, float length) {
    // Written as a negated test so that a NaN length also returns 0.
    if (!(length > 0.0f)) return 0.0f;
    // floor makes negative input wrap upwards: repeat(-30, 360) is 330. The clamp absorbs rounding
    // error at either end.
    return std::clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    // Folds the second half of a double-length cycle back: with length 3, t = 4 gives 3 - |4 - 3|
    // = 2.
    return length - std::fabs(t - length);
}

float deltaAngle(float a, float b) {
    // The signed short way from a to b, above -180 and up to 180: from 350 to 10 the wrapped
    // difference is 20, not -340.
    float d = repeat(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aims at current + d rather than target so the move follows the short way. The result is not
    // wrapped: from 350 towards 10 by 15 gives 365.
    return moveTowards(current, current + d, maxDelta);
}

float lerpAngle(float a, float b, float t) {
    return a + deltaAngle(a, b) * clamp01(t);
}

double roundHalfEvenD(double x) {
    if (!std::isfinite(x)) return x;
    // For an exact half, rounding x / 2 and doubling lands on the even neighbour: 2.5 gives 2 and
    // 3.5 gives 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

int roundHalfEven(double x) {
    if (std::isnan(x)) return 0;
    double r = roundHalfEvenD(x);
    // Clamping precedes the cast because converting an out-of-range double to int is undefined;
    // infinities end up at the limits too.
    if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(r);
}

float dampedApproach(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(smoothTime, 0.0001f);
    return approachStep(current, target, target, velocity, smoothTime, deltaTime);
}

float dampedApproach(float current, float target, float& velocity, float smoothTime, float deltaTime,
                     float maxSpeed) {
    smoothTime = std::max(smoothTime, 0.0001f);
    float maxChange = maxSpeed * smoothTime;
    float change = current - target;
    float towards = target;
    // A far target is replaced by a point maxSpeed * smoothTime away. With current 0, target 100,
    // maxSpeed 10 and smoothTime 0.5, this step aims at 5.
    if (change > maxChange || change < -maxChange) towards = current - std::clamp(change, -maxChange, maxChange);
    return approachStep(current, towards, target, velocity, smoothTime, deltaTime);
}

glm::vec3 dampedApproach(glm::vec3 current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                         float deltaTime, float maxSpeed) {
    smoothTime = std::max(smoothTime, 0.0001f);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec3 change = current - target;
    glm::vec3 towards = target;
    float maxChange = maxSpeed * smoothTime;
    float sqr = glm::dot(change, change);
    if (sqr > maxChange * maxChange) {
        // Scaling the whole offset, rather than each axis, limits the speed without bending the
        // path.
        change = change / std::sqrt(sqr) * maxChange;
        towards = current - change;
    }
    glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    glm::vec3 result = towards + (change + temp) * e;
    // A positive dot product means the result has passed the target along the direction of travel.
    if (glm::dot(target - current, result - target) > 0.0f) {
        result = target;
        velocity = glm::vec3(0.0f);
    }
    return result;
}

float angleBetween(glm::vec3 a, glm::vec3 b) {
    float lengths = static_cast<float>(std::sqrt(static_cast<double>(glm::dot(a, a) * glm::dot(b, b))));
    if (lengths < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would return NaN.
    float c = std::clamp(glm::dot(a, b) / lengths, -1.0f, 1.0f);
    return static_cast<float>(std::acos(c)) * kRadToDeg;
}

float signedAngle(glm::vec3 from, glm::vec3 to, glm::vec3 axis) {
    return angleBetween(from, to) * sign(glm::dot(axis, glm::cross(from, to)));
}

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDistanceDelta) {
    glm::vec3 d = target - current;
    float sqr = glm::dot(d, d);
    // The zero-distance test stands apart because a negative delta, which moves away from the
    // target, would otherwise reach the division.
    if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + d / std::sqrt(sqr) * maxDistanceDelta;
}

glm::vec3 projectOnPlane(glm::vec3 v, glm::vec3 normal) {
    float sqr = glm::dot(normal, normal);
    if (sqr < 1e-12f) return v;
    // Dividing by the squared length lets the normal have any usable length.
    return v - normal * (glm::dot(v, normal) / sqr);
}

glm::vec3 rotateAroundY(glm::vec3 v, float degrees) {
    return angleAxis(degrees, glm::vec3(0.0f, 1.0f, 0.0f)) * v;
}

glm::vec3 slerpClamped(glm::vec3 a, glm::vec3 b, float t) {
    t = clamp01(t);
    float la = glm::length(a);
    float lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;  // no direction to turn
    glm::vec3 ua = a / la;
    glm::vec3 ub = b / lb;
    float angle = std::acos(std::clamp(glm::dot(ua, ub), -1.0f, 1.0f));
    glm::vec3 axis = glm::cross(ua, ub);
    // Parallel inputs keep this direction, and just the length changes. Length is blended apart
    // from direction: 2 and 4 at t = 0.5 give 3.
    glm::vec3 dir = ua;
    if (glm::dot(axis, axis) > 1e-12f)
        dir = glm::angleAxis(angle * t, glm::normalize(axis)) * ua;
    else if (angle > 1.0f)  // opposite: any turn of half a circle will do
        dir = glm::angleAxis(angle * t, anyPerpendicular(ua)) * ua;
    return dir * (la + (lb - la) * t);
}

glm::quat angleAxis(float degrees, glm::vec3 axis) {
    float len = glm::length(axis);
    if (len < 1e-12f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(degrees * kDegToRad, axis / len);
}

glm::quat fromToRotation(glm::vec3 from, glm::vec3 to) {
    float lf = glm::length(from);
    float lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 f = from / lf;
    glm::vec3 t = to / lt;
    float d = glm::dot(f, t);
    if (d >= 1.0f - 1e-7f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (d <= -1.0f + 1e-6f) return glm::angleAxis(static_cast<float>(kPi), anyPerpendicular(f));
    glm::vec3 axis = glm::cross(f, t);
    // 1 + cos and the cross product's sine are in the ratio of the half angle's cosine and sine,
    // so normalizing yields the rotation without trigonometry. Both vanish for opposite vectors,
    // which is why those are handled above.
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-12f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 z = forward / len;
    glm::vec3 x = glm::cross(up, z);
    float xl = glm::length(x);
    // With up parallel to forward, or zero, there is no sideways axis, so the shortest turn from
    // +z is used and roll is left to it.
    if (xl < 1e-6f) return fromToRotation(glm::vec3(0.0f, 0.0f, 1.0f), z);
    x /= xl;
    // Recomputing y makes the basis orthogonal even when up is not perpendicular to forward.
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat slerpClamped(glm::quat a, glm::quat b, float t) {
    return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

glm::quat lerpClamped(glm::quat a, glm::quat b, float t) {
    t = clamp01(t);
    // q and -q are the same rotation; flipping one makes the blend take the shorter arc.
    if (glm::dot(a, b) < 0.0f) b = -b;
    return glm::normalize(a * (1.0f - t) + b * t);
}

float angleBetween(glm::quat a, glm::quat b) {
    // From the relative rotation's axis part: an arc cosine of the dot product cannot resolve small angles.
    glm::dquat r = glm::conjugate(glm::normalize(glm::dquat(a))) * glm::normalize(glm::dquat(b));
    double s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The absolute w treats q and -q alike, keeping the angle within 0 to 180.
    return static_cast<float>(2.0 * std::atan2(s, std::fabs(r.w)) * 180.0 / kPi);
}

glm::quat eulerToQuat(glm::vec3 degrees) {
    const glm::quat qx = angleAxis(degrees.x, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat qy = angleAxis(degrees.y, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat qz = angleAxis(degrees.z, glm::vec3(0.0f, 0.0f, 1.0f));
    // The rightmost factor acts first: z, then x, then y. quatToEuler assumes this same order.
    return qy * qx * qz;
}

glm::vec3 quatToEuler(glm::quat q) {
    // Entries of the rotation matrix R = Ry * Rx * Rz, computed in double so angles near gimbal lock keep their
    // precision: R12 = -sin x, R02 / R22 = tan y, R10 / R11 = tan z.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    double n = std::sqrt(w * w + x * x + y * y + z * z);
    if (n < 1e-12) return glm::vec3(0.0f);
    w /= n, x /= n, y /= n, z /= n;
    double sx = std::clamp(2.0 * (w * x - y * z), -1.0, 1.0);
    double ax = std::asin(sx);
    double ay, az;
    if (std::fabs(sx) < 1.0 - 1e-9) {
        ay = std::atan2(2.0 * (x * z + w * y), 1.0 - 2.0 * (x * x + y * y));
        az = std::atan2(2.0 * (x * y + w * z), 1.0 - 2.0 * (x * x + z * z));
    } else {
        // Looking straight up or down: y and z turn about the same axis, so y takes the whole turn.
        ay = std::atan2(-2.0 * (x * z - w * y), 1.0 - 2.0 * (y * y + z * z));
        az = 0.0;
    }
    const double toDeg = 180.0 / kPi;
    // asin gives x within -90 to 90, so after wrapping a tilt of -30 is reported as 330.
    return glm::vec3(wrap360(ax * toDeg), wrap360(ay * toDeg), wrap360(az * toDeg));
}

float yawOf(glm::quat q) { return quatToEuler(q).y; }

}  // namespace sk
