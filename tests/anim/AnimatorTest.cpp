/*
 * Runs a small state machine from JSON against real UI objects and checks states, poses, events
 * and errors. The fixture builds a HUD with an icon and a glow beneath it, puts an Animator and a
 * Listener on the HUD, and steps the engine in fixed frames. A test sets parameters, runs frames,
 * then reads the current state, the posed objects and the calls the Listener recorded. The parser
 * test needs no engine: it breaks one value of the same JSON at a time and checks where the error
 * points.
 */
#include "engine/anim/Animator.h"
#include "engine/anim/Module.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/ui/UiFixture.h"

namespace sk {
namespace {

// Receives animation events.
class Listener : public Component {
    SK_COMPONENT(Listener)
public:
    std::vector<std::string> calls;
    void Done(int v) { calls.push_back("Done " + std::to_string(v)); }
    void Beat() { calls.push_back("Beat"); }
    std::function<void(bool)> onCoin;
    // Records the call before passing it on, so calls holds it even when onCoin is not set.
    void CoinAnim(bool on) {
        calls.push_back(on ? "CoinAnim true" : "CoinAnim false");
        if (onCoin) onCoin(on);
    }
    // These strings are what a clip's events refer to: Pop's event with method "Done" and arg 7
    // arrives as Done(7).
    static void describe(Builder<Listener>& t) {
        t.method("Done", &Listener::Done).method("Beat", &Listener::Beat).method("CoinAnim", &Listener::CoinAnim);
    }
};

// Track paths start at the animator's object: "Icon" is the HUD's child, "Icon/Glow" its
// grandchild, and "" the HUD itself. Exit times count passes of the clip, not seconds, so 2 on
// Shake means 2 x 0.2 = 0.4 s. The transition out of Shake has no conditions and relies on its
// exit time alone.
const char* kController = R"({
  "parameters": {"Coin": "bool", "Hit": "trigger"},
  "clips": {
    "Idle": {"loop": true, "length": 1, "tracks": [{"path": "Icon", "property": "scale", "keys": [[0, [1, 1, 1]]]}]},
    "Pop": {"length": 0.5,
      "tracks": [
        {"path": "Icon", "property": "scale", "keys": [[0, [1, 1, 1]], [0.25, [2, 2, 1]], [0.5, [1, 1, 1]]]},
        {"path": "Icon", "property": "position", "keys": [[0, [0, 0]], [0.5, [0, 100]]]},
        {"path": "Icon", "property": "color", "keys": [[0, [1, 1, 1, 1]], [0.5, [1, 0, 0, 1]]]},
        {"path": "Icon/Glow", "property": "active", "keys": [[0, true], [0.4, false]]}],
      "events": [{"time": 0.5, "method": "Done", "arg": 7}]},
    "Shake": {"loop": true, "length": 0.2,
      "tracks": [{"path": "", "property": "position", "keys": [[0, [0, 0]], [0.1, [10, 0]], [0.2, [0, 0]]]}],
      "events": [{"time": 0.1, "method": "Beat"}]}
  },
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Pop", "clip": "Pop"}, {"name": "Shake", "clip": "Shake"}],
  "transitions": [
    {"from": "Idle", "to": "Pop", "conditions": [{"parameter": "Coin", "is": true}]},
    {"from": "Pop", "to": "Idle", "exitTime": 1, "conditions": [{"parameter": "Coin", "is": false}]},
    {"from": "Any", "to": "Shake", "conditions": [{"parameter": "Hit"}]},
    {"from": "Shake", "to": "Idle", "exitTime": 2}
  ]})";

