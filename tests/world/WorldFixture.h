/*
 * Sets up an engine with an active scene for one test and puts the shared static state back
 * afterwards. A test constructs the rig, fills the scene through build or place, steps it with
 * frames, then asks errors or problems what was logged. Both read the log from a mark taken as the
 * constructor's last step, so set-up messages are not counted.
 */
#pragma once
// Headless engines for the world's components: every module's types, the silent audio, the null renderer and an
// in-memory store, with the class-wide flags put back for each case. Physics only when a case needs contacts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "tests/support/GameFlags.h"
#include "app/Modules.h"
#include "engine/anim/Module.h"
#include "engine/audio/Module.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/io/Prefab.h"
#include "engine/physics/Module.h"
#include "engine/render/Module.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Module.h"

namespace sk::test {

struct WorldRig {
    explicit WorldRig(bool physics = false, std::string sceneName = "Untitled") {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerAllTypes();
        resetGameFlags();
        Input::reset();
        Log::setEcho(false);
        engine.setActiveScene(std::make_unique<Scene>(std::move(sceneName), 0));
        installInput(engine);
        if (physics) installPhysics(engine);
        installAnim(engine);
        installAudio(engine, true);
        installRenderer(engine);
        prefs = Prefs::open(":memory:");
        Prefs::setCurrent(prefs.get());
        logStart = Log::count();
    }
    ~WorldRig() {
        // Members are destroyed after this body, prefs before engine, so the raw pointer is
        // cleared first and engine teardown runs with no current store.
        Prefs::setCurrent(nullptr);
        Input::reset();
        resetGameFlags();
        Log::setEcho(true);
    }

    // Steps n times by the same dt; at the default, 50 frames add up to one second.
    void frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    // The last argument lets the JSON hold comments; malformed text throws instead of giving an
    // empty object.
    Object* build(const std::string& text) { return instantiate(nlohmann::json::parse(text, nullptr, true, true), "test fixture"); }
    // A template from assets/templates, placed at a pose.
    Object* place(const std::string& name, glm::vec3 at, glm::quat rot = glm::quat(1, 0, 0, 0)) {
        return instantiate(*Assets::require<Prefab>(name), at, rot);
    }
    std::size_t errors() const {
        std::size_t n = 0;
        for (const LogLine& l : Log::since(logStart))
            if (l.level == LogLevel::Error) ++n;
        return n;
    }
    // Joins the messages at Warning level or above, one per row, so an empty string means there
    // were none.
    std::string problems() const {
        std::string s;
        for (const LogLine& l : Log::since(logStart))
            if (l.level >= LogLevel::Warning) s += l.text + "\n";
        return s;
    }

    Engine engine;
    std::unique_ptr<Prefs> prefs;
    std::size_t logStart = 0;
};

}  // namespace sk::test
