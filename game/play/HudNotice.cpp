/*
 * Polls the car's components every frame and turns a changed scheme name or repair count into a
 * line of text. Show restarts the line's age, onFrame advances it, and apply writes the text and
 * the opacity worked out from that age. No other fade state is kept, so a new line can replace one
 * mid-fade.
 */
#include "game/play/HudNotice.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/effects/CarEffects.h"
#include "game/vehicle/InputManager.h"

namespace sk {

void HudNotice::describe(Builder<HudNotice>& t) {
    t.field("label", &HudNotice::label)
        .field("fadeSeconds", &HudNotice::fadeSeconds)
        .field("holdSeconds", &HudNotice::holdSeconds)
        .property("shown", &HudNotice::shown)
        .property("opacity", &HudNotice::opacity)
        .method("Show", &HudNotice::Show);
}

void HudNotice::onStart() {
    if (!label) label.reset(getComponent<Text>());
    backing_.reset(getComponent<Image>());
    // Read before the first apply, which overwrites this alpha with the faded value.
    if (backing_) backingAlpha_ = backing_->color.a;
    apply();
}

void HudNotice::onFrame() {
    watchCar();
    age_ += Time::unscaledDeltaTime();
    apply();
}

void HudNotice::Show(std::string line) {
    line_ = std::move(line);
    age_ = 0.0f;
    apply();
}

float HudNotice::opacity() const {
    if (line_.empty()) return 0.0f;
    // The floor keeps the divisions below valid when fadeSeconds is zero.
    const float fade = std::max(fadeSeconds, 1e-3f);
    const float in = age_ / fade;
    // With the defaults, age 1.4 gives in = 7 and out = (1.5 - 1.4) / 0.2 = 0.5, so the line is
    // half shown.
    const float out = (fade + holdSeconds + fade - age_) / fade;
    return std::clamp(std::min(in, out), 0.0f, 1.0f);
}

void HudNotice::watchCar() {
    // The first look at a car only learns its state: a scene starting in a scheme is no switch.
    if (!input_) {
        input_.reset(Engine::current().findFirst<InputManager>());
        if (input_) scheme_ = input_->schemeName();
    } else if (std::string now = input_->schemeName(); now != scheme_) {
        scheme_ = now;
        Show("SCHEME SWITCHED: " + now);
    }
    // Checked second, so a repair in the same frame as a scheme switch replaces that notice.
    if (!effects_) {
        effects_.reset(Engine::current().findFirst<CarEffects>());
        if (effects_) repairs_ = effects_->repairs();
    } else if (effects_->repairs() != repairs_) {
        repairs_ = effects_->repairs();
        Show("CAR REPAIRED");
    }
}

void HudNotice::apply() {
    if (!label) throw MissingReferenceError("HudNotice has no label");
    const float a = opacity();
    if (label->text != line_) label->text = line_;
    label->color.a = a;
    if (backing_) backing_->color.a = backingAlpha_ * a;
}

}  // namespace sk
