#include "game/world/DeadlyHammers.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"

namespace sk {

void DeadlyHammers::describe(Builder<DeadlyHammers>& t) {
    t.field("hammer_1", &DeadlyHammers::hammer_1)
        .field("hammer_2", &DeadlyHammers::hammer_2)
        .field("speed", &DeadlyHammers::speed)
        .field("radius", &DeadlyHammers::radius);
}

float DeadlyHammers::swingAngle(double t) const { return radius * static_cast<float>(std::sin(t * speed)); }

namespace {
// A hammer on a kinematic body sweeps to its new angle through the next physics step, so what it meets is struck
// at the speed of the swing rather than nudged out of the way.
void swingTo(Object& hammer, glm::quat rotation) {
    RigidBody* body = hammer.getComponent<RigidBody>();
    if (body && body->isKinematic && body->isActiveAndEnabled()) body->moveRotation(rotation);
    else hammer.transform().setRotation(rotation);
}
}  // namespace

void DeadlyHammers::onFrame() {
    const double t = Time::time();
    const float angle = swingAngle(t);
    for (std::size_t i = 0; i < hammer_1.size(); ++i) {
        // Each keeps the heading it was placed with; any tilt about Z is dropped.
        Object& first = *hammer_1[i];
        swingTo(first, eulerToQuat({angle, first.transform().eulerAngles().y, 0.0f}));
        if (i >= hammer_2.size()) {
            if (!reportedMissingPartner_)
                Log::error("{}: DeadlyHammers has {} hammer_1 but only {} hammer_2; the unpaired ones swing alone",
                           object().path(), hammer_1.size(), hammer_2.size());
            reportedMissingPartner_ = true;
            continue;
        }
        Object& second = *hammer_2[i];
        swingTo(second, eulerToQuat({-angle, second.transform().eulerAngles().y, 0.0f}));
    }
}

}  // namespace sk
