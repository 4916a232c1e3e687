/*
 * Sends JSON-style pointer and touch requests to a small HUD, checks the replies, and loads sprite
 * descriptions from disk. The HUD tests share one button whose listeners append words to a string,
 * so the order of press, release and click is compared as text. A pointer click completes inside
 * the request, while a touch is seen only after the next engine frame. The sprite test uses no
 * engine: it writes files to a scratch folder, points the global asset root there, and puts the
 * root back at the end.
 */
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/DataError.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiDriver.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

class Driver : public test::UiFixture {
protected:
    // The base set-up must run first: it registers the UI types and installs input and UI before
    // the canvas and button are built.
    void SetUp() override {
        UiFixture::SetUp();
        root = canvas("HUD");
        play = button("Play", root, {0, 0}, {200, 100});
        play->addListener(ButtonEvent::Press, [this] { log += "press "; });
        play->addListener(ButtonEvent::Release, [this] { log += "release "; });
        play->addListener(ButtonEvent::Click, [this] { log += "click "; });
    }
    // A reply without an "error" key gives an empty string, so a search for the expected words
    // fails as an ordinary test failure.
    static std::string error(const nlohmann::json& reply) { return reply.value("error", std::string()); }
    Object* root = nullptr;
    Button* play = nullptr;
    std::string log;
};

