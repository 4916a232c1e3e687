#pragma once
// game/play: a short notice on the HUD for events the player caused — the control scheme switched, the car
// repaired — that fades in, holds and fades out.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class CarEffects;
class Image;
class InputManager;
class Text;

// Watches the player car (made at run time, so looked up until there is one) and shows a line when its scheme or
// its repair count changes. Time is real time, so a notice still fades while the game is paused.
class HudNotice : public Component {
    SK_COMPONENT(HudNotice)
public:
    Ref<Text> label;           // the line; its own object's Text when not set
    float fadeSeconds = 0.2f;  // fade in, and again out
    float holdSeconds = 1.1f;  // fully shown between the fades

    static void describe(Builder<HudNotice>& t);

    void onStart() override;
    void onFrame() override;

    // Shows a line now, replacing any notice on screen.
    void Show(std::string line);
    // How much of the notice shows now, 0..1.
    float opacity() const;
    std::string shown() const { return line_; }

private:
    void watchCar();
    void apply();

    Ref<InputManager> input_;
    Ref<CarEffects> effects_;
    std::string scheme_;
    int repairs_ = 0;
    std::string line_;
    float age_ = 1e9f;        // seconds since the line was shown
    Ref<Image> backing_;      // this object's image, faded with the line
    float backingAlpha_ = 1.0f;
};

}  // namespace sk
