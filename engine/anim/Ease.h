#pragma once
// engine/anim: easing curves — maps a tween's progress t in [0, 1] to how far along its value is (0 at the
// start, 1 at the end; back and elastic curves overshoot in between).
#include "engine/core/Object.h"  // Reflect.h needs Object complete
#include "engine/core/Reflect.h"

namespace sk {

SK_ENUM(Ease, Linear,
        InQuad, OutQuad, InOutQuad,
        InCubic, OutCubic, InOutCubic,
        InQuart, OutQuart, InOutQuart,
        InQuint, OutQuint, InOutQuint,
        InSine, OutSine, InOutSine,
        InExpo, OutExpo, InOutExpo,
        InCirc, OutCirc, InOutCirc,
        InBack, OutBack, InOutBack,
        InElastic, OutElastic, InOutElastic,
        InBounce, OutBounce, InOutBounce)

// The eased value of t (clamped to [0, 1]); every curve gives exactly 0 at 0 and 1 at 1.
float ease(Ease curve, float t);

}  // namespace sk
