#pragma once
// A headless engine with physics, input and the game's types, and helpers to build cars and ground.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneBuilder.h"
#include "engine/math/Math.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/Module.h"
#include "engine/ui/Module.h"
#include "game/RegisterGame.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/EasySuspension.h"
#include "game/vehicle/InputManager.h"
#include "game/vehicle/LightningForAll.h"
#include "app/Modules.h"
#include "engine/storage/Prefs.h"


namespace sk::test {

// Every module's types: a car template carries physics, render, UI and audio components.
inline void registerTypesOnce() { registerAllTypes(); }

inline bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct VehicleFixture : ::testing::Test {
    static constexpr double kStep = 0.02;  // one frame = exactly one physics step

    VehicleFixture() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerTypesOnce();
        Prefs::setCurrent(prefs.get());
        AppOptions headless;
        headless.headless = true;
        installSystems(engine, headless);
        // The brake-light material is shared for the whole run: start every case with it dark.
        auto brakeLight = Assets::get<Material>("brake_light");
        EXPECT_TRUE(brakeLight) << "assets/materials/brake_light.json";
        if (brakeLight) brakeLight->disableKeyword("_EMISSION");
        // Bare cars have no HUD speed label: their controller logs that every frame. Tests read the log instead.
        Log::setEcho(false);
        logStart = Log::count();
    }
    ~VehicleFixture() override { Log::setEcho(true); }

    void frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    // Builds an object tree from a JSON description (references relative to its root) and brings it to life.
    Object* build(const std::string& text) {
        SceneBuilder b(engine.activeScene());
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, true, true);  // the builder keeps pointers into it
        Object* root = b.buildRoot(doc, nullptr, "test fixture", "Fixture");
        b.applyFields();
        engine.bringToLife(root);
        return root;
    }

    // A static slab whose top face is at y = 0.
    Object* ground(float size = 200.0f) {
        return build(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [)" +
                     std::to_string(size) + ", 1, " + std::to_string(size) + "]}]}");
    }

    // The starter car from its template. Its onStart runs in the next frame, so fields changed before then count
    // as the car's own data.
    Object* spawnCar(glm::vec3 position = {0.0f, 0.05f, 0.0f}, float yawDegrees = 0.0f) {
        auto prefab = Assets::get<Prefab>("car0");
        EXPECT_TRUE(prefab) << "assets/templates/car0.json";
        Object* car = instantiate(*prefab, position, eulerToQuat({0.0f, yawDegrees, 0.0f}));
        EXPECT_TRUE(car);
        return car;
    }

    static Controller& controller(Object* car) { return *car->getComponent<Controller>(); }
    static InputManager& input(Object* car) { return *car->getComponent<InputManager>(); }
    static RigidBody& body(Object* car) { return *car->getComponent<RigidBody>(); }
    static PhysicsWheel& wheel(Object* car, int i) { return *controller(car).m_PhysicsWheels[static_cast<std::size_t>(i)]; }

    // A car left standing on flat ground until the suspension has settled. With traction control off the
    // controller keeps the car's full torque from set-up on.
    Object* settledCar(bool tractionControl = true) {
        ground();
        Object* car = spawnCar();
        if (!tractionControl) controller(car).m_TractionControl = 0.0f;
        frames(75);
        return car;
    }

    bool loggedError(const std::string& needle) const { return Log::contains(needle, logStart, LogLevel::Error); }
    // The error lines since the case began, for failure messages.
    std::string errors() const {
        std::string out;
        for (const auto& l : Log::since(logStart))
            if (l.level == LogLevel::Error) out += l.text + "\n";
        return out;
    }

    // Declared before the engine, so it outlives every component that reads it.
    std::unique_ptr<Prefs> prefs = Prefs::open(":memory:");
    Engine engine;
    std::size_t logStart = 0;
};

}  // namespace sk::test
