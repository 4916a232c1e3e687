/*
 * Turns calls from the rest of the game into HUD feedback: animator parameters for drift, coin and
 * repair, a coin burst, and a drift-mode switch. DriftCheck flips the shared static flag, then
 * derives sound, rumble, tint and badge picture from its new value. The badge runs on a chain: a
 * grow tween, a delayed call, then the shrink in scale(). onStart has to run first, because it
 * fetches the animator and audio source that the other methods use unchecked.
 */
#include "game/effects/EffectAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace sk {

namespace {
constexpr Color kDriftOnTint{1.0f, 0.92156863f, 0.015686275f, 1.0f};  // amber, 255 235 4
}  // namespace

void EffectAnimation::describe(Builder<EffectAnimation>& t) {
    t.field("anim", &EffectAnimation::anim)
        .field("coinParticle", &EffectAnimation::coinParticle)
        .field("driftImg", &EffectAnimation::driftImg)
        .field("driftActivatorImg", &EffectAnimation::driftActivatorImg)
        .field("driftActivatedSprite", &EffectAnimation::driftActivatedSprite)
        .field("driftDeactivatedSprite", &EffectAnimation::driftDeactivatedSprite)
        .field("driftActivator", &EffectAnimation::driftActivator)
        .field("driftActivatorSound", &EffectAnimation::driftActivatorSound)
        .staticField("drifting", &EffectAnimation::drifting)
        .method("DriftAnime", &EffectAnimation::DriftAnime)
        .method("CoinCollect", &EffectAnimation::CoinCollect)
        .method("Repair", &EffectAnimation::Repair)
        .method("CoinParticle", &EffectAnimation::CoinParticle)
        .method("DriftCheck", &EffectAnimation::DriftCheck)
        .method("scale", &EffectAnimation::scale);
}

void EffectAnimation::onStart() {
    // Every drive starts with drift mode off.
    drifting = false;
    anim.reset(getComponent<Animator>());
    driftActivatorSound.reset(getComponent<AudioSource>());
}

// Sets a lasting state, unlike the triggers below: SkidMarks::DisplayCoin repeats the call on
// every frame that gets past its early returns.
void EffectAnimation::DriftAnime(bool Drift) { anim->setBool("Drift", Drift); }

void EffectAnimation::CoinCollect() { anim->setTrigger("CollectCoin"); }

void EffectAnimation::Repair() { anim->setTrigger("Repair"); }

void EffectAnimation::CoinParticle() {
    coinParticle->play();
    coinParticle->clear();
}

void EffectAnimation::DriftCheck() {
    // Flipped first, because everything below reads the new value: switching on gives the 0.45
    // rumble and amber, switching off 0.25 and white.
    drifting = !drifting;
    driftActivatorSound->play();
    // A short buzz in the hands: the tyres just changed.
    Input::rumble(drifting ? 0.45f : 0.25f, 0.15f, 0.12f);
    Ref<EffectAnimation> self(this);
    // Pressed at 0 s, the badge is full size at 0.2 s, starts shrinking at 1.2 s and is gone at
    // 1.4 s. "scale" is the name registered in describe, so the two must change together.
    Tween::scale(&*driftActivator, glm::vec3(1.0f), kPopSeconds).onComplete([self] {
        if (self) self->invoke("scale", kHoldSeconds);
    });
    if (drifting) {
        driftImg->color = kDriftOnTint;
        driftActivatorImg->sprite = driftActivatedSprite;
    } else {
        driftImg->color = Color::white();
        driftActivatorImg->sprite = driftDeactivatedSprite;
    }
}

void EffectAnimation::scale() { Tween::scale(&*driftActivator, glm::vec3(0.0f), kPopSeconds); }

}  // namespace sk
