// The windowed smoke test: runs a scene in a real window with real GL, saves a screenshot and checks it.
//
//   render_smoke [--scene NAME] [--expect R,G,B] [--at X,Y] [--shade X,Y,RX,RY] [--frames N] [--quality 0|1|2]
//                [--samples N] [--scale-drop S] [--out FILE.png]
//
// Without --scene it builds its own scene: a red box straight ahead, a green one to the right and a blue one to the
// left (where the camera maths says they are), a HUD bar drawn through the UI list, fog and sky. With --scene it
// loads that scene from assets/scenes and checks the colour --expect at --at (fractions of the screen from the
// lower left, default the middle). Colours compare by hue: the share of each channel in the brightest, so light and
// shade do not matter. --scale-drop S draws a white view at the quality's scale (with --samples N samples), then a
// dark one at scale S, and checks the picture's border against its middle. --shade checks a shadow: X,Y at most 80% as bright as the lit reference RX,RY. Exit code 0 when every check holds, 1 when one fails, 2 for bad arguments.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Modules.h"
#include "app/Window.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/io/FileSceneSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Module.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/storage/Prefs.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sk {
namespace {

struct Check {
    std::string what;
    glm::vec2 at;     // fraction of the screen from the lower left
    glm::vec3 color;  // expected, 0..1
    bool shade = false;  // instead of a colour: darker than the picture at `lit`
    glm::vec2 lit{0.0f};
};

// Drives in a circle, so its trail draws a ring of tyre marks on the ground.
class Circler : public Component {
    SK_COMPONENT(Circler)
public:
    glm::vec3 centre{0.0f};
    float radius = 2.0f, speed = 3.0f;  // metres, radians per second
    void onFrame() override {
        angle_ += speed * Time::deltaTime();
        transform().setPosition(centre + glm::vec3(std::cos(angle_), 0.0f, std::sin(angle_)) * radius);
    }

private:
    float angle_ = 0.0f;
};

std::shared_ptr<Material> colour(const char* name, Color c, float smoothness = 0.4f) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = c;
    m->smoothness = smoothness;
    return m;
}

Object* box(Engine& e, const char* name, glm::vec3 pos, glm::vec3 scale, std::shared_ptr<Material> m, const char* mesh = "box") {
    Object* o = e.createObject(name);
    o->transform().setPosition(pos);
    o->transform().setLocalScale(scale);
    o->addComponent<MeshFilter>()->setSharedMesh(Assets::require<Mesh>(mesh));
    o->addComponent<MeshRenderer>()->material = std::move(m);
    return o;
}

