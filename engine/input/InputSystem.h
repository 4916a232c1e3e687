#pragma once
// engine/input: the system that turns what arrived since the last frame into this frame's input state.
#include "engine/core/Engine.h"

namespace sk {

class InputSystem : public System {
public:
    void frameBegin() override;
};

// Adds the input system and reads assets/input.json (a bad file is an error for the caller to report).
void installInput(Engine& engine, bool loadConfig = true);

}  // namespace sk
