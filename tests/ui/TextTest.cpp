#include <algorithm>

#include "engine/render/Texture.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/TextLayout.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

struct Box {
    glm::vec2 lo{1e9f}, hi{-1e9f};
};
Box bounds(const TextLayout& t) {
    Box b;
    for (const auto& q : t.quads) {
        b.lo = glm::min(b.lo, q.min);
        b.hi = glm::max(b.hi, q.max);
    }
    return b;
}

class Fonts : public ::testing::Test {
protected:
    void SetUp() override {
        atlas = FontAtlas::get("DejaVu Sans", false, 24);
        ASSERT_NE(atlas, nullptr) << "fontconfig found no DejaVu Sans (fonts-dejavu-core)";
    }
    std::shared_ptr<FontAtlas> atlas;
};

TEST_F(Fonts, FontconfigFindsTheFamilyAndItsBoldFace) {
    auto regular = FontFace::find("DejaVu Sans", false);
    auto bold = FontFace::find("DejaVu Sans", true);
    ASSERT_TRUE(regular && bold);
    EXPECT_NE(regular->file(), bold->file());
    EXPECT_NE(bold->file().find("Bold"), std::string::npos) << bold->file();
    // The atlas holds coverage only (the texture is white): some glyph pixels are opaque.
    const auto& px = atlas->texture->alpha;
    EXPECT_TRUE(atlas->texture->rgba.empty());
    ASSERT_EQ(px.size(), static_cast<std::size_t>(atlas->texture->width * atlas->texture->height));
    EXPECT_TRUE(std::any_of(px.begin(), px.end(), [](std::uint8_t a) { return a == 255; }));
    EXPECT_GT(atlas->glyph(U'A').advance, 5.0f);
    EXPECT_TRUE(atlas->glyph(U'€').present);
    // A character the atlas lacks shows as '?'.
    EXPECT_EQ(atlas->glyph(U'\u4E00').uvMin, atlas->glyph(U'?').uvMin);
}

// Once on the GPU an atlas gives its coverage back; a later reader gets the same glyphs packed again, and the
// upload it already has stays current.
TEST_F(Fonts, AtlasCoverageGivenBackIsPackedAgainTheSame) {
    Texture& t = *atlas->texture;
    const std::vector<std::uint8_t> baked = t.alpha;
    const std::uint64_t version = t.version;
    ASSERT_TRUE(t.releasePixels());
    EXPECT_TRUE(t.alpha.empty());
    EXPECT_TRUE(t.unpainted());
    t.ensurePixels();
    EXPECT_EQ(t.alpha, baked);
    EXPECT_EQ(t.version, version);
}

TEST_F(Fonts, AlignmentPlacesTheLineInTheBox) {
    const glm::vec2 box{400, 100};
    TextLayout t;
    struct Case { TextAnchor a; int col, row; };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0},   {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2},
                          {TextAnchor::UpperRight, 2, 0},  {TextAnchor::LowerLeft, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(enumName(c.a));
        layoutText(*atlas, "Speed 120", box, c.a, true, t);
        ASSERT_EQ(t.lineCount, 1);
        Box b = bounds(t);
        float w = t.extent.x;
        // Horizontal: the pen starts at 0, the middle or the right edge minus the line's width.
        float left = c.col == 0 ? 0.0f : c.col == 1 ? (box.x - w) / 2 : box.x - w;
        EXPECT_NEAR(b.lo.x, left, 3.0f);
        EXPECT_NEAR(b.hi.x, left + w, 3.0f);
        // Vertical: capitals reach just under the top, the 'p' descends to the bottom, or the block is centred.
        if (c.row == 0) {
            EXPECT_LE(b.hi.y, box.y);
            EXPECT_GT(b.hi.y, box.y - atlas->ascent * 0.5f);
        } else if (c.row == 1) {
            EXPECT_NEAR((b.lo.y + b.hi.y) / 2, box.y / 2, 4.0f);
        } else {
            EXPECT_NEAR(b.lo.y, 0.0f, 2.0f);
        }
    }
}

TEST_F(Fonts, LongTextWrapsBetweenWordsAndNewlinesBreakLines) {
    TextLayout t;
    layoutText(*atlas, "drift to earn coins and unlock new cars", {160, 200}, TextAnchor::UpperLeft, true, t);
    EXPECT_GE(t.lineCount, 3);
    EXPECT_LE(bounds(t).hi.x, 161.0f);
    layoutText(*atlas, "drift to earn coins and unlock new cars", {160, 200}, TextAnchor::UpperLeft, false, t);
    EXPECT_EQ(t.lineCount, 1);
    EXPECT_GT(bounds(t).hi.x, 300.0f);
    layoutText(*atlas, "LEVEL\nCOMPLETE", {400, 200}, TextAnchor::MiddleCenter, true, t);
    EXPECT_EQ(t.lineCount, 2);
    EXPECT_NEAR(t.extent.y, atlas->ascent - atlas->descent + atlas->lineHeight(), 0.01f);
    // A word longer than the line is broken rather than run out of the box.
    layoutText(*atlas, "WWWWWWWWWWWWWWWWWWWW", {100, 200}, TextAnchor::UpperLeft, true, t);
    EXPECT_GT(t.lineCount, 1);
    EXPECT_LE(bounds(t).hi.x, 101.0f);
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    std::u32string out;
    decodeUtf8("a\xC3\xA9\xE2\x82\xAC", out);
    EXPECT_EQ(out, U"aé€");
    decodeUtf8("x\xFF\xC3", out);  // a stray byte and a truncated sequence
    EXPECT_EQ(out, (std::u32string{U'x', 0xFFFD, 0xFFFD}));
}

}  // namespace
}  // namespace sk
