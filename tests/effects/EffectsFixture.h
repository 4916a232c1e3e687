#pragma once
// Headless engines for the effects tests: every module's types, the silent audio, the null renderer, the
// animation system and an in-memory preferences store, with the class-wide flags put back for each case.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "tests/support/GameFlags.h"
#include "app/Modules.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Module.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Module.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/Prefab.h"
#include "engine/physics/Module.h"
#include "engine/render/Mesh.h"
#include "engine/render/Module.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Module.h"
#include "engine/ui/Text.h"
#include "game/RegisterGame.h"
#include "game/camera/CameraController.h"
#include "game/effects/CarEffects.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/play/GameControl.h"
#include "game/play/PauseMenu.h"

namespace sk::test {

inline void registerTypesOnce() { registerAllTypes(); }


// One headless engine with its systems; physics only when asked for (without it, bodies keep the velocity set).
struct Rig {
    explicit Rig(bool physics = false, std::string sceneName = "Untitled") {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerTypesOnce();
        resetGameFlags();
        Input::reset();
        engine.setActiveScene(std::make_unique<Scene>(std::move(sceneName), 0));
        installInput(engine);
        if (physics) installPhysics(engine);
        installAnim(engine);
        installAudio(engine, true);
        installRenderer(engine);
        prefs = Prefs::open(":memory:");
        Prefs::setCurrent(prefs.get());
        logStart = Log::count();
    }
    ~Rig() { Prefs::setCurrent(nullptr); }

    void frames(int n, double dt = 1.0 / 64.0) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }

    // Builds an object tree from a JSON description (references relative to its root) and brings it to life.
    Object* build(const std::string& text) {
        return instantiate(nlohmann::json::parse(text, nullptr, true, true), "test fixture");
    }

    bool loggedError() const { return Log::contains("", logStart, LogLevel::Error); }

    Engine engine;
    std::unique_ptr<Prefs> prefs;
    std::size_t logStart = 0;
};

// A mesh with the given vertices (no triangles unless given).
inline std::shared_ptr<Mesh> meshOf(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices = {}) {
    auto m = std::make_shared<Mesh>();
    m->name = "test mesh";
    m->vertices = std::move(vertices);
    m->indices = std::move(indices);
    m->recalculateNormals();
    m->recalculateBounds();
    return m;
}

// The HUD's effects controller: a bool "Drift" and the triggers "CollectCoin" and "Repair", each with a state.
inline std::shared_ptr<AnimatorController> hudController() {
    static const auto controller = AnimatorController::parse(nlohmann::json::parse(R"({
        "parameters": {"Drift": "bool", "CollectCoin": "trigger", "Repair": "trigger"},
        "states": [{"name": "Idle"}, {"name": "Drifting"}, {"name": "Coin"}, {"name": "Repairing"}],
        "transitions": [
            {"from": "Any", "to": "Coin", "conditions": [{"parameter": "CollectCoin"}]},
            {"from": "Any", "to": "Repairing", "conditions": [{"parameter": "Repair"}]},
            {"from": "Idle", "to": "Drifting", "conditions": [{"parameter": "Drift", "is": true}]},
            {"from": "Drifting", "to": "Idle", "conditions": [{"parameter": "Drift", "is": false}]}
        ]})"), "test HUD controller");
    return controller;
}

// The driving HUD as far as the tyre effects use it: the effects animator and the two balance labels.
struct Hud {
    EffectAnimation* fx = nullptr;
    Animator* animator = nullptr;
    Text* currency = nullptr;  // the stored balance
    Text* display = nullptr;   // the running drift total

    explicit Hud(Engine& engine) {
        Object* hud = engine.createObject("HUD");
        animator = hud->addComponent<Animator>();
        animator->controller = hudController();
        auto* sound = hud->addComponent<AudioSource>();
        sound->playOnAwake = false;
        fx = hud->addComponent<EffectAnimation>();
        currency = engine.createObject("Currency", hud)->addComponent<Text>();
        display = engine.createObject("Drift Total", hud)->addComponent<Text>();
    }
};

}  // namespace sk::test
