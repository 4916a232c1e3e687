#pragma once
// app: the platform services of this program — installed into the engine with the game's settings
// (assets/settings.json), and the driver's requests that read and script them: ads, network, clipboard, links,
// platform, material (a shared material's colour, which the paint shops change) and until (wait for a scene).
#include "app/AppOptions.h"

namespace sk {

class Driver;
class Engine;

void installPlatformServices(Engine& engine, const AppOptions& options);
void addServiceCommands(Driver& driver, Engine& engine);

}  // namespace sk
