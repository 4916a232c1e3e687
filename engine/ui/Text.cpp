/*
 * Keeps one laid-out result per label and rebuilds it only when the text, font, bold, wrap,
 * alignment, pixel size or box differs from what it was built with. Colour is left out of that key
 * because the quads carry none. The caller gets a pointer into the cache, so what it points at
 * changes with the next rebuild.
 */
#include "engine/ui/Text.h"

#include "engine/core/Object.h"

#include <cmath>

#include "engine/ui/FontAtlas.h"
#include "engine/ui/TextLayout.h"

namespace sk {

struct Text::Cache {
    std::string text, font;
    bool bold = false, wrap = true;
    int pixelSize = 0;
    glm::vec2 box{-1.0f};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    TextLayout layout;
};

void Text::describe(Builder<Text>& t) {
    t.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("font", &Text::font)
        .field("bold", &Text::bold)
        .field("wrap", &Text::wrap)
        .field("raycastTarget", &Text::raycastTarget);
}

const TextLayout* Text::layout(float pixelsPerUnit, glm::vec2 boxUnits) const {
    // Whole pixels only: 24 units at 1.3 pixels per unit is 31.2, baked at 31.
    int px = static_cast<int>(std::lround(fontSize * pixelsPerUnit));
    if (px < 1) px = 1;
    glm::vec2 box = boxUnits * pixelsPerUnit;
    if (!cache_) cache_ = std::make_shared<Cache>();
    Cache& c = *cache_;
    if (c.layout.atlas && c.pixelSize == px && c.box == box && c.alignment == alignment && c.wrap == wrap &&
        c.bold == bold && c.text == text && c.font == font)
        return &c.layout;
    auto atlas = FontAtlas::get(font, bold, px);
    if (!atlas) return nullptr;
    layoutText(*atlas, text, box, alignment, wrap, c.layout);
    // layoutText does not set the atlas; a non-null one also marks the cache as filled.
    c.layout.atlas = std::move(atlas);
    c.text = text;
    c.font = font;
    c.bold = bold;
    c.wrap = wrap;
    c.pixelSize = px;
    c.box = box;
    c.alignment = alignment;
    return &c.layout;
}

}  // namespace sk
