// The garage's frame, headless: the car list's refresh (balance label, network check, offers, buy and drive
// buttons) and the body and rim paint shops refreshing their buy buttons and working keys, every frame.
#include <benchmark/benchmark.h>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/services/AdService.h"
#include "engine/services/LocalAdService.h"
#include "engine/storage/Prefs.h"
#include "game/garage/ColorobjectHolder.h"

namespace sk {
namespace {

void BM_GarageFrameWithEveryShopRefreshing(benchmark::State& state) {
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    prefs->setInt("welcomePref", 1);
    prefs->setInt("Currency", 1000);
    {
        Engine engine;
        AppOptions o;
        o.headless = true;
        installSystems(engine, o);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        if (!engine.loadSceneNow("Main Menu")) {
            state.SkipWithError("the garage does not load");
            return;
        }
        dynamic_cast<LocalAdService&>(AdService::current()).answerConsent(true);
        const double dt = 1.0 / 60.0;
        engine.runFrame(dt);
        // Both paint views up, so the rim shop runs beside the shown car's body shop and the garage.
        auto* views = engine.findObject("Views")->getComponent<ColorobjectHolder>();
        views->BodyPaintObjects(true);
        views->RimPaintObjects(true);
        for (int i = 0; i < 60; ++i) engine.runFrame(dt);
        for (auto _ : state) engine.runFrame(dt);
    }
    Prefs::setCurrent(nullptr);
}
BENCHMARK(BM_GarageFrameWithEveryShopRefreshing)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace sk

BENCHMARK_MAIN();
