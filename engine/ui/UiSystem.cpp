#include "engine/ui/UiSystem.h"

#include <set>

#include "engine/input/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

namespace sk {

UiSystem& UiSystem::of(Engine& engine) {
    if (auto* s = engine.system<UiSystem>()) return *s;
    return *engine.addSystem(std::make_unique<UiSystem>(engine));
}

const UiLayout& UiSystem::layoutNow() {
    layout_.build(engine_);
    return layout_;
}

Button* UiSystem::heldBy(int pointer) const {
    auto it = held_.find(pointer);
    return it == held_.end() ? nullptr : it->second.get();
}

UiSystem::PointerResult UiSystem::pointerDown(int pointer, glm::vec2 screen) {
    if (held_.count(pointer)) pointerUp(pointer, screen, true);
    PointerResult r;
    r.hit = layoutNow().hitTest(screen);
    if (r.hit.button && r.hit.button->press()) {
        held_[pointer] = Ref<Button>(r.hit.button);
        r.pressed = true;
    }
    return r;
}

void UiSystem::pointerUp(int pointer, glm::vec2 screen, bool cancelled) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return;
    Ref<Button> button = it->second;
    held_.erase(it);
    Button* b = button.get();
    if (!b) return;
    b->release();
    if (cancelled || !button) return;
    if (layoutNow().hitTest(screen).button == button.get()) button->click();
}

void UiSystem::frameBegin() {
    // Fingers: each touch id is a pointer of its own, so two thumbs work two buttons at once.
    std::set<int> seen;
    for (const Touch& t : Input::touches()) {
        seen.insert(t.fingerId);
        switch (t.phase) {
            case TouchPhase::Began: pointerDown(t.fingerId, t.position); break;
            case TouchPhase::Ended:
                // A finger that went down and up between two frames is still a tap.
                if (!held_.count(t.fingerId)) pointerDown(t.fingerId, t.position);
                pointerUp(t.fingerId, t.position);
                break;
            case TouchPhase::Canceled: pointerUp(t.fingerId, t.position, true); break;
            default: break;
        }
    }
    // A finger that vanished without an end (input reset) lets go of its button.
    for (auto it = held_.begin(); it != held_.end();) {
        int id = it->first;
        ++it;
        if (id >= 0 && !seen.count(id)) pointerUp(id, {-1e9f, -1e9f}, true);
    }
    // The mouse is one more pointer.
    if (Input::getMouseButtonDown(0)) pointerDown(kMousePointer, Input::mousePosition());
    if (Input::getMouseButtonUp(0)) pointerUp(kMousePointer, Input::mousePosition());
}

void UiSystem::render() {
    // Headless nothing is drawn: the list is built when someone asks for it (hit tests lay out on their own).
    Renderer* r = Renderer::tryCurrent();
    if (!r || r->headless()) {
        drawListStale_ = true;
        return;
    }
    rebuildDrawList();
    r->submitUi(drawList_);
}

void UiSystem::rebuildDrawList() {
    layoutNow();
    drawList_.clear();
    layout_.buildDrawList(drawList_);
    drawListStale_ = false;
}

const UiDrawList& UiSystem::drawList() {
    if (drawListStale_) rebuildDrawList();
    return drawList_;
}

void UiSystem::sceneUnloading(Scene&) { held_.clear(); }

}  // namespace sk
