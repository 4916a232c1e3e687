#include "app/Modules.h"

#include <mutex>

#include "app/Driver.h"
#include "engine/core/Reflect.h"
#include "engine/input/InputSystem.h"
#include "engine/io/FileSceneSource.h"
#include "game/demo/DemoTypes.h"

namespace sk {

void registerAllTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerIoAssets();
        registerDemoTypes();
    });
}

void installSystems(Engine& engine, const AppOptions& options) {
    (void)options;
    installInput(engine);
}

void extendDriver(Driver& driver, Engine& engine) {
    (void)driver;
    (void)engine;
}

}  // namespace sk
