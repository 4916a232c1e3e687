#pragma once
// A headless engine with every module, and a bare car on flat ground whose four tyre curves all differ, so a test
// can tell which wheel a written curve was copied from.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "app/AppOptions.h"
#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/Prefab.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/InputManager.h"

namespace sk::test {

// The bare car's curves as its template sets them.
inline WheelFrictionCurve curve(float exSlip, float exValue, float asSlip, float asValue, float stiffness) {
    WheelFrictionCurve c;
    c.extremumSlip = exSlip;
    c.extremumValue = exValue;
    c.asymptoteSlip = asSlip;
    c.asymptoteValue = asValue;
    c.stiffness = stiffness;
    return c;
}
inline const WheelFrictionCurve kFrontForward = curve(0.25f, 1.0f, 0.8f, 0.6f, 1.2f);
inline const WheelFrictionCurve kFrontSideways = curve(0.25f, 1.0f, 0.6f, 0.75f, 1.1f);
inline const WheelFrictionCurve kRearForward = curve(0.3f, 1.1f, 0.9f, 0.55f, 1.9f);
inline const WheelFrictionCurve kRearSideways = curve(0.35f, 1.05f, 0.7f, 0.7f, 1.6f);

struct DriftFixture : ::testing::Test {
    static constexpr double kStep = 0.02;  // one frame = one physics step
    static constexpr float kHelper = 0.45f;  // the bare car's steering aid, unlike any value the drift handling writes

    DriftFixture() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerAllTypes();
        Input::reset();
        AppOptions options;
        options.headless = true;
        installSystems(engine, options);
        EffectAnimation::drifting = false;
        SkidMarks::skidAt = 0.5f;
        Log::setEcho(false);  // the bare car has no speed label; its controller logs that each frame
    }
    ~DriftFixture() override {
        EffectAnimation::drifting = false;
        SkidMarks::skidAt = 0.5f;
        Log::setEcho(true);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(kStep);
    }

    Object* build(const std::string& text) {
        return instantiate(nlohmann::json::parse(text, nullptr, true, true), "test fixture");
    }

    // Flat ground, and the car dropped onto it and left to settle with its input manager off.
    Object* settledCar(float height = 0.05f) {
        build(R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]})");
        car = build(carJson(height));
        input().setEnabled(false);
        frames(60);
        return car;
    }

    static std::string wheelJson(const char* name, float x, float z, bool front) {
        auto c = [](const WheelFrictionCurve& w) {
            return nlohmann::json{{"extremumSlip", w.extremumSlip}, {"extremumValue", w.extremumValue},
                                  {"asymptoteSlip", w.asymptoteSlip}, {"asymptoteValue", w.asymptoteValue},
                                  {"stiffness", w.stiffness}}.dump();
        };
        return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", 0.45, " +
               std::to_string(z) + R"(], "components": [{"type": "PhysicsWheel", "radius": 0.34, "suspensionDistance": 0.24,
                "suspensionSpring": {"spring": 26000, "damper": 4700, "targetPosition": 0.5}, "forwardFriction": )" +
               c(front ? kFrontForward : kRearForward) + R"(, "sidewaysFriction": )" + c(front ? kFrontSideways : kRearSideways) + "}]}";
    }

    static std::string carJson(float height) {
        return R"({"name": "Bare Car", "position": [0, )" + std::to_string(height) + R"(, 0], "components": [
            {"type": "RigidBody", "mass": 1300, "interpolate": false},
            {"type": "BoxCollider", "size": [1.8, 0.75, 4.2], "center": [0, 0.65, 0]},
            {"type": "Controller", "m_CarDriveType": "RearWheelDrive",
             "m_PhysicsWheels": ["FL", "FR", "RL", "RR"], "m_WheelMeshes": ["ML", "MR", "MRL", "MRR"],
             "m_CentreOfMassOffset": [0, 0.3, 0], "m_MaximumSteerAngle": 30, "m_SteerHelper": 0.45,
             "m_FullTorqueOverAllWheels": 2500, "m_ReverseTorque": 400, "m_BrakeTorque": 2000, "m_Topspeed": 300},
            {"type": "InputManager", "control": "Touch"}],
          "children": [)" +
               wheelJson("FL", -0.8f, 1.3f, true) + "," + wheelJson("FR", 0.8f, 1.3f, true) + "," +
               wheelJson("RL", -0.8f, -1.3f, false) + "," + wheelJson("RR", 0.8f, -1.3f, false) +
               R"(, {"name": "ML"}, {"name": "MR"}, {"name": "MRL"}, {"name": "MRR"}]})";
    }

    Controller& ctl() { return *car->getComponent<Controller>(); }
    InputManager& input() { return *car->getComponent<InputManager>(); }
    RigidBody& body() { return *car->getComponent<RigidBody>(); }
    PhysicsWheel& wheel(int i) { return *ctl().m_PhysicsWheels[static_cast<std::size_t>(i)]; }

    // Puts the tyres, the aid and the threshold back to the car's own values.
    void restoreTyres() {
        for (int i = 0; i < 4; ++i) {
            wheel(i).forwardFriction = i < 2 ? kFrontForward : kRearForward;
            wheel(i).sidewaysFriction = i < 2 ? kFrontSideways : kRearSideways;
        }
        ctl().m_SteerHelper = kHelper;
        SkidMarks::skidAt = 0.5f;
    }
    // Inputs and a velocity along the car's nose (negative: rolling backwards), then one drift step.
    void step(float accel, float steer, float brake, float forwardSpeed) {
        input().Accel = accel;
        input().Steer = steer;
        input().Brake = brake;
        body().setVelocity(body().rotation() * glm::vec3(0.0f, 0.0f, forwardSpeed));
        ctl().onPhysicsStep();
    }

    Engine engine;
    Object* car = nullptr;
};

}  // namespace sk::test
