#pragma once
// engine/ui: slides a label sideways, just far enough that its text keeps clear of another rectangle, and back
// as soon as there is room again — a centred total next to a row of buttons on a narrow (4:3) screen.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Rect.h"

namespace sk {

class RectTransform;

// On an object with a RectTransform and a Text. The text's width is judged from its length and size, not from
// a laid-out font, so a run without a window pays nothing for it. Moves the rectangle by the change in the
// shift only, like SafeArea, so tweens and other components that move it keep working.
class KeepClear : public Component {
    SK_COMPONENT(KeepClear)
public:
    std::string of;         // path of the object to keep clear of, looked up when first needed
    float margin = 16.0f;   // canvas units left between the text and that rectangle

    static void describe(Builder<KeepClear>& t);

    void onLateFrame() override;
    // Works out the shift now (the engine does it each frame before drawing).
    void Apply();
    float shift() const { return applied_; }  // canvas units the rectangle stands moved along x now

    // Width of `text` at `fontSize` canvas units: a bold sans-serif glyph, digits and capitals, takes about 0.7
    // of its size; thin separators (",", ".", " ") about 0.35.
    static float estimateWidth(const std::string& text, float fontSize);

private:
    // What the shift is worked out from; while none of it changes the shift stands (the rectangles are not
    // laid out again each frame).
    struct Inputs {
        std::string text;
        float fontSize = 0.0f;
        int width = 0, height = 0;  // screen, pixels
        Rect safe;
        glm::vec2 mine{0.0f}, mineSize{0.0f}, theirs{0.0f}, theirsSize{0.0f};
        bool found = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    Ref<RectTransform> other_;
    float applied_ = 0.0f;
    Inputs seen_;
    bool seenValid_ = false;
};

}  // namespace sk
