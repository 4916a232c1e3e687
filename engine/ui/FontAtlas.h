#pragma once
// engine/ui: a font baked at one pixel size — a texture holding the glyphs (white, coverage in alpha) and, per
// character, where it sits in the texture and around the pen.
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace sk {

class FontFace;
class Texture;

struct Glyph {
    glm::vec2 uvMin{0.0f}, uvMax{0.0f};        // in the atlas (v = 0 at the top row)
    glm::vec2 offsetMin{0.0f}, offsetMax{0.0f}; // pixels from the pen on the baseline, y up
    float advance = 0.0f;                       // pixels
    bool present = false;
};

class FontAtlas {
public:
    int pixelSize = 0;       // em size in pixels
    float ascent = 0.0f;     // pixels above the baseline
    float descent = 0.0f;    // pixels below it (negative)
    float lineGap = 0.0f;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<FontFace> face;

    float lineHeight() const { return ascent - descent + lineGap; }
    // The glyph of a character; characters the atlas lacks show as '?'.
    const Glyph& glyph(char32_t c) const;
    // Extra advance between a pair of characters, pixels.
    float kerning(char32_t a, char32_t b) const;

    // The atlas of a family at a size, baked on first use and kept; nullptr when no font can be found.
    static std::shared_ptr<FontAtlas> get(const std::string& family, bool bold, int pixelSize);
    // Every baked atlas is dropped (tests; the fonts stay loaded).
    static void clearCache();

private:
    friend class FontFace;
    std::array<Glyph, 256> latin_{};
    std::unordered_map<char32_t, Glyph> others_;
    mutable std::unordered_map<std::uint64_t, float> kernCache_;
    mutable std::mutex kernMutex_;
};

}  // namespace sk
