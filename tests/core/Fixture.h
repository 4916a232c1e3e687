#pragma once
// A fresh engine with the demo components registered, and helpers to read the lifecycle record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/demo/LifecycleProbe.h"

namespace sk::test {

inline LifecycleProbe* attachProbe(Object* o, const std::string& label) {
    auto p = std::make_unique<LifecycleProbe>();
    p->label = label;
    return static_cast<LifecycleProbe*>(o->addComponent(std::move(p)));
}

struct EngineFixture : ::testing::Test {
    EngineFixture() {
        registerAllTypes();
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        LifecycleProbe::calls.clear();
        Log::setEcho(false);
        logStart = Log::count();
    }
    ~EngineFixture() override { Log::setEcho(true); }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    static std::vector<std::string> calls() { return LifecycleProbe::calls; }
    static void clearCalls() { LifecycleProbe::calls.clear(); }
    LifecycleProbe* probe(Object* o, const std::string& label, bool frames = false) {
        // Labelled before it is attached: on a live object, attaching runs onCreate at once.
        auto p = std::make_unique<LifecycleProbe>();
        p->label = label;
        p->recordFrames = frames;
        return static_cast<LifecycleProbe*>(o->addComponent(std::move(p)));
    }
    bool logged(const std::string& needle) const { return Log::contains(needle, logStart, LogLevel::Error); }

    Engine engine;
    std::size_t logStart = 0;
};

}  // namespace sk::test
