#pragma once
// engine/ui: laying a string out in a box — UTF-8 decoding, line breaks at newlines and (when wrapping) between
// words, alignment, and one textured quad per visible glyph.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace sk {

class FontAtlas;

struct GlyphQuad {
    glm::vec2 min{0.0f}, max{0.0f};      // pixels in the box, origin at its lower-left corner, y up
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};  // in the atlas; uvMin.y is the glyph's top row
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    glm::vec2 extent{0.0f};  // widest line and height of the block of lines, pixels
    int lineCount = 0;
    std::shared_ptr<FontAtlas> atlas;
};

// Lays `utf8` out in a box of `box` pixels. A word that does not fit a line starts the next one; a word longer
// than the line is broken. Text may run out of the box (nothing is clipped). Malformed UTF-8 shows as '?'.
void layoutText(const FontAtlas& atlas, std::string_view utf8, glm::vec2 box, TextAnchor alignment, bool wrap, TextLayout& out);

// Decodes UTF-8; each malformed byte becomes U+FFFD.
void decodeUtf8(std::string_view utf8, std::u32string& out);

}  // namespace sk
