/*
 * Clears the input state, optionally loads the axis configuration, then has the engine advance
 * input at frame begin.
 */
#include "engine/input/InputSystem.h"

#include "engine/input/Input.h"

namespace sk {

void InputSystem::frameBegin() { Input::beginFrame(); }

void installInput(Engine& engine, bool loadConfig) {
    Input::reset();
    if (loadConfig) Input::loadConfig();
    engine.addSystem(std::make_unique<InputSystem>());
}

}  // namespace sk
