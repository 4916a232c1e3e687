#pragma once
// A level scene as the program runs it headless (the arena's game fixture), with its goal, the car and the level
// HUD at hand, and a way to put the car down just short of the goal.
#include <string>

#include "tests/arena/ArenaFixture.h"
#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/garage/LevelSelection.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelUnlock.h"

namespace sk::test {

// A click of the driver's pointer on the button at `path`, with the driver's reply when it does not land.
inline ::testing::AssertionResult tap(Game& g, const std::string& path) {
    const nlohmann::json r = g.request({{"do", "pointer"}, {"object", path}, {"action", "click"}});
    if (r.value("clicked", false)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.dump();
}

inline std::string levelName(int n) { return "Level " + std::to_string(n); }

struct LevelRun {
    Game& g;
    Object* car = nullptr;
    RigidBody* body = nullptr;
    LevelManager* goal = nullptr;

    explicit LevelRun(Game& game) : g(game) {}

    // Loads level n and plays until the loading cover has gone.
    bool start(int n) {
        if (!g.load(levelName(n))) return false;
        g.seconds(1.25);
        return bind();
    }
    bool bind() {
        car = selectObject(*g.engine, "@Controller");
        Object* o = g.engine->findObject("Goal");
        goal = o ? o->getComponent<LevelManager>() : nullptr;
        body = car ? car->getComponent<RigidBody>() : nullptr;
        return car && goal && body;
    }
    // Rolling gently toward the goal from the last arrow of the last hint, which points the way in.
    void putShortOfGoal() {
        Object* hints = g.engine->findObject("Hints");
        Object* last = hints->child(hints->children().size() - 1);
        Object* arrow = last->child(last->children().size() - 1);
        const glm::vec3 at = arrow->transform().position();
        const glm::vec3 dir = arrow->transform().forward();
        body->teleport(at + glm::vec3(0, 0.1f, 0), eulerToQuat({0, glm::degrees(std::atan2(dir.x, dir.z)), 0}));
        body->setVelocity(dir * 6.0f);
        body->setAngularVelocity(glm::vec3(0.0f));
    }
    // Frames until the goal reports completion, at most `seconds`.
    bool waitCompleted(double seconds = 5.0) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !goal->completed(); ++i) g.frames(1);
        return goal->completed();
    }
    Object* panel() const { return g.engine->findObject("Level HUD/Level Complete"); }
    Button& hintButton() const { return *goal->hintButton; }
    Button& buyButton() const { return *goal->buyButton; }
};

}  // namespace sk::test
