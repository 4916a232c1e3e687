// What the preferences store costs the main thread: single reads and writes, a frame's worth of writes while the
// writer thread saves in the background, and a full flush.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/storage/Prefs.h"
#include "engine/storage/PrefsDatabase.h"

namespace {

using sk::Prefs;

// A store file in a fresh temporary folder, removed afterwards.
struct BenchStore {
    std::filesystem::path dir;
    std::unique_ptr<Prefs> prefs;

    explicit BenchStore(bool onDisk = true) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "skidline-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        dir = tmpl;
        prefs = Prefs::open(onDisk ? (dir / "prefs.db").string() : ":memory:");
        // A garage's worth of keys, so lookups are not into an empty table.
        for (int i = 0; i < 60; ++i) prefs->setInt("CarBluePrint" + std::to_string(i), i & 1);
        prefs->flush();
    }
    ~BenchStore() {
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void reportSaves(benchmark::State& state, const Prefs& prefs, std::uint64_t before) {
    state.counters["saves"] = static_cast<double>(prefs.savesCommitted() - before);
}

void BM_SetIntExistingKey(benchmark::State& state) {
    BenchStore store(state.range(0) != 0);
    Prefs& prefs = *store.prefs;
    prefs.setInt("Colorprice", 0);
    const auto saves = prefs.savesCommitted();
    int32_t v = 0;
    for (auto _ : state) prefs.setInt("Colorprice", ++v);  // a new value each time, so every write is queued
    reportSaves(state, prefs, saves);
}
BENCHMARK(BM_SetIntExistingKey)->ArgName("disk")->Arg(1)->Arg(0);

void BM_SetIntSameValue(benchmark::State& state) {
    BenchStore store;
    Prefs& prefs = *store.prefs;
    prefs.setInt("MuteCheck", 1);
    for (auto _ : state) prefs.setInt("MuteCheck", 1);
}
BENCHMARK(BM_SetIntSameValue);

void BM_SetIntNewKey(benchmark::State& state) {
    BenchStore store(state.range(0) != 0);
    Prefs& prefs = *store.prefs;
    std::vector<std::string> keys;
    keys.reserve(static_cast<std::size_t>(state.max_iterations));
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) keys.push_back("levelCompleted" + std::to_string(i));
    std::size_t i = 0;
    for (auto _ : state) prefs.setInt(keys[i++], 1);
}
BENCHMARK(BM_SetIntNewKey)->ArgName("disk")->Arg(1)->Arg(0)->Iterations(200000);

void BM_GetInt(benchmark::State& state) {
    BenchStore store;
    Prefs& prefs = *store.prefs;
    prefs.setInt("Currency", 1500);
    for (auto _ : state) benchmark::DoNotOptimize(prefs.getInt("Currency"));
}
BENCHMARK(BM_GetInt);

void BM_GetIntAbsentKey(benchmark::State& state) {
    BenchStore store;
    Prefs& prefs = *store.prefs;
    for (auto _ : state) benchmark::DoNotOptimize(prefs.getInt("Quality", 1));
}
BENCHMARK(BM_GetIntAbsentKey);

// The writes of a busy garage frame: each shop writes its two working keys, the drift pays out, a selection
// changes.
void frameOfWrites(Prefs& prefs, int32_t frame) {
    prefs.setInt("Colorprice", 1200 + (frame & 7));
    prefs.setInt("Colorprice", frame & 15);
    prefs.setInt("Rimprice", 800 + (frame & 3));
    prefs.setInt("Rimprice", frame & 7);
    prefs.setInt("ColorPrice", 500);
    prefs.setInt("ColorPrice", frame & 31);
    prefs.setInt("Currency", 100000 + frame);
    prefs.setInt("SelectedVehicle", frame & 3);
    prefs.setInt("SelectedRimColor", (frame >> 2) & 3);
    prefs.setInt("PlyMountBody", frame & 1);
}

// Back-to-back frames of ten writes while the writer saves alongside.
void BM_FrameOfWrites(benchmark::State& state) {
    BenchStore store;
    Prefs& prefs = *store.prefs;
    const auto saves = prefs.savesCommitted();
    int32_t frame = 0;
    for (auto _ : state) frameOfWrites(prefs, ++frame);
    reportSaves(state, prefs, saves);
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_FrameOfWrites);

// Frames a millisecond apart, so the writer's commits land between and during them; only the writes are timed.
// The in-memory store, paced the same way, shows what the caches cost after each pause without any writer.
void BM_FrameOfWritesWhileSaving(benchmark::State& state) {
    BenchStore store(state.range(0) != 0);
    Prefs& prefs = *store.prefs;
    const auto saves = prefs.savesCommitted();
    int32_t frame = 0;
    double worst = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        frameOfWrites(prefs, ++frame);
        auto t1 = std::chrono::steady_clock::now();
        double seconds = std::chrono::duration<double>(t1 - t0).count();
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reportSaves(state, prefs, saves);
    state.counters["worst_us"] = worst * 1e6;
}
BENCHMARK(BM_FrameOfWritesWhileSaving)->ArgName("disk")->Arg(1)->Arg(0)->UseManualTime()->Iterations(3000);

// What a scene change or quit waits for: flush after 1000 changed keys.
void BM_FlushAfter1000Writes(benchmark::State& state) {
    BenchStore store;
    Prefs& prefs = *store.prefs;
    std::vector<std::string> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back("key" + std::to_string(i));
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        for (const auto& k : keys) prefs.setInt(k, round);
        auto t0 = std::chrono::steady_clock::now();
        prefs.flush();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
}
BENCHMARK(BM_FlushAfter1000Writes)->UseManualTime()->Unit(benchmark::kMillisecond);

// Flush right after a single change: the cost of the commit and sync alone.
void BM_FlushAfterOneWrite(benchmark::State& state) {
    BenchStore store;
    Prefs& prefs = *store.prefs;
    int32_t v = 0;
    for (auto _ : state) {
        prefs.setInt("Level", ++v);
        prefs.flush();
    }
}
BENCHMARK(BM_FlushAfterOneWrite)->Unit(benchmark::kMillisecond);

// Opening a garage's store at start-up: the look at the file alone, the look with its log when one is there, the
// row checks and the start-up save.
void BM_OpenStore(benchmark::State& state) {
    BenchStore store;
    const std::string path = store.prefs->path();
    store.prefs.reset();
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::open(path));
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMillisecond);

// One last good copy of that store, as the writer thread makes it every few minutes and at closing.
void BM_LastGoodCopy(benchmark::State& state) {
    BenchStore store;
    const std::string path = store.prefs->path();
    store.prefs.reset();
    sk::PrefsDatabase db(path);
    std::string error;
    for (auto _ : state)
        if (!db.backup(error)) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_LastGoodCopy)->Unit(benchmark::kMillisecond);

}  // namespace
