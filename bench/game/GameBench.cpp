// Whole-game speed headless: how many seconds of game time one second of the machine runs.
#include <benchmark/benchmark.h>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/storage/Prefs.h"

namespace sk {
namespace {

// "Proving Ground" with the car driving a wide circle at full throttle, at 60 frames per second.
void BM_ProvingGroundGameSecondsPerWallSecond(benchmark::State& state) {
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    {
        Engine engine;
        AppOptions o;
        o.headless = true;
        installSystems(engine, o);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        if (!engine.loadSceneNow("Proving Ground")) {
            state.SkipWithError("Proving Ground does not load");
            return;
        }
        Input::tapKey("K");
        Input::setAxisOverride("Vertical", 1.0f);
        Input::setAxisOverride("Horizontal", 0.3f);
        const double dt = 1.0 / 60.0;
        for (int i = 0; i < 60; ++i) engine.runFrame(dt);
        for (auto _ : state) engine.runFrame(dt);
        state.counters["game_s_per_wall_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
        Input::setAxisOverride("Vertical", std::nullopt);
        Input::setAxisOverride("Horizontal", std::nullopt);
    }
    Prefs::setCurrent(nullptr);
}
BENCHMARK(BM_ProvingGroundGameSecondsPerWallSecond)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace sk

BENCHMARK_MAIN();
