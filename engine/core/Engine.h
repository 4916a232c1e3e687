#pragma once
// engine/core: the engine — owns the scenes, the clock, the scheduler and the systems, and runs the frame loop.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/System.h"
#include "engine/core/Time.h"

namespace sk {

// Where scenes come from: the build's scene list, and a way to build a scene by name. parse() may run on a worker
// thread (asynchronous loads); build() runs on the main thread and throws DataError for bad data.
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual std::vector<std::string> sceneList() const = 0;
    virtual std::shared_ptr<const void> parse(const std::string& name) const = 0;
    virtual std::unique_ptr<Scene> build(const std::string& name, int buildIndex, std::shared_ptr<const void> parsed) const = 0;
};

// A scene load that was asked for; done once the scene is active (or the load failed).
struct SceneLoad {
    std::string name;
    bool done = false;
    bool failed = false;
    std::string error;
    float progress() const { return done ? 1.0f : 0.0f; }
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine the game code runs in (the last one constructed and not yet destroyed).
    static Engine& current();
    static Engine* tryCurrent();

    TimeState& time() { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Random& random() { return random_; }

    // --- the frame loop ---------------------------------------------------------------------------------------
    // One frame of `unscaledDelta` real seconds:
    //   1. systems' frameBegin (input), clock advances (scaled by timeScale, clamped to maximumDeltaTime);
    //   2. pending onStart calls;
    //   3. physics: floor(accumulated scaled time / fixedDeltaTime) steps, at most maxStepsPerFrame; each step runs
    //      onPhysicsStep on every component, then each system's physicsTick (one world step, then contacts);
    //   4. pending onStart calls, then onFrame;
    //   5. delayed calls and waiting routines that are due;
    //   6. onLateFrame;
    //   7. systems' animate (tweens, animation controllers), then render;
    //   8. end of frame: destructions, then a requested scene load; systems' frameEnd.
    // A time scale of 0 runs no physics steps and freezes scaled time; frames still run.
    void runFrame(double unscaledDelta);
    // Runs the onStart calls that are due now instead of at the start of the next frame (the scripted driver does
    // this after a load, so that a scene answers requests with its set-up done). Nothing else of a frame runs.
    void startPending() { runStarts(); }

    // --- systems ----------------------------------------------------------------------------------------------
    template <class T> T* addSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systems_.push_back({typeid(T), std::move(s)});
        return raw;
    }
    template <class T> T* system() const {
        // Asked for many times a frame: the exact type first, the slow cast only for a base class.
        for (auto& [type, s] : systems_)
            if (type == typeid(T)) return static_cast<T*>(s.get());
        for (auto& [type, s] : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // --- scenes -----------------------------------------------------------------------------------------------
    void setSceneSource(std::unique_ptr<SceneSource> source);
    SceneSource* sceneSource() const { return source_.get(); }
    Scene& activeScene() { return *active_; }
    // Objects kept across loads live here.
    Scene& keptScene() { return *kept_; }
    std::vector<std::string> sceneList() const;
    int buildIndexOf(const std::string& name) const;
    // Loads a scene now (used at start-up and by tests): the old scene is unloaded, the new one created. Returns
    // false, logs the reason and leaves the running scene as it was when the name or the file is bad.
    bool loadSceneNow(const std::string& name);
    // Requests a load that takes effect at the end of this frame.
    std::shared_ptr<SceneLoad> loadScene(const std::string& name);
    // Parses on a worker thread; the scene becomes active at the end of the first frame after parsing finished.
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    // Makes a scene built in code the active one (tests and tools).
    void setActiveScene(std::unique_ptr<Scene> scene);
    // Called after each scene change (the store flushes here).
    void onSceneChange(std::function<void()> hook) { sceneHooks_.push_back(std::move(hook)); }

    // --- objects ----------------------------------------------------------------------------------------------
    // A new empty object in the active scene (under parent, if given), created at once.
    Object* createObject(std::string name, Object* parent = nullptr);
    // Brings objects built with Scene::makeObject into the running game: creation callbacks, parents first.
    void bringToLife(Object* root);
    void requestDestroy(Object* object, double delay);
    void requestDestroy(Component* component);
    // The first component of a type in the active scene (then the kept one), in scene order, active objects only.
    template <class T> T* findFirst() const {
        if (T* t = active_->findFirst<T>()) return t;
        return kept_->findFirst<T>();
    }
    template <class T> std::vector<T*> findAll() const {
        auto v = active_->findAll<T>();
        auto k = kept_->findAll<T>();
        v.insert(v.end(), k.begin(), k.end());
        return v;
    }
    std::vector<Object*> findWithTag(std::string_view tag) const;
    // An object by path in the active scene, then the kept one.
    Object* findObject(std::string_view path) const;

    // --- callbacks --------------------------------------------------------------------------------------------
    // Runs one callback of a component; an error inside it is logged with the object and component and ends only
    // that callback.
    template <class F>
    static void guard(Component* c, const char* callback, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            logCallbackError(c, callback, e);
        }
    }
    static void logCallbackError(Component* c, const char* callback, const std::exception& e);
    // Sends an event to every created component of an object (collisions and triggers use this), passing over those
    // that left this callback empty (its Component::kNo... bit, 0 for none).
    void sendToObject(Object& object, const char* callback, const std::function<void(Component&)>& fn,
                      std::uint16_t unusedBit = 0);
    // Whether sendToObject with that bit would reach any component of the object.
    bool listens(const Object& object, std::uint16_t unusedBit) const;
    std::size_t liveComponentCount() const;

    // Called by Object and Component when activation or enabling changes.
    void componentAttached(Component* c);
    void activationChanged(Object* root, bool nowActive);
    void enabledChanged(Component* c, bool nowEnabled);
    bool isLive(const Object* o) const;

private:
    void runStarts();
    // Slots of live_ whose components may have one per-step or per-frame callback, in live_'s order; rebuilt when
    // components are enabled, compacted or found to leave it empty.
    struct CallList {
        std::vector<std::size_t> slots;
        bool dirty = true;
    };
    void dispatch(void (Component::*fn)(), const char* name, std::uint16_t unusedBit, CallList& list);
    void endOfFrame();
    void destroyNow(Object* o);
    void destroyComponentNow(Component* c);
    void enableComponent(Component* c);
    void disableComponent(Component* c);
    void createSubtree(Object* o);
    void unloadScene(Scene& scene);
    void finishLoad(const std::string& name, std::shared_ptr<const void> parsed, const std::shared_ptr<SceneLoad>& load);
    void compactLive();

    TimeState time_;
    double accumulator_ = 0.0;
    Scheduler scheduler_;
    Random random_;
    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;
    std::unique_ptr<SceneSource> source_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> kept_;
    std::vector<std::function<void()>> sceneHooks_;

    std::vector<Component*> live_;  // enabled components on active objects, in enabling order; holes are null
    bool liveHoles_ = false;
    CallList physicsCalls_, frameCalls_, lateFrameCalls_;
    std::vector<Ref<Component>> starts_;
    std::vector<Ref<Object>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    struct PendingLoad {
        std::string name;
        std::shared_ptr<SceneLoad> load;
        std::shared_ptr<const void> parsed;
        std::shared_ptr<struct AsyncParse> async;
    };
    std::vector<PendingLoad> pendingLoads_;
    Engine* previous_ = nullptr;
};

}  // namespace sk
