/*
 * Builds UI objects from engine components for screens made in code. Panels, labels and buttons
 * all start from the same anchored rectangle; panels and buttons then get a tinted image whose
 * sprite is looked up at that moment, so a changed sprite name affects only what is built
 * afterwards. The full-screen root is set up separately, because it carries its own canvas and
 * must survive scene loads.
 */
#include "engine/services/Overlay.h"

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace sk::overlay {

namespace {

// An image of the named sprite, or a plain one when there is none by that name.
Image* image(Object* o, const std::string& sprite, Color colour) {
    auto* img = o->addComponent<Image>();
    img->color = colour;
    if (!sprite.empty()) img->sprite = Assets::get<Sprite>(sprite);
    return img;
}

}  // namespace

// The parent may be null, as for the share notice, which then adds its own canvas to the result.
Object* rect(Object* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
             glm::vec2 size) {
    Object* o = Engine::current().createObject(name, parent);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = position;
    r->sizeDelta = size;
    return o;
}

Object* screen(const std::string& name, int sortOrder, Color shade) {
    Object* o = Engine::current().createObject(name);
    auto* r = o->addComponent<RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // With the anchors at opposite corners, a zero delta leaves the rectangle exactly as large as
    // the screen.
    r->sizeDelta = {0, 0};
    o->addComponent<Canvas>()->sortOrder = sortOrder;
    o->addComponent<Image>()->color = shade;  // takes every touch meant for the game under it
    o->keepAcrossLoads();
    return o;
}

Object* panel(Object* parent, const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position,
              glm::vec2 size, Color colour) {
    Object* o = rect(parent, name, anchorMin, anchorMax, position, size);
    // The image sits on the returned object itself; the share notice relies on that to fetch it
    // and let touches through.
    image(o, panelSprite, colour);
    return o;
}

// Returns the text component rather than its object, so a caller can change the wording later.
Text* label(Object* parent, const std::string& name, const std::string& text, float fontSize, glm::vec2 anchorMin,
            glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
    Object* o = rect(parent, name, anchorMin, anchorMax, position, size);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    return t;
}

Object* button(Object* parent, const std::string& name, const std::string& caption, Color colour, glm::vec2 anchor,
               glm::vec2 position, glm::vec2 size, std::function<void()> onClick) {
    // One anchor serves as both corners, so the button keeps the given size however large its
    // parent is.
    Object* o = rect(parent, name, anchor, anchor, position, size);
    image(o, buttonSprite, colour);
    auto* b = o->addComponent<Button>();
    // The button keeps the handler, so whatever it captures by reference must live as long as the
    // button can be clicked.
    b->addListener(ButtonEvent::Click, std::move(onClick));
    Text* t = label(o, "Label", caption, 30, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    t->bold = true;
    return o;
}

}  // namespace sk::overlay
