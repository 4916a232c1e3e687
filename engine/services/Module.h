#pragma once
// engine/services: the platform services — advertising (local house adverts), share sheet, links, network
// reachability, quitting, frame rate and screen sleep.
namespace sk {

class Engine;
class LocalAdService;

// Adds the services system: it owns the local advertising service (installed as the current one) and steps it
// and the share notice on real time each frame. A window (headless false) also gets SDL's link opener and
// clipboard; headless runs open nothing and keep the clipboard in memory.
LocalAdService& installServices(Engine& engine, bool headless);

}  // namespace sk
