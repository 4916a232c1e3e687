// Body damage cost: one collision on a car body of 100,000 vertices, against a plain edit pass over the same
// vertex array. Prints their ratio at the end (the goal is at most 2). The dent pass is timed on its own as well,
// through the mesh's index and tried on every vertex, and so is the mesh's full bounds recomputation.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Module.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/Module.h"
#include "game/effects/CarEffects.h"
#include "game/effects/MeshDent.h"

namespace sk {
namespace {

constexpr int kRings = 250, kAround = 400;  // 100,000 vertices

// A car-sized shell: an ellipsoid 1.8 m wide, 0.8 m tall and 4.2 m long, vertices spread over its surface.
std::shared_ptr<Mesh> bodyShell() {
    auto m = std::make_shared<Mesh>();
    m->vertices.reserve(kRings * kAround);
    for (int i = 0; i < kRings; ++i) {
        const float lat = 3.14159265f * (static_cast<float>(i) + 0.5f) / kRings - 1.5707963f;
        for (int j = 0; j < kAround; ++j) {
            const float lon = 6.2831853f * static_cast<float>(j) / kAround;
            m->vertices.push_back({0.9f * std::cos(lat) * std::cos(lon), 0.4f + 0.4f * std::cos(lat) * std::sin(lon), 2.1f * std::sin(lat)});
        }
    }
    m->recalculateBounds();
    return m;
}

struct Car {
    Engine engine;
    CarEffects* fx = nullptr;
    Mesh* mesh = nullptr;
    std::vector<glm::vec3> original;
    Collision hit;

    Car() {
        static const bool once = [] {
            registerRenderTypes();
            registerAudioTypes();
            return true;
        }();
        (void)once;
        installAudio(engine, true);
        Object* car = engine.createObject("Car");
        car->transform().setPosition({3, 0, -7});
        Object* body = engine.createObject("Body", car);
        auto* filter = body->addComponent<MeshFilter>();
        filter->setSharedMesh(bodyShell());
        fx = car->addComponent<CarEffects>();
        engine.runFrame(1.0 / 60.0);  // set-up: the body's own copy and the captured shape
        mesh = filter->mesh().get();
        original = mesh->vertices;
        // Side-on into the right flank at 30 m/s.
        hit.contacts.push_back({glm::vec3(3.0f + 0.9f, 0.4f, -7.0f + 0.5f), glm::vec3(-1, 0, 0), 0.0f});
        hit.relativeVelocity = {30, 0, 0};
    }
};

void BM_PlainPass(benchmark::State& state) {
    Car car;
    const glm::vec3 offset(1e-7f, 0.0f, 0.0f);
    for (auto _ : state) {
        for (glm::vec3& v : car.mesh->vertices) v += offset;
        car.mesh->markChanged();
        benchmark::DoNotOptimize(car.mesh->vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(car.mesh->vertices.size());
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMicrosecond);

void BM_Collision(benchmark::State& state) {
    Car car;
    std::size_t moved = 0;
    for (auto _ : state) {
        car.fx->onCollisionEnter(car.hit);
        state.PauseTiming();
        for (std::size_t i = 0; i < car.original.size(); ++i) moved += car.mesh->vertices[i] != car.original[i];
        car.fx->Repair();  // every collision meets the undamaged body
        car.fx->cancelInvoke("delay");
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(car.mesh->vertices.size());
    state.counters["moved"] = static_cast<double>(moved) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Collision)->Unit(benchmark::kMicrosecond);

MeshDent dentOf(const Car& car) {
    MeshDent dent;
    dent.origin = car.hit.contacts[0].point;
    dent.force = car.fx->strengthOf(car.hit);
    dent.carPosition = {3, 0, -7};
    return dent;
}

// The dent pass alone, as a collision runs it: the same hit through the mesh's index, with the bounds.
void BM_DentPass(benchmark::State& state) {
    Car car;
    const MeshDent dent = dentOf(car);
    const std::shared_ptr<Mesh> mesh = car.fx->meshfilters()[0]->mesh();
    DentIndex index;
    index.prepare(mesh);
    Bounds bounds;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dent.apply(mesh->vertices, {3, 0, -7}, glm::quat(1, 0, 0, 0), index, &bounds));
        state.PauseTiming();
        mesh->vertices = car.original;
        mesh->markChanged();
        index.prepare(mesh);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DentPass)->Unit(benchmark::kMicrosecond);

// The same dent tried on every vertex, without an index: what the index saves.
void BM_DentEveryVertex(benchmark::State& state) {
    Car car;
    const MeshDent dent = dentOf(car);
    Bounds bounds;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dent.apply(car.mesh->vertices, {3, 0, -7}, glm::quat(1, 0, 0, 0), &bounds));
        state.PauseTiming();
        car.mesh->vertices = car.original;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DentEveryVertex)->Unit(benchmark::kMicrosecond);

// What a mesh's first dent pays once on top: sorting its vertices into the index.
void BM_DentIndexBuild(benchmark::State& state) {
    Car car;
    const std::shared_ptr<Mesh> mesh = car.fx->meshfilters()[0]->mesh();
    for (auto _ : state) {
        DentIndex index;
        index.prepare(mesh);
        benchmark::DoNotOptimize(index.blocks());
    }
}
BENCHMARK(BM_DentIndexBuild)->Unit(benchmark::kMicrosecond);

// The mesh's own bounds pass, which every collision that moves a vertex runs once.
void BM_RecalculateBounds(benchmark::State& state) {
    Car car;
    for (auto _ : state) car.mesh->recalculateBounds();
}
BENCHMARK(BM_RecalculateBounds)->Unit(benchmark::kMicrosecond);

// Console output as usual, plus the ratio of the two once both have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if ((r.run_type == Run::RT_Iteration || r.aggregate_name == "mean") && r.iterations > 0)
                seconds_[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto plain = seconds_.find("BM_PlainPass");
        if (plain == seconds_.end() || plain->second <= 0.0) return;
        for (const char* name : {"BM_Collision", "BM_DentPass", "BM_DentEveryVertex", "BM_DentIndexBuild", "BM_RecalculateBounds"}) {
            auto it = seconds_.find(name);
            if (it != seconds_.end())
                std::printf("%s / plain pass: %.2f%s\n", name + 3, it->second / plain->second,
                            it->first == "BM_Collision" ? " (goal: at most 2)" : "");
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace
}  // namespace sk

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
