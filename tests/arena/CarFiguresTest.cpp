// Every car of the garage on a long flat test strip, driven as a player would: a launch to the speed cap, a stop
// from 60 mph, a full-lock turn at 40 mph, a handbrake flick, and slides in drift mode. Each car must be drivable
// (quick enough, capped, stops, turns, stays on its wheels) and driftable (its drift-mode slides pay in the
// arena). The table printed is what the comment at the top of each car's template quotes.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "ArenaFixture.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneBuilder.h"
#include "engine/math/Math.h"

namespace sk::test {
namespace {

struct Figures {
    float zeroTo60 = -1;    // s
    float topSpeed = 0;     // mph
    float toTop = 0;        // s to 98 % of the top speed
    float stop60 = -1;      // m from 60 to 5 mph on the brake
    float turnG = 0;        // lateral acceleration at 40 mph on full lock, g
    float turnRadius = 0;   // m
    float flickYaw = 0;     // degrees turned by a handbrake flick and the power-on after it
    float modePay = 0;      // s of a 4 s full-lock, full-throttle slide in drift mode that pay, mean of six entries
    float modeLeast = 1e9f; // the least of the six
    std::vector<std::string> rolled;  // the manoeuvres that put the car on its side or roof
};

// One car on the strip, settled on its springs, driven through its input manager's values.
struct Strip {
    Game g;
    Object* car = nullptr;
    Controller* ctl = nullptr;
    InputManager* im = nullptr;
    RigidBody* body = nullptr;
    SkidMarks* skid = nullptr;
    bool upright = true;

