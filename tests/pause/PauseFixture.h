/*
 * Gives the pause, HUD and panel tests a fresh engine each, driven frame by frame without a
 * window. The constructor registers the types, installs the modules and resets the static flags
 * that outlive an engine; the destructor resets input and the pause flag again. A test then
 * creates objects with the builders or by hand, wires their fields, and calls frames() to start
 * the components and let game time pass. Errors are checked through the log, counted from where
 * the test began.
 */
#pragma once
// A headless engine with input, audio, tweens and physics, and builders for a pause menu, panels and sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "app/Modules.h"
#include "engine/anim/Module.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Module.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Module.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Module.h"
#include "engine/ui/Module.h"
#include "engine/ui/RectTransform.h"
#include "game/RegisterGame.h"
#include "game/effects/SkidMarks.h"
#include "game/play/PauseMenu.h"

namespace sk::test {

inline void registerPauseTypesOnce() {
    // A function-local static is initialised once per process, so the types are registered by the
    // first test and shared by all later fixtures.
    static const bool done = [] {
        registerAllTypes();
        registerPhysicsTypes();
        registerRenderTypes();
        registerUiTypes();
        registerAudioTypes();
        registerAnimTypes();
        registerGameTypes();
        return true;
    }();
    (void)done;
}

struct PauseFixture : ::testing::Test {
    static constexpr double kFrame = 1.0 / 60.0;

    PauseFixture() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        // Types are registered before anything is built, since components and prefabs depend on
        // them.
        registerPauseTypesOnce();
        Input::reset();
        installInput(engine);
        installPhysics(engine);
        installAudio(engine, true);
        installAnim(engine);
        // These flags are static, so a value left by an earlier test would otherwise leak into
        // this one.
        PauseMenu::gameIsPaused = false;
        SkidMarks::terraintrigged = false;
        Log::setEcho(false);
        // Marks where this test's messages start, so that loggedError() does not find an error
        // logged by an earlier test.
        logStart = Log::count();
    }
    ~PauseFixture() override {
        Log::setEcho(true);
        // This body runs before the members are destroyed, so input is reset while the engine
        // still exists.
        Input::reset();
        PauseMenu::gameIsPaused = false;
    }

    void frames(int n, double dt = kFrame) {
        // Each pass is one whole engine frame of `dt` seconds: frames(25) covers about 0.42 s, and
        // frames(2, 0.25) exactly half a second.
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    // The pause menu with its panel (hidden), the touch HUD and the loading cover (shown); started by one frame.
    PauseMenu& pauseMenu() {
        Object* o = engine.createObject("Pause Menu");
        panel = engine.createObject("Pause Panel");
        panel->setActive(false);
        touchHud = engine.createObject("Touch HUD");
        loading = engine.createObject("Loading");
        auto* pm = o->addComponent<PauseMenu>();
        pm->pauseMenuUI = panel;
        pm->VehicleCanvas = touchHud;
        pm->loadingPanel = loading;
        pm->pausefx = Assets::require<AudioClip>("click");
        // Comes last, so that the menu starts with its fields already wired. It also advances
        // everything else already in the engine by one frame.
        frames(1);
        return *pm;
    }

    // A looping engine sound, playing.
    AudioSource* loopingSound(const std::string& name) {
        Object* o = engine.createObject(name);
        auto* s = o->addComponent<AudioSource>();
        s->clip = Assets::require<AudioClip>("engine_low_accel");
        s->loop = true;
        s->play();
        return s;
    }

    // A ball that falls while physics runs.
    Object* fallingBall() {
        Object* ball = engine.createObject("Ball");
        ball->transform().setPosition({0, 50, 0});
        ball->addComponent<SphereCollider>();
        // Without interpolation the ball's transform is not smoothed between physics steps, so its
        // height can be compared directly.
        ball->addComponent<RigidBody>()->interpolate = false;
        return ball;
    }

    // A UI panel, shut (vertical scale 0), on a canvas.
    Object* shutPanel(const std::string& name) {
        Object* p = engine.createObject(name);
        p->addComponent<RectTransform>();
        p->transform().setLocalScale({1, 0, 1});
        return p;
    }

    bool loggedError(const std::string& needle) const { return Log::contains(needle, logStart, LogLevel::Error); }

    Engine engine;
    // These three stay null until pauseMenu() creates them. The objects belong to the engine, and
    // nothing here deletes them.
    Object* panel = nullptr;
    Object* touchHud = nullptr;
    Object* loading = nullptr;
    std::size_t logStart = 0;
};

}  // namespace sk::test
