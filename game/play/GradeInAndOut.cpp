/*
 * Each frame recomputes the label's colour from the clock alone, so no blend state is carried
 * between frames.
 */
#include "game/play/GradeInAndOut.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace sk {

namespace {
const Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
}

void GradeInAndOut::describe(Builder<GradeInAndOut>& t) {
    t.property("text", &GradeInAndOut::text).field("color", &GradeInAndOut::color);
}

void GradeInAndOut::onStart() { text_.reset(getComponent<Text>()); }

float GradeInAndOut::pulse(double seconds) {
    // Folds time into a two-second cycle: 4.25 s gives r = 0.25 and returns 0.25; 5.5 s gives r =
    // 1.5 and returns 0.5.
    const double r = std::clamp(seconds - 2.0 * std::floor(seconds / 2.0), 0.0, 2.0);
    return static_cast<float>(1.0 - std::abs(r - 1.0));
}

void GradeInAndOut::onFrame() {
    // Game time: the label holds still while play is paused.
    const float t = pulse(Time::time());
    text_->color = Color::lerpUnclamped(color, kYellow, t);
}

}  // namespace sk
