// Frame cost of the renderer: a scene of 2,000 meshes with 200 UI quads, drawn at 1280 x 720 with the GL backend
// (software GL under Xvfb is what CI has), and the same scene with the null backend of headless runs.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 bench_render
//
// Without a display the GL benchmarks are left out with a note; the null one always runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/render/GlFunctions.h"

#include "app/GlWindow.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Module.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"

namespace sk {
namespace {

constexpr int kMeshes = 2000;
constexpr int kUiQuads = 200;

// Submits a HUD of kUiQuads quads each frame, half of them textured.
class BenchHud : public Component {
    SK_COMPONENT(BenchHud)
public:
    std::shared_ptr<Texture> icon;
    void onLateFrame() override {
        UiDrawList list;
        for (int i = 0; i < kUiQuads; ++i) {
            UiQuad q;
            float x = static_cast<float>(i % 20) * 60.0f + 20.0f, y = static_cast<float>(i / 20) * 40.0f + 200.0f;
            q.min = {x, y};
            q.max = {x + 48.0f, y + 30.0f};
            q.color = {1, 1, 1, 0.8f};
            if (i % 2) q.texture = icon.get();
            q.rotationDegrees = (i % 7) * 3.0f;
            q.pivot = (q.min + q.max) * 0.5f;
            list.quads.push_back(q);
        }
        Renderer::current().submitUi(list);
    }
};

void buildScene(Engine& engine) {
    Object* look = engine.createObject("Look");
    look->addComponent<RenderSettings>();
    Object* sun = engine.createObject("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->addComponent<Light>();
    Object* cam = engine.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->transform().setPosition({0, 12, -30});
    cam->transform().setEulerAngles({20, 0, 0});
    cam->addComponent<Camera>();

    const char* meshes[] = {"box", "cylinder", "sphere", "ramp", "carbody:4.2x1.8x0.75"};
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<Material>();
        m->color = Color::fromHSV(static_cast<float>(i) / 8.0f, 0.7f, 0.8f);
        materials.push_back(m);
    }
    Object* ground = engine.createObject("Ground");
    ground->transform().setPosition({0, -0.5f, 60});
    ground->transform().setLocalScale({300, 1, 300});
    ground->addComponent<MeshFilter>()->setSharedMesh(Assets::require<Mesh>("box"));
    ground->addComponent<MeshRenderer>()->material = materials[0];
    // A grid 40 wide and 50 deep in front of the camera: most in view, the rows behind it culled.
    for (int i = 0; i < kMeshes - 1; ++i) {
        Object* o = engine.createObject("Prop");
        o->transform().setPosition({(i % 40 - 20) * 3.0f, 0.6f, (i / 40) * 3.0f - 20.0f});
        o->transform().setEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        const char* mesh = meshes[i % 50 == 0 ? 4 : i % 4];
        if (i % 50 == 0) o->transform().setLocalScale(glm::vec3(0.6f));
        o->addComponent<MeshFilter>()->setSharedMesh(Assets::require<Mesh>(mesh));
        o->addComponent<MeshRenderer>()->material = materials[static_cast<std::size_t>(i) % materials.size()];
    }
    auto icon = std::make_shared<Texture>();
    icon->width = icon->height = 32;
    icon->rgba.assign(32 * 32 * 4, 200);
    auto* hud = engine.createObject("HUD")->addComponent<BenchHud>();
    hud->icon = icon;
}

void setUp() {
    static bool once = [] {
        Log::setEchoLevel(LogLevel::Warning);
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerRenderTypes();
        TypeRegistry::global().add<BenchHud>();
        return true;
    }();
    (void)once;
}

void BM_NullRendererFrame(benchmark::State& state) {
    setUp();
    Engine engine;
    Renderer& r = installRenderer(engine);
    buildScene(engine);
    engine.runFrame(1.0 / 60);
    for (auto _ : state) engine.runFrame(1.0 / 60);
    state.counters["meshes"] = kMeshes;
    state.counters["uiQuads"] = static_cast<double>(r.stats().uiQuads);
}
BENCHMARK(BM_NullRendererFrame)->Unit(benchmark::kMicrosecond);

// What the GL backend is handed: gathering, culling and sorting the 2,000 renderers.
void BM_GatherFrame(benchmark::State& state) {
    setUp();
    Engine engine;
    Renderer& r = installRenderer(engine);
    buildScene(engine);
    RenderFrame frame;
    for (auto _ : state) {
        r.gather(frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
    state.counters["drawn"] = static_cast<double>(frame.opaque.size());
}
BENCHMARK(BM_GatherFrame)->Unit(benchmark::kMicrosecond);

// The whole frame in GL at each quality level (0 Low, 1 Medium, 2 High), waiting for the picture to be finished.
void BM_GlFrame(benchmark::State& state) {
    setUp();
    GlWindow::Options wo;
    wo.hidden = true;
    wo.vsync = false;
    GlWindow window(wo);
    {
        Engine engine;
        Renderer& r = installRenderer(engine, std::make_unique<GlBackend>(SDL_GL_GetProcAddress));
        r.setViewportSize(1280, 720);
        QualitySettings::setQualityLevel(static_cast<int>(state.range(0)));
        buildScene(engine);
        for (int i = 0; i < 3; ++i) engine.runFrame(1.0 / 60);  // uploads happen here
        glFinish();
        for (auto _ : state) {
            engine.runFrame(1.0 / 60);
            glFinish();
        }
        state.SetLabel(QualitySettings::names()[static_cast<std::size_t>(state.range(0))]);
        state.counters["draws"] = r.stats().meshDraws;
        state.counters["culled"] = r.stats().culled;
        r.setBackend(nullptr);
    }
    QualitySettings::reset();
}

bool displayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace
}  // namespace sk

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (sk::displayAvailable())
        benchmark::RegisterBenchmark("BM_GlFrame", sk::BM_GlFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    else
        std::fprintf(stderr, "BM_GlFrame skipped: no display (run under xvfb-run -a -s \"-screen 0 1280x720x24\")\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
