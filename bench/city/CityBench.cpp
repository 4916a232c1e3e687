// "Game" headless with all its traffic and boats:
//   BM_CityGameSecondsPerWallSecond — seconds of game time one second of the machine runs (goal: 300), with the
//     player's car driving down the street at a steady throttle;
//   BM_CityPhysicsStep/extra:N — one frame of one physics step (0.02 s) with N more traffic cars shared out over
//     the loops; at the end the cost of one more traffic car per step is printed: the slope of the step's time over N,
//     fitted by least squares.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/Prefab.h"
#include "engine/math/Math.h"
#include "engine/storage/Prefs.h"
#include "game/traffic/AIController.h"
#include "game/vehicle/InputManager.h"

namespace sk {
namespace {

struct CityRun {
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<Engine> engine;
    bool ok = false;

    explicit CityRun(benchmark::State& state) {
        registerAllTypes();
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        Log::setEcho(false);
        prefs = Prefs::open(":memory:");
        Prefs::setCurrent(prefs.get());
        engine = std::make_unique<Engine>();
        engine->random().setSeed(2);
        AppOptions o;
        o.headless = true;
        installSystems(*engine, o);
        engine->setSceneSource(std::make_unique<FileSceneSource>());
        if (!engine->loadSceneNow("Game")) {
            state.SkipWithError("Game does not load");
            return;
        }
        ok = true;
    }
    ~CityRun() {
        engine.reset();
        Prefs::setCurrent(nullptr);
        Log::setEcho(true);
    }
};

void BM_CityGameSecondsPerWallSecond(benchmark::State& state) {
    CityRun run(state);
    if (!run.ok) return;
    Engine& e = *run.engine;
    const double dt = 1.0 / 60.0;
    e.runFrame(dt);
    InputManager* im = e.findFirst<InputManager>();
    if (!im) {
        state.SkipWithError("Game made no car");
        return;
    }
    im->Accel = 0.3f;
    for (int i = 0; i < 120; ++i) e.runFrame(dt);
    for (auto _ : state) e.runFrame(dt);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * dt, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CityGameSecondsPerWallSecond)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

void BM_CityPhysicsStep(benchmark::State& state) {
    CityRun run(state);
    if (!run.ok) return;
    Engine& e = *run.engine;
    const double dt = 0.02;  // exactly one physics step a frame
    e.runFrame(dt);
    auto prefab = Assets::get<Prefab>("traffic_car");
    if (!e.findFirst<AIController>() || !prefab) {
        state.SkipWithError("no traffic to copy");
        return;
    }
    // Extra cars shared out over the city's loops and spread round each, on waypoints clear of every car already
    // there, each heading for the waypoint after the one it stands on. (All on one loop they would stand nose to
    // tail all the way round, each waiting for the one ahead.)
    std::vector<std::vector<Ref<Object>>> loops;
    std::vector<glm::vec3> taken;
    for (AIController* ai : e.findAll<AIController>()) {
        taken.push_back(ai->object().transform().position());
        bool known = false;
        for (const auto& l : loops) known = known || (!l.empty() && !ai->wayPoints.empty() && l[0] == ai->wayPoints[0]);
        if (!known && !ai->wayPoints.empty()) loops.push_back(ai->wayPoints);
    }
    const auto n = static_cast<int>(state.range(0));
    for (int k = 0; k < n; ++k) {
        const auto& path = loops[static_cast<std::size_t>(k) % loops.size()];
        const int onLoop = (n - 1 - k % static_cast<int>(loops.size())) / static_cast<int>(loops.size()) + 1;
        const int j = k / static_cast<int>(loops.size());
        std::size_t at = static_cast<std::size_t>(j) * path.size() / static_cast<std::size_t>(onLoop);
        for (std::size_t tries = 0; tries < path.size(); ++tries, at = (at + 1) % path.size()) {
            bool clear = true;
            for (glm::vec3 t : taken) clear = clear && glm::length(t - path[at]->transform().position()) > 8.0f;
            if (clear) break;
        }
        glm::vec3 p = path[at]->transform().position() + glm::vec3(0, 0.05f, 0);
        glm::vec3 next = path[(at + 1) % path.size()]->transform().position();
        glm::vec3 d = next - p;
        Object* car = instantiate(*prefab, p, lookRotation(glm::vec3(d.x, 0, d.z)));
        auto* ai = car->getComponent<AIController>();
        ai->wayPoints = path;
        ai->CurrentwaypointIndex = static_cast<std::int32_t>((at + 1) % path.size());
        taken.push_back(p);
    }
    for (int i = 0; i < 100; ++i) e.runFrame(dt);
    for (auto _ : state) e.runFrame(dt);
}
BENCHMARK(BM_CityPhysicsStep)->ArgName("extra")->Arg(0)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The console's table, and after it the cost of one more traffic car worked out from the BM_CityPhysicsStep rows.
class CityReporter : public benchmark::ConsoleReporter {
public:
    // Colour on a terminal only, and counters inline, as the library's own main prints them.
    CityReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            if (r.run_name.function_name != "BM_CityPhysicsStep") continue;
            const std::string& a = r.run_name.args;  // "extra:N"
            const auto colon = a.find(':');
            if (colon == std::string::npos) continue;
            // Microseconds of processor time per step, whatever unit the table shows.
            const double us = r.GetAdjustedCPUTime() * 1e6 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            steps_[std::stoi(a.substr(colon + 1))] = us;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (steps_.size() < 2) return;
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto [cars, us] : steps_) {
            n += 1;
            sx += cars;
            sy += us;
            sxx += double(cars) * cars;
            sxy += cars * us;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        const double base = steps_.begin()->second;
        std::printf("one more traffic car: %.2f us per physics step (%.1f %% of the step with the city's own traffic, %.1f us)\n",
                    slope, 100.0 * slope / base, base);
    }

private:
    std::map<int, double> steps_;  // extra cars -> us per step
};

}  // namespace
}  // namespace sk

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sk::CityReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
