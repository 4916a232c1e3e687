#include "game/world/RampDetection.h"

#include "engine/physics/RigidBody.h"

namespace sk {

void RampDetection::describe(Builder<RampDetection>& t) { t.field("rb", &RampDetection::rb); }

void RampDetection::onTriggerEnter(Component& other) {
    if (!other.object().compareTag("StuntRamp")) return;
    rb.reset(other.object().getComponentInParent<RigidBody>());
    rb->setKinematic(true);
}

void RampDetection::onTriggerExit(Component& other) {
    // Only the ramp's own volume lets it go: leaving a coin or a grass patch on the ramp must not.
    if (!other.object().compareTag("StuntRamp")) return;
    rb->setKinematic(false);
}

}  // namespace sk
