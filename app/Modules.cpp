/*
 * Assembles a program from its modules in three steps: types are registered once per process,
 * systems are added to one engine, and requests are added to one driver. Some of the request
 * handlers keep a reference to the engine, so it must outlive the driver's use of them. Malformed
 * requests throw std::invalid_argument, while a screenshot that cannot be taken gets a reply with
 * "ok" false.
 */
#include "app/Modules.h"

#include <mutex>

#include "app/Driver.h"
#include "app/ServiceCommands.h"
#include "app/ScreenPoint.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputSystem.h"
#include "engine/io/FileSceneSource.h"
#include "engine/anim/Module.h"
#include "engine/audio/Module.h"
#include "engine/physics/Module.h"
#include "engine/render/Module.h"
#include "engine/ui/Module.h"
#include "engine/ui/UiDriver.h"
#include "game/RegisterGame.h"
#include "game/demo/DemoTypes.h"
#include "engine/render/MeshProbe.h"

namespace sk {

void registerAllTypes() {
    static std::once_flag once;
    // Later calls do nothing, and a concurrent one waits for the first to finish. If a
    // registration throws, the flag stays unset and the next call starts again from the top.
    std::call_once(once, [] {
        registerIoAssets();
        registerPhysicsTypes();
        registerRenderTypes();
        registerUiTypes();
        registerAnimTypes();
        registerAudioTypes();
        registerDemoTypes();
        registerGameTypes();
    });
}

void installSystems(Engine& engine, const AppOptions& options) {
    // The order is the order each frame's stages run them in: input first, UI after the tweens and before drawing.
    installInput(engine);
    installPhysics(engine);
    installAnim(engine);
    installUi(engine);
    installAudio(engine, options.headless);
    // Headless keeps the null backend; a window puts the GL one in when it opens.
    installRenderer(engine);
    // Takes the whole options because it also checks for a display before treating the run as
    // windowed.
    installPlatformServices(engine, options);
}

void extendDriver(Driver& driver, Engine& engine) {
    driver.addCommand("pointer", [&engine](const nlohmann::json& r) {
        if (!r.contains("object") || !r["object"].is_string()) throw std::invalid_argument("\"object\" must be a string");
        if (!r.contains("action") || !r["action"].is_string()) throw std::invalid_argument("\"action\" must be \"down\", \"up\" or \"click\"");
        Object* o = selectObject(engine, r["object"].get<std::string>());
        return uiPointer(engine, o, r["action"].get<std::string>());
    });
    driver.addCommand("mesh", [&engine](const nlohmann::json& r) {
        if (!r.contains("object") || !r["object"].is_string()) throw std::invalid_argument("\"object\" must be a string");
        Object* o = selectObject(engine, r["object"].get<std::string>());
        if (!o) throw std::invalid_argument("no object \"" + r["object"].get<std::string>() + "\"");
        return describeMesh(*o);
    });
    driver.addCommand("screenshot", [](const nlohmann::json& r) -> nlohmann::json {
        if (!r.contains("path") || !r["path"].is_string()) throw std::invalid_argument("\"path\" must be a string");
        // Looked up at each request rather than captured, because opening the window installs the
        // renderer again with a GL backend after the driver may have been set up.
        Renderer* renderer = Renderer::tryCurrent();
        if (!renderer || !renderer->screenshot(r["path"].get<std::string>()))
            return {{"ok", false}, {"error", "no picture to save: screenshots need a window"}};
        return {{"ok", true}, {"path", r["path"]}};
    });
    driver.addCommand("touch", [](const nlohmann::json& r) { return uiTouch(r); });
    addServiceCommands(driver, engine);
    driver.addCommand("screenpoint", [&engine](const nlohmann::json& r) { return screenPoint(engine, r); });
    // Merges the UI description into the object's state: a key present in both takes the UI's
    // value, and a description that is not an object adds nothing. "ok" is left out because it is
    // a reply's status, not part of the state.
    driver.addStateExtension([](Object& o, nlohmann::json& j) {
        nlohmann::json ui = describeUi(o);
        if (ui.is_object())
            for (auto it = ui.begin(); it != ui.end(); ++it)
                if (it.key() != "ok") j[it.key()] = it.value();
    });
}

}  // namespace sk
