#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace sk {

// Records every lifecycle call it receives, "label:callback", in one list shared by all probes, so the order
// across objects can be checked.
class LifecycleProbe : public Component {
    SK_COMPONENT(LifecycleProbe)
public:
    std::string label = "probe";
    bool recordFrames = false;  // onPhysicsStep, onFrame and onLateFrame too
    int frames = 0;
    int physicsSteps = 0;

    static std::vector<std::string> calls;

    static void describe(Builder<LifecycleProbe>& t);
    void onCreate() override { record("create"); }
    void onEnable() override { record("enable"); }
    void onStart() override { record("start"); }
    void onPhysicsStep() override {
        ++physicsSteps;
        if (recordFrames) record("physics");
    }
    void onFrame() override {
        ++frames;
        if (recordFrames) record("frame");
    }
    void onLateFrame() override {
        if (recordFrames) record("late");
    }
    void onDisable() override { record("disable"); }
    void onDestroy() override { record("destroy"); }
    void Ping() { record("ping"); }

private:
    void record(const char* what) { calls.push_back(label + ":" + what); }
};

}  // namespace sk
