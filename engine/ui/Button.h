#pragma once
// engine/ui: buttons — pressed, released and clicked by fingers or the mouse through the UI's hit test; each event
// calls the methods bound to it in data (and listeners added in code). A button that is not interactable takes
// the hit (so nothing under it fires) but calls nothing, and shows its disabled colour.
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/MethodBinding.h"

namespace sk {

class Image;

SK_ENUM(ButtonEvent, Press, Release, Click)

class Button : public Component {
    SK_COMPONENT(Button)
public:
    bool interactable = true;
    Ref<Image> targetGraphic;                        // tinted; the Image on the same object when not set
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};       // tints multiply the image's own colour
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<MethodBinding> onPress;              // a pointer went down on it
    std::vector<MethodBinding> onRelease;            // that pointer came up (anywhere)
    std::vector<MethodBinding> onClick;              // it came up over the button it went down on

    static void describe(Builder<Button>& t);
    void onCreate() override;

    // The UI system calls these after its hit test; game code may call them to simulate a press. press and click
    // do nothing (and return false) while the button is not interactable. Every press that fired is followed by
    // one release, even if the button was made non-interactable meanwhile, so a held pedal never sticks.
    bool press();
    void release();
    bool click();

    void addListener(ButtonEvent event, std::function<void()> fn);
    bool isPressed() const { return held_ > 0; }
    // The colour the target image is multiplied with now.
    Color tint() const;
    Image* graphic() const;

private:
    void fire(const std::vector<MethodBinding>& bindings, ButtonEvent event);
    int held_ = 0;
    std::vector<std::pair<ButtonEvent, std::function<void()>>> listeners_;
};

}  // namespace sk
