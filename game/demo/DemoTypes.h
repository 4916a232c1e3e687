#pragma once
// game/demo: small components for the demo scene — they show the lifecycle, delayed calls, routines and
// templates at work, and give the driver and the run command something real to run.
namespace sk {
void registerDemoTypes();
}
