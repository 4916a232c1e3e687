#pragma once
// game/play: the HUD's animations — three bool parameters of its animation controller, and no restart button in
// the test drive.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class Animator;
class Button;

class AnimationManager : public Component {
    SK_COMPONENT(AnimationManager)
public:
    Ref<Button> restart;  // the HUD's restart button

    static void describe(Builder<AnimationManager>& t);

    void onStart() override;

    // Bound to HUD buttons and animation events.
    void CoinAnim(bool pause);
    void RepairAnim(bool repair);
    void pauseAnim(bool pause);

    Ref<Animator> anim() const { return Anim; }

private:
    Ref<Animator> Anim;  // the animation controller on this object
};

}  // namespace sk
