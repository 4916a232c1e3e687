#pragma once
// The drives behind the tuning report (bench/tuning/TuningReport.cpp): every car of the garage on a long flat strip,
// headless, driven by small bots as a player would. Also used by the test that holds the garage to its handling
// targets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneBuilder.h"
#include "engine/math/Math.h"
#include "engine/physics/RigidBody.h"
#include "engine/storage/Prefs.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/InputManager.h"

namespace sk::tuning {


inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr int kReactionFrames = 9;  // 0.15 s
inline constexpr float kSlideSeconds = 25.0f;

// One car on the strip, settled on its springs, driven through its input manager's values (touch mode keeps them).
struct Strip {
    std::unique_ptr<Prefs> prefs = Prefs::open(":memory:");
    Engine engine;
    Object* car = nullptr;
    Controller* ctl = nullptr;
    InputManager* im = nullptr;
    RigidBody* body = nullptr;
    SkidMarks* skid = nullptr;

    explicit Strip(int index) {
        Prefs::setCurrent(prefs.get());
        SkidMarks::skidAt = 0.5f;
        EffectAnimation::drifting = false;
        engine.random().setSeed(1);
        AppOptions options;
        options.headless = true;
        installSystems(engine, options);
        engine.setActiveScene(std::make_unique<Scene>("Test Strip", 0));
        // 400 m slabs: the wheels' rays misjudge a single slab much larger than that.
        SceneBuilder b(engine.activeScene());
        std::vector<nlohmann::json> slabs;  // read by the builder until its fields are applied
        std::vector<Object*> roots;
        for (int x = -1; x <= 1; ++x)
            for (int z = 0; z < 14; ++z)
                slabs.push_back(nlohmann::json{{"name", "Slab"},
                                               {"position", {400 * x, -0.5, -1600 + 400 * z}},
                                               {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}});
        for (const auto& slab : slabs) roots.push_back(b.buildRoot(slab, nullptr, "test strip", "Slab"));
        b.applyFields();
        for (Object* root : roots) engine.bringToLife(root);
        auto prefab = Assets::get<Prefab>("car" + std::to_string(index));
        if (!prefab) return;
        car = instantiate(*prefab, {0, 0.05f, -1750}, glm::quat(1, 0, 0, 0));
        if (!car) return;
        ctl = car->getComponent<Controller>();
        im = car->getComponent<InputManager>();
        body = car->getComponent<RigidBody>();
        skid = car->getComponent<SkidMarks>();
        seconds(1.5);
    }
    ~Strip() {
        EffectAnimation::drifting = false;
        Prefs::setCurrent(nullptr);
    }
    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s / kFrame + 0.5); ++i) step();
    }
    void step() { engine.runFrame(kFrame); }
    float mph() const { return ctl->CurrentSpeed(); }
    void input(float accel, float steer, float brake) {
        im->Accel = accel;
        im->Steer = steer;
        im->Brake = brake;
    }
    void accelerateTo(float target) {
        input(1, 0, 0);
        for (int i = 0; i < 3600 && mph() < target; ++i) step();
    }
    // Degrees from the heading to the horizontal velocity, positive when the velocity points right of the nose.
    float slipAngle() const {
        const glm::vec3 f = forwardOf(body->rotation()), v = body->velocity();
        if (v.x * v.x + v.z * v.z < 0.25f) return 0.0f;
        return deltaAngle(std::atan2(f.x, f.z) * kRadToDeg, std::atan2(v.x, v.z) * kRadToDeg);
    }
    float yawRate() const { return body->angularVelocity().y * kRadToDeg; }  // degrees per second, + to the right
    bool upright() const { return glm::dot(car->transform().up(), glm::vec3(0, 1, 0)) > 0.5f; }
    bool earning() const { return skid->currentfrictionvalue >= SkidMarks::skidAt && mph() > 20.0f; }
};

struct Row {
    float zeroTo60 = -1, topSpeed = 0, stop60 = -1, circle = 0, handbrakeSlip = 0, keyboardSlide = 0, steadySlide = 0;
    bool rolled = false;
};

// What a bot sees of the car in one frame.
struct Seen {
    float slip, yawRate, mph;
};

