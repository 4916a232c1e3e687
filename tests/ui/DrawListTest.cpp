#include "engine/render/Texture.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLayout.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

class DrawList : public test::UiFixture {
protected:
    const UiDrawList& frame() {
        engine.runFrame(1.0 / 60);
        return ui().drawList();
    }
};

TEST_F(DrawList, ImagesDrawInTreeOrderOnCanvasesBySortOrder) {
    Object* back = canvas("Back", 0);
    Object* front = canvas("Front", 1, 0.0f);
    RectTransform* p = rect("Panel", back, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    p->object().addComponent<Image>()->color = Color::red();
    RectTransform* c = rect("Child", &p->object(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    c->object().addComponent<Image>()->color = Color::green();
    RectTransform* f = rect("Top", front, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    f->object().addComponent<Image>()->color = Color::blue();
    RectTransform* hidden = rect("Hidden", back, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    hidden->object().addComponent<Image>();
    hidden->object().setActive(false);
    RectTransform* shut = rect("Shut", back, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    shut->object().addComponent<Image>();
    shut->setLocalScale({1, 0, 1});

    const auto& q = frame().quads;
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].color, Color::red());
    EXPECT_EQ(q[1].color, Color::green());
    EXPECT_EQ(q[2].color, Color::blue());
    EXPECT_EQ(q[0].min, glm::vec2(0, 0));
    EXPECT_EQ(q[0].max, glm::vec2(1280, 720));
    EXPECT_EQ(q[1].min, glm::vec2(590, 310));
    EXPECT_EQ(q[0].texture, nullptr);  // no sprite: a plain quad
}

TEST_F(DrawList, ButtonsTintTheirImageByState) {
    Object* root = canvas();
    Button* b = button("B", root, {0, 0}, {100, 100});
    b->object().getComponent<Image>()->color = Color{1, 0.5f, 1, 1};
    b->pressedColor = Color{0.5f, 0.5f, 0.5f, 1};
    b->disabledColor = Color{1, 1, 1, 0.5f};
    EXPECT_EQ(frame().quads[0].color, (Color{1, 0.5f, 1, 1}));
    ui().pointerDown(UiSystem::kMousePointer, {640, 360});
    EXPECT_EQ(frame().quads[0].color, (Color{0.5f, 0.25f, 0.5f, 1}));
    ui().pointerUp(UiSystem::kMousePointer, {640, 360});
    b->interactable = false;
    EXPECT_EQ(frame().quads[0].color, (Color{1, 0.5f, 1, 0.5f}));
    // The image's own colour is untouched: game code owns it.
    EXPECT_EQ(b->object().getComponent<Image>()->color, (Color{1, 0.5f, 1, 1}));
}

// A 64 x 32 texel panel cut 8 texels in at each edge, at 2 texels a canvas unit: 4-unit corners.
std::shared_ptr<Sprite> slicedPanel() {
    auto tex = std::make_shared<Texture>();
    tex->width = 64;
    tex->height = 32;
    tex->rgba.assign(64 * 32 * 4, 255);
    auto sprite = Sprite::fromTexture(tex);
    sprite->slice = {8, 8, 8, 8};
    sprite->pixelsPerUnit = 2;
    return sprite;
}

TEST_F(DrawList, SlicedSpritesKeepTheirCornersAtAnySize) {
    Screen::setSize(2560, 1440);  // 2 screen pixels a canvas unit
    auto sprite = slicedPanel();
    Object* root = canvas();
    RectTransform* r = rect("Panel", root, {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 100});
    r->object().addComponent<Image>()->sprite = sprite;
    const auto& q = frame().quads;
    ASSERT_EQ(q.size(), 9u);
    // Bottom-left corner: 4 units = 8 pixels square, the texture's bottom-left 8 x 8 texels.
    EXPECT_EQ(q[0].min, glm::vec2(20, 40));
    EXPECT_EQ(q[0].max, glm::vec2(28, 48));
    EXPECT_EQ(q[0].uvMin, glm::vec2(0, 0.75f));
    EXPECT_EQ(q[0].uvMax, glm::vec2(0.125f, 1));
    // The middle stretches both ways over the inner texels; the top-right corner ends at the box's corner.
    EXPECT_EQ(q[4].min, glm::vec2(28, 48));
    EXPECT_EQ(q[4].max, glm::vec2(412, 232));
    EXPECT_EQ(q[4].uvMin, glm::vec2(0.125f, 0.25f));
    EXPECT_EQ(q[4].uvMax, glm::vec2(0.875f, 0.75f));
    EXPECT_EQ(q[8].min, glm::vec2(412, 232));
    EXPECT_EQ(q[8].max, glm::vec2(420, 240));
    EXPECT_EQ(q[8].uvMin, glm::vec2(0.875f, 0));
}

TEST_F(DrawList, SlicedSpritesShrinkCornersEvenlyAndMirror) {
    auto sprite = slicedPanel();
    Object* root = canvas();
    // 6 units tall: two 4-unit corners do not fit, so every corner shrinks to 3 units, still square; the empty
    // middle row is left out.
    RectTransform* r = rect("Bar", root, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {40, 6});
    r->object().addComponent<Image>()->sprite = sprite;
    const auto& q = frame().quads;
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[0].max, glm::vec2(3, 3));
    EXPECT_EQ(q[5].min, glm::vec2(37, 3));
    // Mirrored, the left column shows the texture's right slice, flipped.
    r->sizeDelta = {40, 20};
    r->setLocalScale({-1, 1, 1});
    const auto& m = frame().quads;
    ASSERT_EQ(m.size(), 9u);
    EXPECT_EQ(m[0].min, glm::vec2(-40, 0));
    EXPECT_EQ(m[0].max, glm::vec2(-36, 4));
    EXPECT_EQ(m[0].uvMin.x, 1.0f);
    EXPECT_EQ(m[0].uvMax.x, 0.875f);
    // Tweened flat to half height, the corners shrink with it (the panel grows as one piece).
    r->setLocalScale({1, 0.5f, 1});
    const auto& h = frame().quads;
    ASSERT_EQ(h.size(), 9u);
    EXPECT_EQ(h[0].max, glm::vec2(4, 2));
}

TEST_F(DrawList, SpritesMapTheirRegionAndMirroringSwapsIt) {
    auto tex = std::make_shared<Texture>();
    tex->width = 200;
    tex->height = 100;
    tex->rgba.assign(200 * 100 * 4, 255);
    auto sprite = Sprite::fromTexture(tex);
    sprite->region = {50, 25, 100, 50};
    Object* root = canvas();
    RectTransform* r = rect("Badge", root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {64, 64});
    r->object().addComponent<Image>()->sprite = sprite;
    UiQuad q = frame().quads[0];
    EXPECT_EQ(q.texture, tex.get());
    EXPECT_EQ(q.uvMin, glm::vec2(0.25f, 0.25f));
    EXPECT_EQ(q.uvMax, glm::vec2(0.75f, 0.75f));
    r->setLocalScale({-1, 1, 1});
    q = frame().quads[0];
    EXPECT_EQ(q.uvMin, glm::vec2(0.75f, 0.25f));
    EXPECT_EQ(q.min, glm::vec2(608, 328));  // the same place on screen
}

TEST_F(DrawList, RotationAndScaleCarryToQuadsAboutThePivot) {
    Object* root = canvas();
    RectTransform* p = rect("Panel", root, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {200, 100});
    p->object().addComponent<Image>();
    p->transform().setLocalEulerAngles({0, 0, 30});
    p->setLocalScale({0.5f, 0.5f, 1});
    UiQuad q = frame().quads[0];
    EXPECT_NEAR(q.rotationDegrees, 30.0f, 1e-3f);
    EXPECT_EQ(q.pivot, glm::vec2(640, 360));
    EXPECT_EQ(q.min, glm::vec2(640, 360));
    EXPECT_EQ(q.max, glm::vec2(740, 410));
}

TEST_F(DrawList, LabelsBecomeGlyphQuadsInTheirColourInsideTheirRectangle) {
    Screen::setSize(2560, 1440);  // canvas scale 2: the font is baked at twice its size
    Object* root = canvas();
    RectTransform* r = rect("Label", root, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {300, 60});
    Text* t = r->object().addComponent<Text>();
    t->text = "Coins 1500";
    t->color = Color::yellow();
    t->fontSize = 20;
    const auto& quads = frame().quads;
    ASSERT_EQ(quads.size(), 9u);  // the space draws nothing
    Rect px = r->screenRect();
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const UiQuad& q : quads) {
        EXPECT_EQ(q.color, Color::yellow());
        ASSERT_NE(q.texture, nullptr);
        lo = glm::min(lo, q.min);
        hi = glm::max(hi, q.max);
    }
    EXPECT_TRUE(px.contains(lo) && px.contains(hi));
    EXPECT_NEAR((lo.x + hi.x) / 2, px.center().x, 4.0f);
    EXPECT_EQ(t->layout(2.0f, {300, 60})->atlas->pixelSize, 40);

    // Flattening the label flattens its glyphs to the pivot line; nothing draws at zero height.
    r->setLocalScale({1, 0.5f, 1});
    float h = 0;
    for (const UiQuad& q : frame().quads) h = std::max(h, q.max.y - q.min.y);
    EXPECT_GT(h, 5.0f);
    EXPECT_LT(h, 25.0f);
    r->setLocalScale({1, 0, 1});
    EXPECT_TRUE(frame().quads.empty());
}

}  // namespace
}  // namespace sk