// The built-in scene; returns the checks its picture must pass.
std::vector<Check> buildSmokeScene(Engine& e) {
    Object* look = e.createObject("Look");
    look->addComponent<RenderSettings>();
    Object* sun = e.createObject("Sun");
    sun->transform().setEulerAngles({50, 30, 0});
    sun->addComponent<Light>();
    Object* camObj = e.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 2.2f, -7});
    camObj->transform().setEulerAngles({10, 0, 0});
    Camera* cam = camObj->addComponent<Camera>();

    box(e, "Ground", {0, -0.5f, 0}, {400, 1, 400}, colour("tarmac", {0.36f, 0.37f, 0.38f, 1}, 0.1f));
    glm::vec3 redPos = camObj->transform().position() + camObj->transform().forward() * 7.0f;
    box(e, "Red", redPos, {1.6f, 1.6f, 1.6f}, colour("red", {0.85f, 0.08f, 0.06f, 1}));
    box(e, "Green", {3.2f, 0.8f, 2}, {1.2f, 1.6f, 1.2f}, colour("green", {0.1f, 0.7f, 0.15f, 1}));
    box(e, "Blue", {-3.2f, 0.8f, 2}, {1.2f, 1.6f, 1.2f}, colour("blue", {0.1f, 0.25f, 0.85f, 1}));
    box(e, "Car", {6, 0.45f, 14}, {1, 1, 1}, colour("paint", {0.9f, 0.55f, 0.1f, 1}, 0.8f), "carbody:4.2x1.8x0.9");
    for (int i = 0; i < 12; ++i)  // a row of posts into the fog
        box(e, "Post", {-6.0f + (i % 2) * 12.0f, 1.5f, 10.0f + i * 18.0f}, {0.6f, 3, 0.6f}, colour("post", {0.8f, 0.8f, 0.75f, 1}), "cylinder");
    Object* smoke = e.createObject("Smoke");
    smoke->transform().setPosition({-1.8f, 0.2f, 4});
    smoke->transform().setEulerAngles({-80, 0, 0});
    auto* ps = smoke->addComponent<ParticleSystem>();
    ps->startColor = {0.8f, 0.8f, 0.8f, 0.6f};
    ps->emissionRate = 30;
    ps->startSpeed = 1.2f;
    ps->sizeOverLifetime = 3;
    Object* wheel = e.createObject("Wheel");
    auto* circler = wheel->addComponent<Circler>();
    circler->centre = {-0.5f, 0.01f, -2.0f};
    circler->radius = 1.2f;
    auto* marks = wheel->addComponent<TrailRenderer>();
    marks->alignment = TrailAlignment::Flat;
    marks->width = 0.3f;
    marks->material = colour("marks", {0.05f, 0.05f, 0.05f, 0.6f});
    marks->material->shader = "transparent";
    // A HUD bar along the top, laid out and drawn by the UI module over the 3D view.
    Object* hud = e.createObject("HUD");
    hud->addComponent<RectTransform>();
    hud->addComponent<Canvas>();
    Object* bar = e.createObject("Bar", hud);
    auto* rect = bar->addComponent<RectTransform>();
    rect->anchorMin = {0.0f, 0.9f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->sizeDelta = {0.0f, 0.0f};
    bar->addComponent<Image>()->color = {0.95f, 0.85f, 0.1f, 1.0f};

    float aspect = 1280.0f / 720.0f;
    auto at = [&](glm::vec3 world) { return glm::vec2(cam->worldToViewportPoint(world, aspect)); };
    return {
        {"the red box straight ahead", {0.5f, 0.5f}, {1, 0.1f, 0.07f}},
        {"the green box on the right (+X)", at({3.2f, 0.8f, 2}), {0.14f, 1, 0.21f}},
        {"the blue box on the left (-X)", at({-3.2f, 0.8f, 2}), {0.12f, 0.29f, 1}},
        {"the HUD bar over the view", {0.5f, 0.95f}, {1, 0.89f, 0.1f}},
    };
}

bool parseFloats(const std::string& s, float* out, int n) {
    std::stringstream ss(s);
    std::string part;
    int i = 0;
    while (std::getline(ss, part, ',')) {
        if (i >= n) return false;
        try {
            out[i++] = std::stof(part);
        } catch (...) {
            return false;
        }
    }
    return i == n;
}

// --scale-drop: the picture is one flat colour, drawn at a smaller scale into targets a whiter frame filled at the
// quality's own: every pixel of its border (two deep) must match its middle, so no strip of the old frame shows.
int checkFlatEdges(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!px) return std::cerr << "render_smoke: cannot read back " << path << "\n", 1;
    auto pixel = [&](int x, int y) {
        const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    };
    const glm::vec3 mid = pixel(w / 2, h / 2);
    int failures = 0;
    if (mid.r + mid.g + mid.b > 1.2f) {
        std::printf("FAIL the middle is (%.2f, %.2f, %.2f), not the dark view\n", mid.r, mid.g, mid.b);
        ++failures;
    }
    auto probe = [&](const char* edge, int x, int y) {
        glm::vec3 c = pixel(x, y);
        float off = std::max({std::abs(c.r - mid.r), std::abs(c.g - mid.g), std::abs(c.b - mid.b)});
        if (off <= 0.04f) return;
        if (failures++ < 8)
            std::printf("FAIL %s edge at (%d, %d): (%.2f, %.2f, %.2f) against the middle's (%.2f, %.2f, %.2f)\n", edge, x, y,
                        c.r, c.g, c.b, mid.r, mid.g, mid.b);
    };
    for (int d = 0; d < 2; ++d) {
        for (int y = 0; y < h; ++y) probe("right", w - 1 - d, y), probe("left", d, y);
        for (int x = 0; x < w; ++x) probe("top", x, d), probe("bottom", x, h - 1 - d);
    }
    std::printf("%s the %dx%d picture's border matches its middle (%.2f, %.2f, %.2f)\n", failures ? "FAIL" : "ok  ", w, h,
                mid.r, mid.g, mid.b);
    stbi_image_free(px);
    return failures == 0 ? 0 : 1;
}

