#pragma once
// game/play: a text label that pulses between its own colour and yellow every two seconds of game time.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace sk {

class Text;

class GradeInAndOut : public Component {
    SK_COMPONENT(GradeInAndOut)
public:
    Color color{1, 1, 1, 1};  // the label's base colour (RGBA)

    static void describe(Builder<GradeInAndOut>& t);

    void onStart() override;
    void onFrame() override;

    // 0 at even seconds of game time, 1 at odd ones, linear in between.
    static float pulse(double seconds);

    Ref<Text> text() const { return text_; }

private:
    Ref<Text> text_;  // the label on this object
};

}  // namespace sk
