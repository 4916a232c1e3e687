// The engine's own costs: calling components once a frame, and loading a big scene.
#include <benchmark/benchmark.h>

#include "app/Modules.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/SceneBuilder.h"
#include "game/demo/Spinner.h"

namespace sk {
namespace {

// A component with a little real work in each callback.
class Ticking : public Component {
    SK_COMPONENT(Ticking)
public:
    float acc = 0;
    void onPhysicsStep() override { acc += 0.5f; }
    void onFrame() override { acc *= 0.999f; }
    void onLateFrame() override { acc += 1.0f; }
};

// One frame (one physics step, frame and late frame callbacks) over N components, reported per 1,000.
void BM_DispatchPer1000Components(benchmark::State& state) {
    registerAllTypes();
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) engine.createObject("O")->addComponent<Ticking>();
    engine.runFrame(0.02);
    for (auto _ : state) engine.runFrame(0.02);
    state.counters["time_per_1000_components"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1000.0 / n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchPer1000Components)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

class Marker : public Component {
    SK_COMPONENT(Marker)
};

// A lookup by type up a chain of parents, as a HUD element finds its canvas each frame: five levels of three
// components each, the one looked for at the top.
void BM_ComponentInParent(benchmark::State& state) {
    registerAllTypes();
    Engine engine;
    Object* parent = nullptr;
    for (int level = 0; level < 5; ++level) {
        Object* o = engine.createObject("Level", parent);
        o->addComponent<Ticking>();
        o->addComponent<Spinner>();
        if (level == 0) o->addComponent<Marker>();
        else o->addComponent<Ticking>();
        parent = o;
    }
    for (auto _ : state) benchmark::DoNotOptimize(parent->getComponentInParent<Marker>());
}
BENCHMARK(BM_ComponentInParent);

// Reading a wheel's world pose five levels down, as the car's components do many times a frame: the first argument
// says whether the car moves between reads (every read composes the chain again) or stands (the pose is remembered).
void BM_WorldPoseFiveLevelsDown(benchmark::State& state) {
    registerAllTypes();
    Engine engine;
    Object* o = nullptr;
    for (int level = 0; level < 5; ++level) {
        o = engine.createObject("Level", o);
        o->transform().setLocalPosition({0.5f, 0.25f, 1.0f});
        o->transform().setLocalEulerAngles({0, 10.0f * level, 0});
    }
    Object* root = engine.activeScene().roots().front();
    const bool moving = state.range(0) != 0;
    float x = 0;
    for (auto _ : state) {
        if (moving) root->transform().setLocalPosition({x += 1e-3f, 0, 0});
        benchmark::DoNotOptimize(o->transform().position());
        benchmark::DoNotOptimize(o->transform().rotation());
        benchmark::DoNotOptimize(o->transform().inverseTransformPoint({1, 2, 3}));
    }
}
BENCHMARK(BM_WorldPoseFiveLevelsDown)->Arg(0)->Arg(1);

nlohmann::json bigScene(int objects) {
    nlohmann::json objs = nlohmann::json::array();
    // Groups of ten children under a parent, each with a transform and a component with a field.
    for (int i = 0; i < objects / 10; ++i) {
        nlohmann::json kids = nlohmann::json::array();
        for (int k = 0; k < 9; ++k)
            kids.push_back({{"name", "Prop " + std::to_string(k)}, {"position", {k, 0, i}},
                            {"components", {{{"type", "Spinner"}, {"degreesPerSecond", k * 10}}}}});
        objs.push_back({{"name", "Block " + std::to_string(i)}, {"position", {0, 0, i}}, {"children", kids}});
    }
    return {{"objects", objs}};
}

// Building a 10,000-object scene from parsed data and making it the running scene (creation callbacks included).
void BM_LoadScene10000Objects(benchmark::State& state) {
    registerAllTypes();
    Log::setEcho(false);
    Engine engine;
    auto doc = bigScene(10000);
    for (auto _ : state) {
        engine.setActiveScene(buildScene(doc, "bench.json", "Big", 0));
        benchmark::DoNotOptimize(engine.activeScene().objectCount());
        state.PauseTiming();
        engine.setActiveScene(std::make_unique<Scene>("Empty", -1));
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(10000);
}
BENCHMARK(BM_LoadScene10000Objects)->Unit(benchmark::kMillisecond);

// The same from the JSON text (parsing included), as a file load does.
void BM_ParseAndLoadScene10000Objects(benchmark::State& state) {
    registerAllTypes();
    Log::setEcho(false);
    Engine engine;
    std::string text = bigScene(10000).dump();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text, nullptr, true, true);
        engine.setActiveScene(buildScene(doc, "bench.json", "Big", 0));
        state.PauseTiming();
        engine.setActiveScene(std::make_unique<Scene>("Empty", -1));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParseAndLoadScene10000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sk

BENCHMARK_MAIN();