int checkPicture(const std::string& path, const std::vector<Check>& checks) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!px) {
        std::cerr << "render_smoke: cannot read back " << path << "\n";
        return 1;
    }
    auto pixel = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    };
    int failures = 0;
    // Not blank: the picture has real variety in it.
    double sum = 0, sum2 = 0;
    int samples = 0;
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w; x += 7) {
            glm::vec3 c = pixel(x, y);
            double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
            sum += l;
            sum2 += l * l;
            ++samples;
        }
    double mean = sum / samples, spread = std::sqrt(std::max(0.0, sum2 / samples - mean * mean));
    std::printf("picture %dx%d: mean brightness %.3f, spread %.3f\n", w, h, mean, spread);
    if (spread < 0.03) {
        std::printf("FAIL: the picture is blank (one flat colour)\n");
        ++failures;
    }
    // The average over a small square, in image rows (top down).
    auto average = [&](glm::vec2 at) {
        int cx = static_cast<int>(at.x * w), cy = static_cast<int>((1.0f - at.y) * h);
        glm::vec3 avg(0.0f);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) avg += pixel(cx + dx, cy + dy);
        return avg / 25.0f;
    };
    for (const Check& c : checks) {
        glm::vec3 avg = average(c.at);
        if (c.shade) {
            glm::vec3 lit = average(c.lit);
            float dark = avg.r + avg.g + avg.b, bright = lit.r + lit.g + lit.b;
            bool ok = bright > 0.3f && dark < 0.8f * bright;
            std::printf("%s %s at (%.2f, %.2f): brightness %.2f against %.2f at (%.2f, %.2f)\n", ok ? "ok  " : "FAIL",
                        c.what.c_str(), c.at.x, c.at.y, dark / 3.0f, bright / 3.0f, c.lit.x, c.lit.y);
            if (!ok) ++failures;
            continue;
        }
        float peak = std::max({avg.r, avg.g, avg.b});
        float wantPeak = std::max({c.color.r, c.color.g, c.color.b});
        glm::vec3 hue = peak > 0 ? avg / peak : glm::vec3(0.0f), want = c.color / wantPeak;
        float off = std::max({std::abs(hue.r - want.r), std::abs(hue.g - want.g), std::abs(hue.b - want.b)});
        bool ok = peak > 0.12f && off < 0.3f;
        std::printf("%s %s at (%.2f, %.2f): got (%.2f, %.2f, %.2f), want the hue of (%.2f, %.2f, %.2f)\n", ok ? "ok  " : "FAIL",
                    c.what.c_str(), c.at.x, c.at.y, avg.r, avg.g, avg.b, c.color.r, c.color.g, c.color.b);
        if (!ok) ++failures;
    }
    stbi_image_free(px);
    return failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace sk

