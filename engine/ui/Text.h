#pragma once
// engine/ui: text labels — a string drawn in a TrueType font inside the object's rectangle.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace sk {

struct TextLayout;

SK_ENUM(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight)

class Text : public Component {
    SK_COMPONENT(Text)
public:
    std::string text;                          // what is shown
    Color color{1, 1, 1, 1};
    float fontSize = 24.0f;                    // pixels at the canvas's reference resolution
    TextAnchor alignment = TextAnchor::MiddleCenter;
    std::string font = "DejaVu Sans";          // family name, found through fontconfig
    bool bold = false;
    bool wrap = true;                          // break lines between words to fit the rectangle's width
    bool raycastTarget = false;                // takes pointer hits (a label alone does not block buttons)

    static void describe(Builder<Text>& t);

    // The glyphs laid out in a box of boxUnits canvas units, with the font baked at fontSize x pixelsPerUnit
    // pixels; coordinates are pixels from the box's lower-left corner. Kept until something it depends on
    // changes. nullptr when no font can be found.
    const TextLayout* layout(float pixelsPerUnit, glm::vec2 boxUnits) const;

private:
    struct Cache;
    mutable std::shared_ptr<Cache> cache_;
};

}  // namespace sk
