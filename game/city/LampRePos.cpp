/*
 * A qualifying hit sets a flag and an absolute due time, and a routine then sleeps, copies the
 * marker's pose and clears the flag. Flag and due time outlive a disable while waiting does not,
 * which tells onEnable to restart the routine.
 */
#include "game/city/LampRePos.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace sk {

void LampRePos::describe(Builder<LampRePos>& t) {
    t.field("Lamp", &LampRePos::Lamp).field("collided", &LampRePos::collided);
}

void LampRePos::onEnable() {
    // A wait cut short by hiding the lamp picks up where it was.
    if (collided && !waiting) {
        waiting = true;
        // Hit at 100 s and shown again at 104 s, the lamp waits 110 - 104 = 6 s; past 110 s the
        // wait is zero.
        startRoutine(standUp(std::max(0.0, standUpAt - Time::time())));
    }
}

void LampRePos::onCollisionEnter(const Collision& c) {
    if (collided) return;
    Object* other = c.other.get();
    if (other && other->compareTag(kSceneryTag)) return;
    collided = true;
    waiting = true;
    standUpAt = Time::time() + kStandUpSeconds;
    startRoutine(standUp(kStandUpSeconds));
}

void LampRePos::onDisable() { waiting = false; }

Routine LampRePos::standUp(double seconds) {
    co_await waitSeconds(seconds);
    waiting = false;
    Transform& marker = Lamp->transform();
    transform().setPositionAndRotation(marker.position(), marker.rotation());
    collided = false;
}

}  // namespace sk