int main(int argc, char** argv) {
    using namespace sk;
    std::string scene, out = "render_smoke.png";
    long frames = 30;
    bool framesGiven = false;
    int quality = -1;
    glm::vec2 at{0.5f, 0.5f};
    glm::vec3 expect{-1.0f};
    float shade[4] = {-1.0f, 0, 0, 0};
    float scaleDrop = 0.0f;
    int samples = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "render_smoke: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--scene") scene = value();
        else if (a == "--out") out = value();
        else if (a == "--frames") frames = std::stol(value()), framesGiven = true;
        else if (a == "--quality") quality = std::stoi(value());
        else if (a == "--scale-drop") scaleDrop = std::stof(value());
        else if (a == "--samples") samples = std::stoi(value());
        else if (a == "--expect") {
            if (!parseFloats(value(), &expect.x, 3)) return std::cerr << "render_smoke: --expect R,G,B (0..1)\n", 2;
        } else if (a == "--shade") {
            if (!parseFloats(value(), shade, 4)) return std::cerr << "render_smoke: --shade X,Y,RX,RY (fractions of the screen)\n", 2;
        } else if (a == "--at") {
            if (!parseFloats(value(), &at.x, 2)) return std::cerr << "render_smoke: --at X,Y (fractions of the screen)\n", 2;
        } else {
            std::cerr << "usage: render_smoke [--scene NAME] [--expect R,G,B] [--at X,Y] [--shade X,Y,RX,RY] [--frames N] [--quality 0|1|2] [--samples N] [--scale-drop S] [--out FILE.png]\n";
            return 2;
        }
    }
    // A game scene covers its first second with a loading panel: run past it (the frame rate is held at 60).
    if (!scene.empty() && !framesGiven) frames = 120;
    if (!scene.empty() && expect.x < 0) {
        std::cerr << "render_smoke: --scene needs --expect R,G,B\n";
        return 2;
    }

    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    registerAllTypes();
    registerRenderTypes();
    TypeRegistry::global().add<Circler>();
    if (quality >= 0) QualitySettings::setQualityLevel(quality);
    // The quality level changed in place, as a quality file would: its sample count, later its scale.
    auto qualityWith = [](auto change) {
        auto q = std::make_shared<RenderQuality>(*QualitySettings::renderQuality());
        change(*q);
        QualitySettings::setRenderQuality(q);
    };
    if (samples > 0) qualityWith([&](RenderQuality& q) { q.antiAliasing = samples; });
    AppOptions options;
    options.width = 1280;
    options.height = 720;
    std::vector<Check> checks;
    Camera* flatView = nullptr;  // --scale-drop's view
    // The game's scenes read and write the preferences store as they start (the car to drive, say).
    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    Engine engine;
    try {
        installSystems(engine, options);
        // The same picture on a busy machine as on an idle one: the view keeps the quality's own scale.
        installRenderer(engine).setAdaptiveScale(false);
        if (scaleDrop > 0.0f) {
            Object* o = engine.createObject("Main Camera");
            o->setTag("MainCamera");
            flatView = o->addComponent<Camera>();
            flatView->clearFlags = CameraClear::SolidColor;
            flatView->backgroundColor = {1, 1, 1, 1};
        } else if (scene.empty()) {
            checks = buildSmokeScene(engine);
        } else {
            engine.setSceneSource(std::make_unique<FileSceneSource>());
            if (!engine.loadSceneNow(scene)) return std::cerr << "render_smoke: cannot load scene \"" << scene << "\"\n", 1;
            checks.push_back({"the expected colour in scene \"" + scene + "\"", at, expect});
            if (shade[0] >= 0.0f)
                checks.push_back({"a shadow in scene \"" + scene + "\"", {shade[0], shade[1]}, glm::vec3(0.0f), true, {shade[2], shade[3]}});
        }
    } catch (const std::exception& e) {
        std::cerr << "render_smoke: " << e.what() << "\n";
        return 1;
    }

    long frame = 0;
    bool saved = false;
    int code = runWindowed(engine, options, [&]() -> bool {
        if (flatView && frame == frames / 2) {
            flatView->backgroundColor = {0.05f, 0.1f, 0.3f, 1};
            qualityWith([&](RenderQuality& q) { q.renderScale = scaleDrop, q.renderScaleFloor = std::min(q.renderScaleFloor, scaleDrop); });
        }
        if (frame++ < frames) return true;
        saved = Renderer::current().screenshot(out);
        return false;
    });
    if (code != 0) return std::cerr << "render_smoke: no window (see the log)\n", 1;
    if (!saved) return std::cerr << "render_smoke: the screenshot was not written\n", 1;
    std::printf("screenshot: %s\n", out.c_str());
    return flatView ? checkFlatEdges(out) : checkPicture(out, checks);
}
