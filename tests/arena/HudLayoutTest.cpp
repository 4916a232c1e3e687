// "Drift"'s driving HUD at a desktop, a tall phone with a notch and a tablet: every on-screen control sits inside
// the safe area, no two overlap, and a tap on any of them reaches that control and not one under it.
#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/KeepClear.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiLayout.h"

namespace sk::test {
namespace {

struct ScreenCase {
    const char* why;
    int width, height;
    Rect safe;  // empty: the whole screen
};

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool inside(const Rect& r, const Rect& area) {
    return r.x >= area.x - 0.5f && r.y >= area.y - 0.5f && r.x + r.width <= area.x + area.width + 0.5f &&
           r.y + r.height <= area.y + area.height + 0.5f;
}

const ScreenCase kScreens[] = {
    {"16:9 desktop", 1280, 720, {}},
    {"19.5:9 phone, notch on the left", 2340, 1080, {132, 0, 2208, 1080}},
    {"19.5:9 phone, notch on the right and a home bar", 2340, 1080, {0, 63, 2208, 1017}},
    {"4:3 tablet", 1024, 768, {}},
    {"4:3 tablet, high density", 2048, 1536, {}},
};

// The arena on a screen of that size and safe area (Screen::reset() puts the screen back).
bool loadDriftAt(Game& g, const ScreenCase& c) {
    Screen::setSize(c.width, c.height);
    Screen::setSafeArea(c.safe);
    return g.load("Drift");
}

TEST(HudLayout, ControlsStayInsideTheSafeAreaApartAndTakeTheirOwnTaps) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.why);
        Game g;
        ASSERT_TRUE(loadDriftAt(g, c));
        g.seconds(1.25);
        g.frames(2);
        const Rect safe = Screen::safeArea();
        struct Control {
            std::string name;
            Button* button;
            Rect rect;
        };
        std::vector<Control> controls;
        for (const char* root : {"HUD/HUD Canvas", "VehicleCanvas"})
            for (Button* b : selectObject(*g.engine, root)->getComponentsInChildren<Button>())
                if (b->object().activeInHierarchy())
                    controls.push_back({b->object().name(), b, b->object().getComponent<RectTransform>()->screenRect()});
        ASSERT_GE(controls.size(), 10u) << "the HUD's buttons and the five driving buttons";
        UiLayout layout;
        layout.build(*g.engine);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Control& a = controls[i];
            EXPECT_TRUE(inside(a.rect, safe)) << a.name << " at " << a.rect.x << "," << a.rect.y << " " << a.rect.width << "x"
                                              << a.rect.height;
            EXPECT_EQ(layout.hitTest(a.rect.center()).button, a.button) << "a tap on " << a.name;
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(overlap(a.rect, controls[j].rect)) << a.name << " and " << controls[j].name;
        }
        Screen::reset();
    }
}

// The drift total stands at the top in the middle, beside the row of buttons in the top right. On a 4:3 tablet
// the row reaches the middle: the total slides left just clear of it, further as it grows, and comes back as it
// shrinks.
TEST(HudLayout, TheDriftTotalKeepsClearOfTheTopButtons) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.why);
        Game g;
        ASSERT_TRUE(loadDriftAt(g, c));
        g.frames(2);
        Object* total = selectObject(*g.engine, "@SkidMarks")->find("Gauges/Drift Total");
        ASSERT_TRUE(total);
        auto* text = total->getComponent<Text>();
        auto* rt = total->getComponent<RectTransform>();
        const Rect flip = selectObject(*g.engine, "HUD/HUD Canvas/Buttons/Flip")->getComponent<RectTransform>()->screenRect();
        const float atZero = rt->screenRect().center().x;
        if (c.width * 3 > c.height * 4)
            EXPECT_NEAR(total->getComponent<KeepClear>()->shift(), 0.0f, 1e-3f) << "wider than 4:3, \"0\" stands in the middle";
        for (const char* figure : {"123456", "7"}) {
            SCOPED_TRACE(figure);
            text->text = figure;
            g.frames(1);
            const Rect box = rt->screenRect();
            const float ppu = rt->canvas()->scaleFactor();
            const TextLayout* laid = text->layout(ppu, rt->size());
            ASSERT_TRUE(laid);
            EXPECT_LE(laid->extent.x, KeepClear::estimateWidth(text->text, text->fontSize) * ppu)
                << "the width it keeps clear with is not less than the glyphs'";
            const float right = box.center().x + 0.5f * laid->extent.x;
            EXPECT_LE(right, flip.x) << "the total's last digit stops before the flip button";
            EXPECT_GE(box.center().x - 0.5f * laid->extent.x, Screen::safeArea().x) << "and its first is on the screen";
            if (std::string(figure) == "7") EXPECT_NEAR(box.center().x, atZero, 0.5f) << "a short total comes back";
        }
        Screen::reset();
    }
}

}  // namespace
}  // namespace sk::test
