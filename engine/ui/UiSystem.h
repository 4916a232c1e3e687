#pragma once
// engine/ui: the UI system — each frame it turns fingers and the mouse into button presses through the hit test,
// then lays out every active canvas and hands the renderer the frame's draw list.
//
// Draw list conventions: quads are in screen pixels from the lower-left corner, drawn in order; a quad's uvMin is
// the texture coordinate at its top-left corner and uvMax at its bottom-right (v = 0 is the texture's top row);
// rotationDegrees turns the quad counter-clockwise on screen about `pivot`.
#include <map>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/UiLayout.h"

namespace sk {

class Button;

class UiSystem : public System {
public:
    static constexpr int kMousePointer = -1;
    static constexpr int kDriverPointer = -2;

    explicit UiSystem(Engine& engine) : engine_(engine) {}

    // The running engine's UI system (added on first use when installUi was not called).
    static UiSystem& of(Engine& engine);

    void frameBegin() override;
    void render() override;
    void sceneUnloading(Scene&) override;

    // Layout of this moment (layout is cheap: the driver and tests ask for it between frames).
    const UiLayout& layoutNow();
    // The draw list of the last render().
    // The UI as last drawn; headless, as it would be drawn now.
    const UiDrawList& drawList();

    struct PointerResult {
        UiHit hit;
        bool pressed = false;  // a button took the press
    };
    // One pointer (a finger id, or the mouse, or the driver) going down, moving and coming up, in screen pixels
    // from the lower-left corner. Press fires on the button under a pointer that goes down; release fires on the
    // pointer's button when it comes up; click too when it comes up over that same button (not when cancelled).
    // Ids of 0 and up are Input's finger ids: a held one is let go when its finger is no longer reported.
    PointerResult pointerDown(int pointer, glm::vec2 screen);
    void pointerUp(int pointer, glm::vec2 screen, bool cancelled = false);
    // The button a pointer holds, if any.
    Button* heldBy(int pointer) const;

private:
    Engine& engine_;
    UiLayout layout_;
    void rebuildDrawList();
    UiDrawList drawList_;
    bool drawListStale_ = true;
    std::map<int, Ref<Button>> held_;
    bool mouseDown_ = false;
};

}  // namespace sk
