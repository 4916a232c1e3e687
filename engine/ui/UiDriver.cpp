/*
 * Lets a script press, touch and inspect the UI through the paths the engine itself uses. Pointer
 * requests work out the object's centre, check it against the current layout's hit test, then
 * press or release under the driver's own pointer id; what is held between a "down" and a later
 * "up" lives in UiSystem, not here. Touches are validated and handed to Input. Bad requests come
 * back as an error reply naming the reason.
 */
#include "engine/ui/UiDriver.h"

#include <cmath>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace sk {

using json = nlohmann::json;

namespace {

json fail(const std::string& why) { return {{"ok", false}, {"error", why}}; }

json color(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// The nearest enabled button, starting at the object itself, so naming a label inside a button
// presses that button.
Button* buttonOf(Object* o) {
    for (Object* p = o; p; p = p->parent())
        if (Button* b = p->getComponent<Button>(); b && b->enabled()) return b;
    return nullptr;
}

}  // namespace

json uiPointer(Engine& engine, Object* object, const std::string& action) {
    if (action != "down" && action != "up" && action != "click") return fail("action must be down, up or click");
    if (!object) return fail("no object matches the selector");
    UiSystem& ui = UiSystem::of(engine);
    const UiLayout& layout = ui.layoutNow();
    const UiNode* node = layout.find(object);
    std::string path = object->path();
    // Far outside any ordinary layout, so releasing over an object that is not shown lands on
    // nothing.
    glm::vec2 centre{-1e9f, -1e9f};
    bool shown = node != nullptr;
    if (node) {
        Rect r = node->geometry.canvasRect();
        // Canvas units to screen pixels: a centre of (100, 50) at 2 pixels per unit becomes (200,
        // 100).
        centre = r.center() * node->pixelsPerUnit;
        shown = r.width > 1e-4f && r.height > 1e-4f;
    }

    // Handled before the checks below, so a held pointer can still be released when the object has
    // since been hidden or lost its button. Only the centre of the named object matters: releasing
    // over a different button replies with clicked false.
    if (action == "up") {
        if (!ui.heldBy(UiSystem::kDriverPointer)) return fail("no pointer is down (send \"down\" first)");
        // Asked before pointerUp, so it compares against the button held at the moment of release.
        bool over = shown && layout.hitTest(centre).button == ui.heldBy(UiSystem::kDriverPointer);
        ui.pointerUp(UiSystem::kDriverPointer, centre);
        return {{"ok", true}, {"clicked", over}};
    }

    if (!node) return fail(path + " is not shown (it or a parent is inactive, or it is under no active canvas)");
    if (!shown) return fail(path + " has no area on screen (scaled or sized to zero)");
    Button* target = buttonOf(object);
    if (!target) return fail(path + " has no button");
    UiHit hit = layout.hitTest(centre);
    // The hit must lead to the same button the object belongs to. A label or icon on top is fine
    // as long as its nearest enabled button is that one.
    if (hit.button != target) {
        if (!hit.object) return fail(path + ": nothing at its centre takes hits (its image has raycastTarget off?)");
        return fail(path + " is covered by " + hit.object->path());
    }
    if (!target->interactable) return fail(path + " is not interactable");
    auto down = ui.pointerDown(UiSystem::kDriverPointer, centre);
    if (!down.pressed) return fail(path + " did not take the press");
    if (action == "down") return {{"ok", true}};
    bool over = layout.hitTest(centre).button == ui.heldBy(UiSystem::kDriverPointer);
    ui.pointerUp(UiSystem::kDriverPointer, centre);
    return {{"ok", true}, {"clicked", over}};
}

json uiTouch(const json& r) {
    // contains() comes first because indexing a const json object with a missing key is undefined.
    if (!r.contains("id") || !r["id"].is_number_integer()) return fail("\"id\" must be an integer finger id");
    if (!r.contains("phase") || !r["phase"].is_string()) return fail("\"phase\" must be began, moved, stationary, ended or canceled");
    std::string phaseName = r["phase"].get<std::string>();
    // Both spellings are accepted.
    if (phaseName == "cancelled") phaseName = "canceled";
    auto phase = touchPhaseFromName(phaseName);
    if (!phase) return fail("\"phase\" must be began, moved, stationary, ended or canceled");
    // dx and dy are optional and stay 0; x and y are required.
    float v[4] = {0, 0, 0, 0};
    const char* keys[4] = {"x", "y", "dx", "dy"};
    for (int i = 0; i < 4; ++i) {
        if (!r.contains(keys[i])) {
            if (i < 2) return fail(std::string("\"") + keys[i] + "\" (pixels from the lower-left corner) is missing");
            continue;
        }
        // Written as a negated <= so that NaN is refused too.
        if (!r[keys[i]].is_number() || !(std::fabs(r[keys[i]].get<double>()) <= 1e9))
            return fail(std::string("\"") + keys[i] + "\" must be a number of pixels, within a billion");
        v[i] = r[keys[i]].get<float>();
    }
    // Read wide so that 2^32 is refused instead of wrapping to finger 0.
    if (r["id"].is_number_unsigned() ? r["id"].get<unsigned long long>() > INT32_MAX : r["id"].get<long long>() < 0)
        return fail("\"id\" must be a finger id from 0 to 2147483647");
    // The range check above makes this narrowing lossless.
    int id = r["id"].get<int>();
    Input::setTouch(id, *phase, {v[0], v[1]}, {v[2], v[3]});
    return {{"ok", true}};
}

// Keys appear only for the components the object has, so a reader must not expect all of them.
json describeUi(Object& o) {
    json j = json::object();
    Text* text = o.getComponent<Text>();
    Image* image = o.getComponent<Image>();
    Button* button = o.getComponent<Button>();
    RectTransform* rect = o.getComponent<RectTransform>();
    if (text) {
        j["text"] = text->text;
        j["color"] = color(text->color);
    }
    if (image) {
        // On an object with both, "color" belongs to the text and the image's goes under its own
        // key.
        j[text ? "imageColor" : "color"] = color(image->color);
        j["sprite"] = image->sprite ? json(image->sprite->name) : json(nullptr);
    }
    if (button) j["interactable"] = button->interactable;
    if (rect) {
        j["anchoredPosition"] = json::array({rect->anchoredPosition.x, rect->anchoredPosition.y});
        glm::vec3 s = o.transform().localScale();
        j["scale"] = json::array({s.x, s.y, s.z});
    }
    if (text || image || button || rect) {
        bool shown = false;
        // With no current engine there is no layout to ask: shown stays false and screenRect is
        // left out.
        if (Engine* e = Engine::tryCurrent()) {
            const UiNode* n = UiSystem::of(*e).layoutNow().find(&o);
            shown = n && n->geometry.canvasRect().width > 1e-4f && n->geometry.canvasRect().height > 1e-4f;
            // Where it is on screen, in pixels from the top left as screenshots count them.
            if (n) {
                Rect r = n->geometry.canvasRect();
                const float k = n->pixelsPerUnit;
                // Flips y up to y down: on a 720-pixel screen with k = 2, a rectangle at y 100 and
                // 50 high has its top at 720 - 300 = 420.
                j["screenRect"] = json::array({r.x * k, static_cast<float>(Screen::height()) - (r.y + r.height) * k,
                                               r.width * k, r.height * k});
            }
        }
        j["shown"] = shown;
    }
    return j;
}

}  // namespace sk
