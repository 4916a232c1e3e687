/*
 * Turns presses, releases and clicks into calls. Press and click pass through only while the
 * button is interactable, then fire runs the bound methods before the listeners of that event.
 * Press and release share a held count, which tint reads to choose the colour.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

namespace sk {

void Button::describe(Builder<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("targetGraphic", &Button::targetGraphic)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .field("onClick", &Button::onClick)
        .property("isPressed", &Button::isPressed);
}

void Button::onCreate() {
    // A target set earlier is kept; only an empty one takes the Image on the same object.
    if (!targetGraphic) targetGraphic.reset(getComponent<Image>());
}

Image* Button::graphic() const {
    if (Image* i = targetGraphic.get()) return i;
    return getComponent<Image>();
}

Color Button::tint() const {
    if (!interactable) return disabledColor;
    return held_ > 0 ? pressedColor : normalColor;
}

void Button::fire(const std::vector<MethodBinding>& bindings, ButtonEvent event) {
    // Copies: a handler may rebind the button or destroy it.
    Ref<Component> self(this);
    auto calls = bindings;
    auto listeners = listeners_;
    for (const auto& b : calls) b.invoke();
    for (auto& [e, fn] : listeners)
        if (e == event) Engine::guard(self.get(), enumName(event), fn);
}

bool Button::press() {
    if (!interactable) return false;
    // A count, not a flag: with two pointers down, one release leaves 1 and the button still shows
    // pressed.
    ++held_;
    fire(onPress, ButtonEvent::Press);
    return true;
}

void Button::release() {
    // Stopping at zero matters: at -1, the next press would reach only 0 and not show.
    if (held_ > 0) --held_;
    fire(onRelease, ButtonEvent::Release);
}

bool Button::click() {
    if (!interactable) return false;
    fire(onClick, ButtonEvent::Click);
    return true;
}

void Button::addListener(ButtonEvent event, std::function<void()> fn) { listeners_.emplace_back(event, std::move(fn)); }

}  // namespace sk