class Animators : public test::UiFixture {
protected:
    // The base set-up comes first because the engine and the canvas are used below. The object
    // names must match the track paths in kController, or the clips would have nothing to pose.
    void SetUp() override {
        UiFixture::SetUp();
        registerAnimTypes();
        installAnim(engine);
        TypeRegistry::global().add<Listener>();
        hud = rect("HUD", canvas(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
        icon = rect("Icon", &hud->object(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {20, 20});
        image = icon->object().addComponent<Image>();
        glow = engine.createObject("Glow", &icon->object());
        listener = hud->object().addComponent<Listener>();
        anim = hud->object().addComponent<Animator>();
        // The last two arguments keep parse exceptions on and let comments in the JSON be skipped.
        anim->controller = AnimatorController::parse(nlohmann::json::parse(kController, nullptr, true, true), "test.json");
    }
    // At 0.05 s a frame, one pass of Pop takes 10 frames and one of Shake takes 4.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(0.05);
    }
    // SetUp fills these for each case; nothing in the fixture deletes them.
    RectTransform* hud = nullptr;
    RectTransform* icon = nullptr;
    Image* image = nullptr;
    Object* glow = nullptr;
    Listener* listener = nullptr;
    Animator* anim = nullptr;
};

TEST_F(Animators, BoolsDriveTransitionsAndTheClipPosesItsObjects) {
    frames(1);
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->setBool("Coin", true);
    EXPECT_TRUE(anim->getBool("Coin"));
    frames(1);
    EXPECT_EQ(anim->currentState(), "Pop");
    // The frame that takes the transition shows the clip at time 0. Had it also advanced by 0.05
    // s, the scale would already be 1.2.
    EXPECT_EQ(icon->localScale(), glm::vec3(1, 1, 1));

    frames(5);  // 0.25 s into Pop
    // The scale key at 0.25 s is hit exactly, while position and colour are half way between their
    // keys at 0 and 0.5 s: 50 of 100, and green down from 1 to 0.5.
    EXPECT_NEAR(icon->localScale().x, 2.0f, 1e-4f);
    EXPECT_NEAR(icon->anchoredPosition.y, 50.0f, 1e-3f);
    EXPECT_NEAR(image->color.g, 0.5f, 1e-4f);
    EXPECT_TRUE(glow->activeSelf());
    frames(4);  // 0.45 s: the glow switched off in a step at 0.4 s
    EXPECT_FALSE(glow->activeSelf());
    // Done sits at 0.5 s, so nothing may have been called at 0.45 s.
    EXPECT_TRUE(listener->calls.empty());

    frames(4);  // past the end: the event fired once; Coin still set, so the clip holds its last pose
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Done 7"}));
    EXPECT_EQ(anim->currentState(), "Pop");
    EXPECT_EQ(icon->anchoredPosition, glm::vec2(0, 100));
    EXPECT_EQ(image->color, Color::red());

    // Pop is 0.65 s in, past its exit time of one pass (0.5 s), so clearing Coin was all that was
    // still needed and the next frame leaves.
    anim->setBool("Coin", false);
    frames(1);
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_EQ(icon->localScale(), glm::vec3(1));
}

TEST_F(Animators, TriggersAreUsedUpAndLoopingClipsFireTheirEventsEachPass) {
    frames(1);
    // The transition is from "Any", so it applies although Idle has no transition of its own to
    // Shake.
    anim->setTrigger("Hit");
    frames(1);
    EXPECT_EQ(anim->currentState(), "Shake");
    EXPECT_FALSE(anim->getBool("Hit"));  // used up by the transition

    frames(2);  // 0.1 s: the peak of the first shake
    EXPECT_NEAR(hud->anchoredPosition.x, 10.0f, 1e-3f);
    frames(6);  // 0.4 s: two passes, two beats, then the exit time of 2 passes returns to Idle
    // The beats fall at 0.1 s and 0.3 s, one in each pass.
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Beat", "Beat"}));
    EXPECT_EQ(anim->currentState(), "Idle");

    // A trigger reset before a step never fires.
    anim->setTrigger("Hit");
    // Without this the next frame would go to Shake, as it did above.
    anim->resetTrigger("Hit");
    frames(1);
    EXPECT_EQ(anim->currentState(), "Idle");
}

TEST_F(Animators, ScaledAnimatorsFreezeAtTimeScaleZeroUnscaledOnesPlay) {
    frames(1);
    anim->setBool("Coin", true);
    Time::setTimeScale(0.0f);
    // Six frames would be past Pop's peak if scaled time were running; here they only take the
    // transition.
    frames(6);
    EXPECT_EQ(anim->currentState(), "Pop");  // the transition itself needs no time
    EXPECT_NEAR(anim->stateTime(), 0.0f, 1e-6f);
    anim->unscaledTime = true;
    // Pop starts from time 0, so five unscaled frames bring it to 0.25 s, where the scale peaks at
    // 2.
    frames(5);
    EXPECT_NEAR(icon->localScale().x, 2.0f, 1e-4f);
    // The time scale is static rather than part of this animator, so it is put back to normal.
    Time::setTimeScale(1.0f);
}

TEST_F(Animators, UnknownParametersAreLoggedAndReadFalse) {
    Log::setEcho(false);
    // Only lines logged from here on are searched, so an earlier warning cannot satisfy the check.
    std::size_t mark = Log::count();
    anim->setBool("Drift", true);
    EXPECT_FALSE(anim->getBool("Drift"));
    Log::setEcho(true);
    EXPECT_TRUE(Log::contains("no parameter \"Drift\"", mark, LogLevel::Warning));
}

TEST(AnimatorControllerFile, BadDescriptionsNameThePointer) {
    const auto base = nlohmann::json::parse(kController, nullptr, true, true);
    // pointer is where the error must be reported, which is not always the path that was edited.
    struct Case { const char* path; nlohmann::json value; bool remove; const char* pointer; };
    // Moving key 1 to 0.6 s leaves it valid after key 0, so the error falls on key 2, whose 0.5 s
    // now runs backwards; at -1 key 1 itself is at fault. Transition 3 has no conditions, so
    // without its exit time nothing could trigger it and the whole transition is named. A bool
    // condition must have "is", a trigger condition must not.
    const Case cases[] = {
        {"/transitions/0/to", "Nowhere", false, "/transitions/0/to"},
        {"/transitions/0/conditions/0/is", nullptr, true, "/transitions/0/conditions/0/is"},
        {"/transitions/2/conditions/0/is", true, false, "/transitions/2/conditions/0/is"},
        {"/clips/Pop/tracks/0/property", "rotation", false, "/clips/Pop/tracks/0/property"},
        {"/clips/Pop/tracks/0/keys/1/0", -1, false, "/clips/Pop/tracks/0/keys/1/0"},
        {"/clips/Pop/tracks/0/keys/1/0", 0.6, false, "/clips/Pop/tracks/0/keys/2/0"},
        {"/clips/Pop/tracks/1/keys/1/1", {1}, false, "/clips/Pop/tracks/1/keys/1/1"},
        {"/states/1/clip", "Missing", false, "/states/1/clip"},
        {"/transitions/3/exitTime", nullptr, true, "/transitions/3"},
        {"/parameters/Coin", "float", false, "/parameters/Coin"},
        {"/clips/Pop/speed", 2, false, "/clips/Pop/speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A fresh copy for each case, so that one broken value does not carry over into the next.
        nlohmann::json doc = base;
        auto ptr = nlohmann::json::json_pointer(c.path);
        // Assigning null would leave the key present, so a missing member has to be erased from
        // its parent. Assigning through a pointer also adds absent members, as with "speed".
        if (c.remove) doc[ptr.parent_pointer()].erase(ptr.back());
        else doc[ptr] = c.value;
        try {
            AnimatorController::parse(doc, "assets/animators/x.json");
            // Reached only if parse did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "parsed";
        } catch (const DataError& e) {
            EXPECT_EQ(e.pointer(), c.pointer) << e.what();
            EXPECT_EQ(e.file(), "assets/animators/x.json");
        }
    }
}

// Checks the loop from clip to game and back: the event calls CoinAnim(false), the callback clears
// "Coin" on the animator, and that lets the state return to Playing.
TEST_F(Animators, TheExampleHudControllerLoadsByNameAndItsEventClearsItsBool) {
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    rect("Coins", &hud->object(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {20, 20})->object().addComponent<Text>();
    // The HUD gets further children beside Icon before the controller is swapped, so they exist by
    // the first frame that poses them.
    rect("Repair Icon", &hud->object(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {20, 20})->object().addComponent<Image>();
    Object* pause = &rect("Pause Button", &hud->object(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {20, 20})->object();
    anim->controller = Assets::get<AnimatorController>("example_hud");
    ASSERT_NE(anim->controller, nullptr);
    listener->onCoin = [this](bool on) { anim->setBool("Coin", on); };  // as the game's HUD manager does

    frames(1);
    EXPECT_EQ(anim->currentState(), "Playing");
    anim->setBool("Coin", true);
    frames(1);
    EXPECT_EQ(anim->currentState(), "Coin");
    frames(10);  // the clip's end event clears "Coin"; the exit time returns to Playing and it stays there
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"CoinAnim false"}));
    EXPECT_EQ(anim->currentState(), "Playing");
    EXPECT_FALSE(anim->getBool("Coin"));

    anim->setBool("Pause", true);
    frames(1);
    EXPECT_EQ(anim->currentState(), "Paused");
    // The button is already hidden on the frame that enters Paused, and shown again on the frame
    // that leaves it.
    EXPECT_FALSE(pause->activeSelf());
    anim->setBool("Pause", false);
    frames(1);
    EXPECT_TRUE(pause->activeSelf());
}

}  // namespace
}  // namespace sk
