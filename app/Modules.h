#pragma once
// app: brings up every engine module and the game in a fresh engine.
#include "app/AppOptions.h"
#include "engine/core/Engine.h"

namespace sk {

class Driver;

// Registers component types and asset loaders (once per process).
void registerAllTypes();
// Adds the systems to an engine: input, physics, animation, UI, audio, and the renderer (null when headless).
void installSystems(Engine& engine, const AppOptions& options);
// Adds the requests that modules answer (pointer, touch, mesh, screenshot...) to a driver.
void extendDriver(Driver& driver, Engine& engine);

}  // namespace sk
