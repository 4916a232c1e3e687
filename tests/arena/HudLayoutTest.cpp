// "Drift"'s driving HUD at a desktop, a tall phone with a notch and a tablet: every on-screen control sits inside
// the safe area, no two overlap, and a tap on any of them reaches that control and not one under it.
#include <string>
#include <vector>

#include "ArenaFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Screen.h"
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

TEST(HudLayout, ControlsStayInsideTheSafeAreaApartAndTakeTheirOwnTaps) {
    const ScreenCase cases[] = {
        {"16:9 desktop", 1280, 720, {}},
        {"19.5:9 phone, notch on the left", 2340, 1080, {132, 0, 2208, 1080}},
        {"19.5:9 phone, notch on the right and a home bar", 2340, 1080, {0, 63, 2208, 1017}},
        {"4:3 tablet", 1024, 768, {}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.why);
        Game g;
        Screen::setSize(c.width, c.height);
        Screen::setSafeArea(c.safe);
        ASSERT_TRUE(g.load("Drift"));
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

}  // namespace
}  // namespace sk::test
