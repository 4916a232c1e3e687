/*
 * Each frame takes one sine of game time and writes it as an X rotation to both hammers at an
 * index, negated for the second. The angle comes from the clock rather than from adding steps, so
 * the swing does not depend on the frame rate.
 */
#include "game/world/DeadlyHammers.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"

namespace sk {

void DeadlyHammers::describe(Builder<DeadlyHammers>& t) {
    t.field("hammer_1", &DeadlyHammers::hammer_1)
        .field("hammer_2", &DeadlyHammers::hammer_2)
        .field("speed", &DeadlyHammers::speed)
        .field("radius", &DeadlyHammers::radius);
}

// With speed 3 and radius 80, t = 0.5 gives sin(1.5), about 0.997, so roughly 79.8 degrees.
float DeadlyHammers::swingAngle(double t) const { return radius * static_cast<float>(std::sin(t * speed)); }

void DeadlyHammers::onFrame() {
    const double t = Time::time();
    const float angle = swingAngle(t);
    for (std::size_t i = 0; i < hammer_1.size(); ++i) {
        // Each keeps the heading it was placed with; any tilt about Z is dropped.
        Transform& first = hammer_1[i]->transform();
        first.setRotation(eulerToQuat({angle, first.eulerAngles().y, 0.0f}));
        if (i >= hammer_2.size()) {
            if (!reportedMissingPartner_)
                Log::error("{}: DeadlyHammers has {} hammer_1 but only {} hammer_2; the unpaired ones swing alone",
                           object().path(), hammer_1.size(), hammer_2.size());
            // Set on the first gap found, so the error is not repeated every frame.
            reportedMissingPartner_ = true;
            continue;
        }
        Transform& second = hammer_2[i]->transform();
        second.setRotation(eulerToQuat({-angle, second.eulerAngles().y, 0.0f}));
    }
}

}  // namespace sk
