/*
 * Carries the boat in a straight line toward the current waypoint each frame and turns its heading
 * after it, starting again at the first waypoint after the last. Arrival is judged from the
 * distance the frame before stored.
 */
#include "game/traffic/BoatAI.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace sk {

void BoatAI::describe(Builder<BoatAI>& t) {
    t.field("speed", &BoatAI::speed)
        .field("maxDistanceDelta", &BoatAI::maxDistanceDelta)
        .field("wayPoints", &BoatAI::wayPoints)
        .field("currentIndex", &BoatAI::currentIndex)
        .field("distance", &BoatAI::distance)
        .field("maxDistance", &BoatAI::maxDistance);
}

void BoatAI::onStart() {
    currentIndex = 0;
    if (wayPoints.empty()) {
        noPath = true;
        Log::error("{}: BoatAI has no waypoints; the boat stays moored", object().path());
    }
}

void BoatAI::onFrame() {
    if (noPath) return;
    // The stored distance also decides the first frame: starting at 1 with maxDistance 2, the boat
    // heads for waypoint 1. With a single waypoint the index steps to 1 and wraps back to 0.
    if (distance <= maxDistance) ++currentIndex;
    if (currentIndex >= static_cast<std::int32_t>(wayPoints.size())) currentIndex = 0;

    Transform& t = transform();
    glm::vec3 target = wayPoints[static_cast<std::size_t>(currentIndex)]->transform().position();
    glm::vec3 pos = t.position();
    distance = glm::length(target - pos);
    pos = moveTowards(pos, target, maxDistanceDelta * Time::deltaTime());
    t.setPosition(pos);
    // Sitting on the waypoint there is no direction to look along: keep the heading rather than swing north.
    if (target != pos) t.setRotation(slerpClamped(t.rotation(), lookRotation(target - pos), speed * Time::deltaTime()));
}

}  // namespace sk
