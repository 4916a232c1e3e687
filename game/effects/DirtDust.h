#pragma once
// game/effects: dust thrown up behind a car driving or sliding on dirt.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace sk {

class Controller;
class ParticleSystem;
class PhysicsWheel;

// On the player car. While the car is inside a "Terrain" volume (SkidMarks.terraintrigged), a wheel touches the
// ground and the car moves faster than minSpeed, the dust emitters play, thicker the faster it goes; otherwise
// they stop and the dust already out settles on its own.
class DirtDust : public Component {
    SK_COMPONENT(DirtDust)
public:
    std::vector<Ref<ParticleSystem>> emitters;  // behind the wheels
    std::vector<Ref<PhysicsWheel>> wheels;      // any of them on the ground raises dust
    float minSpeed = 5.0f;                      // mph below which the car raises none
    float fullSpeed = 40.0f;                    // mph from which the emitters run at their own rate
    Color dustColor{0.66f, 0.58f, 0.48f, 0.6f}; // a light brown-grey, paler than the dirt it comes off

    static void describe(Builder<DirtDust>& t);
    void onStart() override;
    void onPhysicsStep() override;

    bool raising() const { return raising_; }
    // Share of the emitters' own rate at this speed (mph): 0 below minSpeed, rising to 1 at fullSpeed.
    static float rateShare(float speed, float minSpeed, float fullSpeed);

private:
    Ref<Controller> controller_;
    std::vector<float> baseRates_;  // each emitter's rate as the template set it
    bool raising_ = false;
};

}  // namespace sk
