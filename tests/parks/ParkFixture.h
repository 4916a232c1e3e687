#pragma once
// The stunt park and the test drive end to end, in this process as the program runs them headless (the arena's
// game fixture), with helpers to put the car somewhere and to drive it through the on-screen controls.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/arena/ArenaFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Math.h"
#include "game/play/CoinManager.h"

namespace sk::test {

struct Park : ::testing::Test {
    Game g;
    Object* car = nullptr;
    RigidBody* body = nullptr;
    InputManager* im = nullptr;

    void start(const std::string& scene, int selected = 0) {
        g.prefs->setInt("SelectedVehicle", selected);
        ASSERT_TRUE(g.load(scene)) << g.problems();
        g.seconds(1.25);  // the loading cover goes after a second
        car = selectObject(*g.engine, "@Controller");
        ASSERT_TRUE(car);
        body = car->getComponent<RigidBody>();
        im = car->getComponent<InputManager>();
    }
    // At rest, on the ground at (x, z), facing `yaw` degrees from north (+Z) toward east.
    void put(float x, float z, float yaw, float y = 0.05f) {
        body->teleport({x, y, z}, eulerToQuat({0, yaw, 0}));
        body->setVelocity(glm::vec3(0.0f));
        body->setAngularVelocity(glm::vec3(0.0f));
        g.frames(2);
    }
    void throttle(bool on) { g.finger(0, "VehicleCanvas/Accelerate", on ? "began" : "ended"); }
    glm::vec3 position() const { return body->position(); }
    float up() const { return (body->rotation() * glm::vec3(0, 1, 0)).y; }
    std::set<Object*> coinsOnShow() const {
        std::set<Object*> s;
        for (const Ref<Object>& c : car->getComponent<CoinManager>()->coins)
            if (c && c->activeSelf()) s.insert(c.get());
        return s;
    }
    bool finitePose() const {
        const glm::vec3 p = body->position();
        const glm::quat q = body->rotation();
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.x) && std::isfinite(q.y) &&
               std::isfinite(q.z) && std::isfinite(q.w);
    }
    // Lines the car up 15 m short of a coin on show that `pick` accepts, facing `yaw`, and drives through it.
    // Returns the coin taken (nullptr when no such coin is on show or the pickup never came).
    template <class Pick>
    Object* driveThroughACoin(float yaw, Pick pick) {
        for (Object* c : coinsOnShow()) {
            const glm::vec3 p = c->transform().position();
            if (!pick(p)) continue;
            const glm::vec3 back = eulerToQuat({0, yaw, 0}) * glm::vec3(0, 0, -15);
            put(p.x + back.x, p.z + back.z, yaw);
            const int before = g.currency();
            throttle(true);
            for (int i = 0; i < 240 && g.currency() == before; ++i) g.frames(1);
            throttle(false);
            return g.currency() != before ? c : nullptr;
        }
        return nullptr;
    }
};

}  // namespace sk::test
