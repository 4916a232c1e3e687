#pragma once
// engine/ui: a TrueType font file found through fontconfig by family name and weight, loaded once.
#include <memory>
#include <string>

namespace sk {

class FontAtlas;

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The face that fontconfig matches for the family (it falls back to a similar font); nullptr when nothing
    // loads. Kept for the run.
    static std::shared_ptr<FontFace> find(const std::string& family, bool bold);
    // The file fontconfig matched (for messages).
    const std::string& file() const { return file_; }

    // Bakes the printable Latin-1 characters and common punctuation at an em size in pixels.
    std::shared_ptr<FontAtlas> bake(int pixelSize, std::shared_ptr<FontFace> self) const;
    // Kerning between two characters at an em size, pixels.
    float kerning(char32_t a, char32_t b, int pixelSize) const;

private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string file_;
};

}  // namespace sk
