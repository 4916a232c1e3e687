// "Stunt" and "TestDrive" headless with the player's car: how many seconds of game time one second of the machine
// runs (the goal the city is held to: 300). The car is driven round on the throttle with the steering swept slowly,
// so it meets the hammers, the coins, the ramps and the walls the way a player does, and the countdown runs.
#include <cmath>

#include <benchmark/benchmark.h>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/storage/Prefs.h"
#include "game/play/Timer.h"
#include "game/vehicle/InputManager.h"

namespace sk {
namespace {

void parkSeconds(benchmark::State& state, const char* scene) {
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    {
        Engine engine;
        engine.random().setSeed(1);
        AppOptions o;
        o.headless = true;
        installSystems(engine, o);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        if (!engine.loadSceneNow(scene)) {
            state.SkipWithError("the scene does not load");
            return;
        }
        InputManager* im = engine.findFirst<InputManager>();
        if (!im) {
            state.SkipWithError("the scene made no car");
            return;
        }
        // Time enough on the clock that the car is never held by the end of a test drive.
        if (Timer* t = engine.findFirst<Timer>()) t->timeLeft = 1e6f;
        const double dt = 1.0 / 60.0;
        im->Accel = 1.0f;
        long frame = 0;
        for (auto _ : state) {
            im->Steer = 0.6f * static_cast<float>(std::sin(static_cast<double>(++frame) * dt * 0.4));
            engine.runFrame(dt);
        }
        state.counters["game_s_per_wall_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
    }
    Prefs::setCurrent(nullptr);
    Log::setEcho(true);
}

void BM_StuntGameSecondsPerWallSecond(benchmark::State& state) { parkSeconds(state, "Stunt"); }
void BM_TestDriveGameSecondsPerWallSecond(benchmark::State& state) { parkSeconds(state, "TestDrive"); }
BENCHMARK(BM_StuntGameSecondsPerWallSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_TestDriveGameSecondsPerWallSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace sk

BENCHMARK_MAIN();
