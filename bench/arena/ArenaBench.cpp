// "Drift" headless with one car: how many seconds of game time one second of the machine runs (goal: 500).
// The car drives round in drift mode at full lock, so the tyre marks, the smoke, the squeal, the earnings and
// the HUD's drift animation all run, as they do while a player drifts.
#include <benchmark/benchmark.h>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/storage/Prefs.h"
#include "game/effects/EffectAnimation.h"
#include "game/vehicle/InputManager.h"

namespace sk {
namespace {

void BM_DriftGameSecondsPerWallSecond(benchmark::State& state) {
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    prefs->setInt("SelectedVehicle", static_cast<int>(state.range(0)));
    {
        Engine engine;
        engine.random().setSeed(1);
        AppOptions o;
        o.headless = true;
        installSystems(engine, o);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        if (!engine.loadSceneNow("Drift")) {
            state.SkipWithError("Drift does not load");
            return;
        }
        InputManager* im = engine.findFirst<InputManager>();
        if (!im) {
            state.SkipWithError("Drift made no car");
            return;
        }
        const double dt = 1.0 / 60.0;
        im->Accel = 1.0f;
        for (int i = 0; i < 150; ++i) engine.runFrame(dt);
        EffectAnimation::drifting = true;
        im->Accel = 0.7f;
        im->Steer = 1.0f;
        for (auto _ : state) engine.runFrame(dt);
        state.counters["game_s_per_wall_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
        EffectAnimation::drifting = false;
    }
    Prefs::setCurrent(nullptr);
    Log::setEcho(true);
}
BENCHMARK(BM_DriftGameSecondsPerWallSecond)->ArgName("car")->Arg(0)->Arg(8)->Arg(9)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace sk

BENCHMARK_MAIN();