TEST_F(Driver, PointerGoesThroughTheRealHitTest) {
    auto r = uiPointer(engine, &play->object(), "click");
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(r["clicked"], true);
    EXPECT_EQ(log, "press release click ");
    log.clear();

    // Down and up as two requests, with frames between: the button stays held.
    EXPECT_EQ(uiPointer(engine, &play->object(), "down")["ok"], true);
    engine.runFrame(1.0 / 60);
    EXPECT_TRUE(play->isPressed());
    EXPECT_EQ(uiPointer(engine, &play->object(), "up")["ok"], true);
    EXPECT_EQ(log, "press release click ");
    // The previous "up" already ended the hold, so a second one has nothing to release and is
    // refused.
    EXPECT_NE(error(uiPointer(engine, &play->object(), "up")).find("no pointer is down"), std::string::npos);
    log.clear();

    // The cases share one button, so undo must restore what setUp changed; otherwise the next case
    // would meet two obstacles at once.
    struct Case { std::function<void()> setUp, undo; const char* errorPart; };
    // Anchors 0 to 1 with zero extra size stretch the cover over the whole canvas. It stays
    // inactive outside its own case, or it would block the button in the others.
    RectTransform* cover = rect("Cover", root, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    cover->object().addComponent<Image>();
    cover->object().setActive(false);
    const Case cases[] = {
        {[&] { play->object().setActive(false); }, [&] { play->object().setActive(true); }, "is not shown"},
        {[&] { root->setActive(false); }, [&] { root->setActive(true); }, "is not shown"},
        {[&] { play->transform().setLocalScale({1, 0, 1}); }, [&] { play->transform().setLocalScale({1, 1, 1}); }, "no area"},
        {[&] { cover->object().setActive(true); }, [&] { cover->object().setActive(false); }, "is covered by HUD/Cover"},
        {[&] { play->interactable = false; }, [&] { play->interactable = true; }, "not interactable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorPart);
        c.setUp();
        auto reply = uiPointer(engine, &play->object(), "click");
        EXPECT_EQ(reply["ok"], false);
        EXPECT_NE(error(reply).find(c.errorPart), std::string::npos) << error(reply);
        c.undo();
    }
    // The log was cleared before the table, so an empty log shows that no refused click reached a
    // listener, not even as a lone press.
    EXPECT_EQ(log, "");
    EXPECT_EQ(uiPointer(engine, nullptr, "click")["ok"], false);
    EXPECT_EQ(uiPointer(engine, &play->object(), "tap")["ok"], false);
}

TEST_F(Driver, TouchRequestsFeedInputAndReachButtons) {
    // On the 1280 x 720 screen (640, 360) is the centre, which is also the centre of Play. The
    // request only feeds the input; the frame after it makes the touch visible and presses the
    // button.
    EXPECT_EQ(uiTouch({{"id", 2}, {"phase", "began"}, {"x", 640}, {"y", 360}})["ok"], true);
    engine.runFrame(1.0 / 60);
    ASSERT_EQ(Input::touchCount(), 1u);
    EXPECT_EQ(Input::touch(0).fingerId, 2);
    EXPECT_TRUE(play->isPressed());
    // The button spans x 540 to 740, so moving to 650 stays inside it and the later release still
    // counts as a click.
    EXPECT_EQ(uiTouch({{"id", 2}, {"phase", "moved"}, {"x", 650}, {"y", 360}, {"dx", 10}, {"dy", 0}})["ok"], true);
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(Input::touch(0).deltaPosition, glm::vec2(10, 0));
    uiTouch({{"id", 2}, {"phase", "ended"}, {"x", 650}, {"y", 360}});
    engine.runFrame(1.0 / 60);
    EXPECT_EQ(log, "press release click ");

    // An unknown phase, a missing coordinate and an id of the wrong type each come back as a
    // failed reply, not as an exception.
    EXPECT_EQ(uiTouch({{"id", 1}, {"phase", "hover"}, {"x", 0}, {"y", 0}})["ok"], false);
    EXPECT_EQ(uiTouch({{"id", 1}, {"phase", "began"}, {"y", 0}})["ok"], false);
    EXPECT_EQ(uiTouch({{"id", "one"}, {"phase", "began"}, {"x", 0}, {"y", 0}})["ok"], false);
}

TEST_F(Driver, DescribesTextColourInteractableFlagPositionAndScale) {
    RectTransform* label = rect("Label", &play->object(), {0, 0}, {1, 1}, {.5f, .5f}, {3, 4}, {0, 0});
    Text* t = label->object().addComponent<Text>();
    t->text = "PLAY";
    t->color = Color::yellow();
    label->setLocalScale({1, 0.5f, 1});
    auto j = describeUi(label->object());
    EXPECT_EQ(j["text"], "PLAY");
    // The JSON library compares whole numbers and floats by value, so integer literals match the
    // float colour; 0.5 in the scale below is exact in binary too.
    EXPECT_EQ(j["color"], nlohmann::json::array({1, 1, 0, 1}));
    EXPECT_EQ(j["anchoredPosition"], nlohmann::json::array({3, 4}));
    EXPECT_EQ(j["scale"], nlohmann::json::array({1, 0.5, 1}));
    EXPECT_EQ(j["shown"], true);
    // Screen pixels from the top left: on a 2560 x 1440 screen the centred 200 x 100 button is twice as big.
    EXPECT_EQ(describeUi(play->object())["screenRect"], nlohmann::json::array({540, 310, 200, 100}));
    Screen::setSize(2560, 1440);
    EXPECT_EQ(describeUi(play->object())["screenRect"], nlohmann::json::array({1080, 620, 400, 200}));
    Screen::setSize(1280, 720);
    play->interactable = false;
    auto b = describeUi(play->object());
    EXPECT_EQ(b["interactable"], false);
    EXPECT_EQ(b["color"], nlohmann::json::array({1, 1, 1, 1}));
    // An object without UI components gives an empty description.
    EXPECT_TRUE(describeUi(*engine.createObject("Plain")).empty());
}

// Sprites drawn from a description, read from a scratch assets folder.
TEST(SpriteFile, ShapesAreDrawnAndBadFilesNameTheirPointer) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("skidline_sprites_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sprites");
    std::ofstream(dir / "sprites" / "ring.json") << R"({"shape": "circle", "size": [32, 32], "border": 4})";
    std::ofstream(dir / "sprites" / "bad.json") << R"({"shape": "star"})";
    std::ofstream(dir / "sprites" / "odd.json") << R"({"shape": "rect", "colour": [1, 0, 0]})";
    std::ofstream(dir / "sprites" / "panel.json")
        << R"({"shape": "roundedRect", "size": [64, 32], "radius": 8, "slice": [8, 6, 10, 4], "pixelsPerUnit": 2})";
    // Each inset of 12 fits on its own, but 12 + 12 = 24 exceeds the width of 20.
    std::ofstream(dir / "sprites" / "wide.json") << R"({"shape": "rect", "size": [20, 20], "slice": [12, 0, 12, 0]})";
    std::ofstream(dir / "sprites" / "neg.json") << R"({"shape": "rect", "slice": -1})";
    std::ofstream(dir / "sprites" / "ppu.json") << R"({"shape": "rect", "slice": 4, "pixelsPerUnit": 0})";
    // The asset root is shared by the whole process, so the old value is kept for the restore at
    // the end.
    std::string oldRoot = Assets::root();
    Assets::setRoot(dir.string());
    // No fixture runs for this test, so the types are registered here before the first sprite is
    // requested.
    registerUiTypes();

    auto ring = Assets::get<Sprite>("ring");
    ASSERT_NE(ring, nullptr);
    ASSERT_EQ(ring->texture->width, 32);
    // The shape is painted at the first upload (or the first reader), not at load.
    EXPECT_TRUE(ring->texture->rgba.empty());
    ring->texture->ensurePixels();
    // Four bytes per pixel, row by row, with alpha last: (1, 16) reads byte (16 * 32 + 1) * 4 + 3
    // = 2055.
    auto alpha = [&](int x, int y) { return ring->texture->rgba[(y * 32 + x) * 4 + 3]; };
    // With radius 16 and border 4 the ring covers distances 12 to 16 from the centre. Pixel (1,
    // 16) lies about 14.5 away, and the corner pixel about 21.9.
    EXPECT_EQ(alpha(16, 16), 0);    // the hole
    EXPECT_EQ(alpha(1, 16), 255);   // on the ring
    EXPECT_EQ(alpha(0, 0), 0);      // outside the circle
    // A file that does not exist gives null, whereas a file with bad content throws DataError.
    EXPECT_EQ(Assets::get<Sprite>("missing"), nullptr);
    EXPECT_FALSE(ring->sliced());
    auto panel = Assets::get<Sprite>("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->sliced());
    EXPECT_EQ(panel->slice, glm::vec4(8, 6, 10, 4));
    EXPECT_EQ(panel->pixelsPerUnit, 2.0f);
    // Slices wider than the sprite, negative ones and a scale of nothing are refused.
    for (auto [name, pointer] : {std::pair{"bad", "/shape"}, std::pair{"odd", "/colour"}, std::pair{"wide", "/slice"},
                                 std::pair{"neg", "/slice"}, std::pair{"ppu", "/pixelsPerUnit"}}) {
        try {
            Assets::get<Sprite>(name);
            ADD_FAILURE() << name << " loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(e.pointer(), pointer);
            // The error names the file by its assets path, not by the scratch folder it was read
            // from.
            EXPECT_EQ(e.file(), std::string("assets/sprites/") + name + ".json");
        }
    }
    Assets::setRoot(oldRoot);
    // Dropping the cache keeps sprites from the scratch folder from being handed to later tests in
    // this process.
    Assets::clear();
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sk
