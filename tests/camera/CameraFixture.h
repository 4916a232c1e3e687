#pragma once
// A headless engine with physics and the cameras, and the chase-camera test car.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/Prefab.h"
#include "engine/math/Math.h"
#include "engine/physics/Module.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Module.h"
#include "game/RegisterGame.h"
#include "game/camera/CameraController.h"

namespace sk::test {

inline void registerCameraTypesOnce() { registerAllTypes(); }

struct CameraFixture : ::testing::Test {
    static constexpr double kStep = 0.02;  // one frame is exactly one physics step

    CameraFixture() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerCameraTypesOnce();
        installPhysics(engine);
        CameraController::Shake = false;
        CameraController::crashJolt = 0.0f;
        logStart = Log::count();
    }
    ~CameraFixture() override {
        CameraController::Shake = false;
        CameraController::crashJolt = 0.0f;
    }

    void frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    // The test car with its rig, not yet started: fields changed before the first frame count as scene data.
    Object* spawnCar(glm::vec3 position = {0, 1, 0}, float yaw = 0.0f) {
        auto prefab = Assets::get<Prefab>("test_chase_car");
        EXPECT_TRUE(prefab) << "assets/templates/test_chase_car.json";
        Object* car = instantiate(*prefab, position, eulerToQuat({0, yaw, 0}));
        EXPECT_TRUE(car);
        return car;
    }
    static Object* rigOf(Object* car) { return car->find("Camera Rig"); }
    static CameraController& chase(Object* rig) { return *rig->getComponent<CameraController>(); }

    Engine engine;
    std::size_t logStart = 0;
};

}  // namespace sk::test
