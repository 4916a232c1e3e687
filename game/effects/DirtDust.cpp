/*
 * Each physics step turns the car's speed into a share of every emitter's starting rate, provided
 * the terrain flag is set and at least one wheel is grounded. Without both, the share is zero and
 * the emitters are stopped. onStart must run first, since it finds the controller and captures the
 * rates that the step scales.
 */
#include "game/effects/DirtDust.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/SkidMarks.h"
#include "game/vehicle/Controller.h"

namespace sk {

void DirtDust::describe(Builder<DirtDust>& t) {
    t.field("emitters", &DirtDust::emitters)
        .field("wheels", &DirtDust::wheels)
        .field("minSpeed", &DirtDust::minSpeed, 0, 1000)
        .field("fullSpeed", &DirtDust::fullSpeed, 0, 1000)
        .field("dustColor", &DirtDust::dustColor)
        .property("raising", &DirtDust::raising);
}

float DirtDust::rateShare(float speed, float minSpeed, float fullSpeed) {
    // Written as a negated test so that a NaN speed also gives no dust. With limits 5 and 25, a
    // speed of 15 gives 0.25 + 0.75 * 0.5 = 0.625.
    if (!(speed > minSpeed)) return 0.0f;
    if (fullSpeed <= minSpeed) return 1.0f;
    // A crawl still leaves a thin trail; the full cloud comes with pace.
    return std::clamp(0.25f + 0.75f * (speed - minSpeed) / (fullSpeed - minSpeed), 0.25f, 1.0f);
}

void DirtDust::onStart() {
    Controller* c = object().getComponent<Controller>();
    controller_.reset(c ? c : Engine::current().findFirst<Controller>());
    baseRates_.clear();
    // An empty slot stores 0 to keep rates and emitters aligned by index.
    for (const auto& e : emitters) baseRates_.push_back(e ? e->emissionRate : 0.0f);
}

void DirtDust::onPhysicsStep() {
    bool touching = std::any_of(wheels.begin(), wheels.end(), [](const Ref<PhysicsWheel>& w) { return w && w->isGrounded(); });
    float share = SkidMarks::terraintrigged && touching ? rateShare(controller_->CurrentSpeed(), minSpeed, fullSpeed) : 0.0f;
    raising_ = share > 0.0f;
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        ParticleSystem& e = *emitters[i];
        if (raising_) {
            // Scaling the captured rate, not the current one, stops shares from compounding step
            // after step.
            e.emissionRate = (i < baseRates_.size() ? baseRates_[i] : e.emissionRate) * share;
            e.startColor = dustColor;
            e.play();
        } else {
            e.stop();
        }
    }
}

}  // namespace sk
