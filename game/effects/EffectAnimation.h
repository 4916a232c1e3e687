#pragma once
// game/effects: the HUD's effect animations (drift, coin, repair) and the drift-mode button with its pop-up badge.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class Animator;
class AudioSource;
class Image;
class ParticleSystem;
class RectTransform;
class Sprite;

// Owns the global drift-mode flag read by the car's drift handling. DriftCheck toggles it, tints the button and
// pops the badge up (0.2 s), holds it for a second and shrinks it away (0.2 s).
class EffectAnimation : public Component {
    SK_COMPONENT(EffectAnimation)
public:
    Ref<Animator> anim;                             // the HUD's animator on this object, taken at set-up
    Ref<ParticleSystem> coinParticle;               // coin burst
    Ref<Image> driftImg;                            // the drift button's icon, tinted while drift mode is on
    Ref<Image> driftActivatorImg;                   // the badge's picture
    std::shared_ptr<Sprite> driftActivatedSprite;   // badge picture while drift mode is on
    std::shared_ptr<Sprite> driftDeactivatedSprite; // badge picture while drift mode is off
    Ref<RectTransform> driftActivator;              // the badge, popped in and out by scaling
    Ref<AudioSource> driftActivatorSound;           // this object's audio source, taken at set-up
    static inline bool drifting = false;            // drift mode: loose tyres everywhere

    static constexpr float kPopSeconds = 0.2f;      // badge grows in, and later shrinks away, over this long
    static constexpr float kHoldSeconds = 1.0f;     // badge stays up this long between the two

    static void describe(Builder<EffectAnimation>& t);

    void onStart() override;

    void DriftAnime(bool Drift);
    void CoinCollect();
    void Repair();
    void CoinParticle();
    void DriftCheck();
    // Shrinks the badge away; run as the delayed call "scale".
    void scale();
};

}  // namespace sk
