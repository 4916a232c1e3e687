#pragma once
// The game in this process as the program runs it headless: every module, the scene files, an in-memory
// preferences store, a seeded generator, and the scripted driver for the requests the modules answer (mesh,
// pointer). The class-wide flags are put back before each case, as a fresh program would have them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "tests/support/GameFlags.h"
#include "app/AppOptions.h"
#include "app/Driver.h"
#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/camera/CameraController.h"
#include "game/effects/CarEffects.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/play/GameControl.h"
#include "game/play/PauseMenu.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/InputManager.h"

namespace sk::test {


struct Game {
    static constexpr double kFrame = 1.0 / 60.0;

    Game() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerAllTypes();
        resetGameFlags();
        Input::reset();
        prefs = Prefs::open(":memory:");
        Prefs::setCurrent(prefs.get());
        engine = std::make_unique<Engine>();
        engine->random().setSeed(1);
        AppOptions options;
        options.headless = true;
        installSystems(*engine, options);
        engine->setSceneSource(std::make_unique<FileSceneSource>());
        driver = std::make_unique<Driver>(*engine, in, out, kFrame);
        extendDriver(*driver, *engine);
        logStart = Log::count();
    }
    ~Game() {
        driver.reset();
        engine.reset();
        Prefs::setCurrent(nullptr);
        Input::reset();
        resetGameFlags();
    }

    bool load(const std::string& scene) { return engine->loadSceneNow(scene); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->runFrame(kFrame);
    }
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
    nlohmann::json request(const nlohmann::json& r) { return driver->handle(r); }
    // A finger on the UI object at `path` (its rectangle's centre), through the touch input and the hit test.
    void finger(int id, const std::string& path, const char* phase) {
        Object* o = selectObject(*engine, path);
        ASSERT_TRUE(o) << path;
        RectTransform* r = o->getComponent<RectTransform>();
        ASSERT_TRUE(r) << path;
        glm::vec2 c = r->screenRect().center();
        nlohmann::json reply = request({{"do", "touch"}, {"id", id}, {"phase", phase}, {"x", c.x}, {"y", c.y}});
        ASSERT_TRUE(reply["ok"].get<bool>()) << reply.dump();
    }
    // A click of the driver's pointer on a button; the reply says whether it landed.
    nlohmann::json click(const std::string& path) {
        request({{"do", "pointer"}, {"object", path}, {"action", "down"}});
        return request({{"do", "pointer"}, {"object", path}, {"action", "up"}});
    }
    int currency() const { return prefs->getInt("Currency", 0); }

    bool loggedProblem() const { return Log::contains("", logStart, LogLevel::Warning); }
    // The warnings and errors since the game started, one per line, for failure messages.
    std::string problems() const {
        std::string s;
        for (const LogLine& l : Log::since(logStart))
            if (l.level >= LogLevel::Warning) s += l.text + "\n";
        return s;
    }

    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Engine> engine;
    std::istringstream in;
    std::ostringstream out;
    std::unique_ptr<Driver> driver;
    std::size_t logStart = 0;
};

}  // namespace sk::test