// The keyboard bot's rule on what it saw 0.15 s ago: hold the lock into the turn while the tail is not out far
// enough, the opposite lock when it swings too far, nothing in between; the throttle key keeps the pace.
struct KeyboardBot {
    float side;
    std::deque<Seen> seen{};
    void decide(Strip& s) {
        seen.push_back({s.slipAngle(), s.yawRate(), s.mph()});
        if (static_cast<int>(seen.size()) <= kReactionFrames) return s.input(1, side, 0);
        const Seen late = seen.front();
        seen.pop_front();
        const float out = -side * late.slip;  // the tail's angle out of the turn
        const float steer = out < 32.0f ? side : (out > 52.0f ? -side : 0.0f);
        s.input(late.mph < 38.0f ? 1.0f : 0.0f, steer, 0);
    }
};

// The steady bot: smooth steering on the slip angle and the yaw rate, smooth throttle on the speed.
struct SteadyBot {
    float side;
    void decide(Strip& s) {
        const float out = -side * s.slipAngle(), spin = side * s.yawRate();
        const float steer = std::clamp(side * (0.06f * (42.0f - out) - 0.004f * spin + 0.3f), -1.0f, 1.0f);
        s.input(std::clamp(0.15f * (38.0f - s.mph()) + 0.4f, 0.0f, 1.0f), steer, 0);
    }
};

// The longest unbroken run of earning frames in a slide from 40 mph, each way round; the worse side counts.
template <class Bot>
inline float longestSlide(int index, Row& row, bool trace = false) {
    float worst = 1e9f;
    for (float side : {1.0f, -1.0f}) {
        if (trace) std::printf("side,t,mph,slip,yawrate,wheelslip,skidAt,earning,accel,steer\n");
        Strip s(index);
        s.accelerateTo(40);
        EffectAnimation::drifting = true;
        Bot bot{side};
        float run = 0, best = 0;
        for (int i = 0; i < static_cast<int>(kSlideSeconds / kFrame); ++i) {
            bot.decide(s);
            s.step();
            run = s.earning() ? run + static_cast<float>(kFrame) : 0.0f;
            best = std::max(best, run);
            if (trace && i % 6 == 0)
                std::printf("%g,%.2f,%.1f,%.1f,%.1f,%.2f,%.2f,%d,%.2f,%.2f\n", side, i * kFrame, s.mph(), s.slipAngle(),
                            s.yawRate(), s.skid->currentfrictionvalue, SkidMarks::skidAt, s.earning() ? 1 : 0, s.im->Accel,
                            s.im->Steer);
            row.rolled = row.rolled || !s.upright();
        }
        worst = std::min(worst, best);
    }
    return worst;
}

inline Row measure(int index) {
    Row row;
    {
        Strip s(index);
        if (!s.car) return row;
        s.input(1, 0, 0);
        for (int i = 0; i < 3600; ++i) {
            if (row.zeroTo60 < 0 && s.mph() >= 60) row.zeroTo60 = static_cast<float>(i * kFrame);
            row.topSpeed = std::max(row.topSpeed, s.mph());
            s.step();
        }
        row.rolled = row.rolled || !s.upright();
    }
    {
        Strip s(index);
        s.accelerateTo(60);
        const glm::vec3 from = s.body->position();
        // Below 5 mph the foot brake turns into reverse, so the last metres are on the handbrake.
        for (int i = 0; i < 1200 && s.mph() > 0.5f; ++i) {
            if (s.mph() > 5) s.input(-1, 0, 0);
            else s.input(0, 0, 1);
            s.step();
        }
        row.stop60 = glm::length(s.body->position() - from);
    }
    {
        Strip s(index);
        s.accelerateTo(20);
        float turned = 0, speed = 0;
        int n = 0;
        for (int i = 0; i < 360; ++i) {
            s.input(std::clamp(0.5f * (20.0f - s.mph()) + 0.3f, 0.0f, 1.0f), 1, 0);
            const float before = yawOf(s.body->rotation());
            s.step();
            if (i >= 120) {
                turned += deltaAngle(before, yawOf(s.body->rotation()));
                speed += glm::length(s.body->velocity());
                ++n;
            }
        }
        const float w = turned * kDegToRad / static_cast<float>(n * kFrame), v = speed / static_cast<float>(n);
        row.circle = w > 1e-3f ? 2.0f * v / w : 0;
        row.rolled = row.rolled || !s.upright();
    }
    {
        Strip s(index);
        s.accelerateTo(40);
        for (int i = 0; i < 90; ++i) {
            s.input(0, 1, 1);
            s.step();
            row.handbrakeSlip = std::max(row.handbrakeSlip, std::abs(s.slipAngle()));
        }
        row.rolled = row.rolled || !s.upright();
    }
    row.keyboardSlide = longestSlide<KeyboardBot>(index, row);
    row.steadySlide = longestSlide<SteadyBot>(index, row);
    return row;
}

}  // namespace sk::tuning
