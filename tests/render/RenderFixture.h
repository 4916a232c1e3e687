/*
 * Sets up the shared state that render tests depend on and puts an engine on top of it. The
 * fixture fixes the asset root, the registered types and the quality level before it installs the
 * renderer, then tests place objects and step frames by hand. The temporary folder works on the
 * same static asset store, so it is a scoped local: while it lives, lookups go to its folder, and
 * its destructor points them back.
 */
#pragma once
// A headless engine with the render types and the null renderer, and helpers to place cameras and meshes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Module.h"
#include "engine/render/QualitySettings.h"

namespace sk::test {

struct RenderFixture : ::testing::Test {
    RenderFixture() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerRenderTypes();
        QualitySettings::reset();
        renderer = &installRenderer(engine);
        logStart = Log::count();
    }

    // The step is fixed, not measured, so 60 frames are one simulated second however fast the
    // machine is.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    Camera* camera(glm::vec3 position, glm::vec3 euler = glm::vec3(0.0f), const char* name = "Camera") {
        Object* o = engine.createObject(name);
        o->transform().setPosition(position);
        o->transform().setEulerAngles(euler);
        return o->addComponent<Camera>();
    }

    MeshRenderer* meshObject(const std::string& name, const std::string& mesh, glm::vec3 position) {
        Object* o = engine.createObject(name);
        o->transform().setPosition(position);
        o->addComponent<MeshFilter>()->setSharedMesh(Assets::require<Mesh>(mesh));
        return o->addComponent<MeshRenderer>();
    }

    Engine engine;
    Renderer* renderer = nullptr;
    std::size_t logStart = 0;
};

// A throw-away assets folder for loader tests; the real one comes back at the end.
struct TempAssets {
    std::filesystem::path root;
    TempAssets() {
        // mkdtemp overwrites the six X's in place, so the string must be writable and the root is
        // taken from it only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "skidline-render-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        // Clearing comes before the new root, so that assets loaded from the real folder do not
        // answer for names in this one.
        Assets::clear();
        Assets::setRoot(root.string());
    }
    ~TempAssets() {
        Assets::clear();
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        // With an error code remove_all reports failure instead of throwing, which matters inside
        // a destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((root / rel).parent_path());
        // The stream is a temporary, so it is flushed and closed by the end of the statement and
        // the file can be loaded straight away.
        std::ofstream(root / rel) << text;
    }
};

}  // namespace sk::test
