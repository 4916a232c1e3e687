#pragma once
// app: start-up and shut-down of the game program around the engine.
#include "app/AppOptions.h"

namespace sk {

// Opens the store, brings up the engine and its modules, loads the first scene and runs until the end.
// Returns the process exit code: 0, 1 for a start-up error (bad store location, bad data), 2 for bad options.
int runApp(const AppOptions& options);

}  // namespace sk