    explicit Strip(int index) {
        g.engine->setActiveScene(std::make_unique<Scene>("Test Strip", 0));
        // 6.4 km of 400 m slabs: the wheels' rays misjudge a single slab much larger than that.
        SceneBuilder b(g.engine->activeScene());
        std::vector<nlohmann::json> slabs;  // read by the builder until its fields are applied
        std::vector<Object*> roots;
        for (int i = 0; i < 16; ++i)
            slabs.push_back(nlohmann::json::parse(R"({"name": "Slab", "position": [0, -0.5, )" + std::to_string(-3000 + 400 * i) +
                                                  R"(], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]})"));
        for (const auto& slab : slabs) roots.push_back(b.buildRoot(slab, nullptr, "test strip", "Slab"));
        b.applyFields();
        for (Object* root : roots) g.engine->bringToLife(root);
        auto prefab = Assets::get<Prefab>("car" + std::to_string(index));
        if (!prefab) return;
        car = instantiate(*prefab, {0, 0.05f, -3150}, glm::quat(1, 0, 0, 0));
        if (!car) return;
        ctl = car->getComponent<Controller>();
        im = car->getComponent<InputManager>();
        body = car->getComponent<RigidBody>();
        skid = car->getComponent<SkidMarks>();
        g.seconds(1.5);
    }
    float mph() const { return ctl->CurrentSpeed(); }
    void input(float accel, float steer, float brake) {
        im->Accel = accel;
        im->Steer = steer;
        im->Brake = brake;
    }
    void step() {
        g.frames(1);
        upright = upright && glm::dot(car->transform().up(), glm::vec3(0, 1, 0)) > 0.5f;
    }
    void accelerateTo(float target) {
        input(1, 0, 0);
        for (int i = 0; i < 3600 && mph() < target; ++i) step();
    }
    float yaw() const { return yawOf(body->rotation()); }
    // The arena's earning test, this frame.
    bool paying() const { return skid->currentfrictionvalue >= SkidMarks::skidAt && mph() > 20.0f; }
};

Figures measure(int index) {
    Figures f;
    auto done = [&f](const Strip& s, const char* what) {
        if (!s.upright) f.rolled.push_back(what);
    };
    {
        Strip s(index);
        if (!s.car) return f;
        std::vector<float> speeds;
        s.input(1, 0, 0);
        for (int i = 0; i < 3600; ++i) {
            if (f.zeroTo60 < 0 && s.mph() >= 60) f.zeroTo60 = static_cast<float>(i * Game::kFrame);
            speeds.push_back(s.mph());
            s.step();
        }
        f.topSpeed = *std::max_element(speeds.begin(), speeds.end());
        f.toTop = static_cast<float>(
            (std::find_if(speeds.begin(), speeds.end(), [&](float v) { return v >= 0.98f * f.topSpeed; }) - speeds.begin()) * Game::kFrame);
        done(s, "launch");
    }
    {
        Strip s(index);
        s.accelerateTo(60);
        const glm::vec3 from = s.body->position();
        s.input(-1, 0, 0);
        for (int i = 0; i < 1200 && s.mph() > 5; ++i) s.step();
        f.stop60 = glm::length(s.body->position() - from);
        done(s, "stop");
    }
    {
        Strip s(index);
        s.accelerateTo(40);
        // Full lock, the throttle nudged to hold 40 mph; measured once the turn has settled.
        float turned = 0, speed = 0;
        int n = 0;
        for (int i = 0; i < 240; ++i) {
            s.input(s.mph() < 40 ? 1.0f : 0.2f, 1, 0);
            const float before = s.yaw();
            s.step();
            if (i >= 90) {
                turned += deltaAngle(before, s.yaw());
                speed += glm::length(s.body->velocity());
                ++n;
            }
        }
        const float w = turned * kDegToRad / static_cast<float>(n * Game::kFrame), v = speed / static_cast<float>(n);
        f.turnG = v * w / 9.81f;
        f.turnRadius = w > 1e-3f ? v / w : 0;
        done(s, "turn");
    }
    {
        Strip s(index);
        s.accelerateTo(45);
        float last = s.yaw();
        for (int i = 0; i < 210; ++i) {
            if (i < 48) s.input(0, 1, 1);  // 0.8 s on the handbrake at full lock
            else s.input(1, 1, 0);         // then power on, holding the lock
            s.step();
            f.flickYaw += deltaAngle(last, s.yaw());
            last = s.yaw();
        }
        done(s, "flick");
    }
    // Drift mode from 35, 40 and 45 mph, each way (the sampled wheel is on the left: the outer one in a
    // right-hander).
    for (float entry : {35.0f, 40.0f, 45.0f})
        for (float side : {1.0f, -1.0f}) {
            Strip s(index);
            s.accelerateTo(entry);
            EffectAnimation::drifting = true;
            float paid = 0;
            for (int i = 0; i < 240; ++i) {
                s.input(1, side, 0);
                s.step();
                if (s.paying()) paid += static_cast<float>(Game::kFrame);
            }
            EffectAnimation::drifting = false;
            f.modePay += paid / 6.0f;
            f.modeLeast = std::min(f.modeLeast, paid);
            done(s, "drift mode");
        }
    return f;
}

TEST(CarFigures, EveryCarIsDrivableAndDriftable) {
    std::printf("car  0-60 s  top mph  to top s  60-5 m  turn g  radius m  flick deg  mode pay s  least s\n");
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("car" + std::to_string(i));
        const Figures f = measure(i);
        std::printf("%3d  %6.1f  %7.1f  %8.1f  %6.1f  %6.2f  %8.1f  %9.0f  %10.2f  %7.2f\n", i, f.zeroTo60, f.topSpeed, f.toTop,
                    f.stop60, f.turnG, f.turnRadius, f.flickYaw, f.modePay, f.modeLeast);
        EXPECT_GT(f.zeroTo60, 0) << "reaches 60 mph";
        EXPECT_LT(f.zeroTo60, 8) << "and briskly";
        EXPECT_GT(f.topSpeed, 95);
        EXPECT_GT(f.stop60, 0);
        EXPECT_LT(f.stop60, 40) << "stops from 60 mph";
        EXPECT_GT(f.turnG, 1.0) << "turns hard";
        EXPECT_GT(std::abs(f.flickYaw), 90) << "a handbrake flick swings it round";
        EXPECT_GT(f.modePay, 1.0) << "its slides in drift mode pay";
        EXPECT_GT(f.modeLeast, 0.5) << "from every entry, either way";
        for (const auto& what : f.rolled) ADD_FAILURE() << "rolled over in the " << what;
    }
}

}  // namespace
}  // namespace sk::test
