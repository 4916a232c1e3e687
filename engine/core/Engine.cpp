/*
 * Runs the frame loop and takes components through creation, enabling, start, per-frame calls and
 * destruction. Enabled components sit in live_ with their slot in liveIndex_; dispatch walks
 * cached lists of those slots, and disabling leaves a null hole so that slots stay valid until
 * compactLive. Destruction and queued scene loads are requested at any time but carried out in
 * endOfFrame, outside the frame's callback passes. Callbacks may create, disable or destroy almost
 * anything, so loops here copy their targets into Refs or walk by index, and test state again
 * after a callback returns.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <future>

#include "engine/core/DataError.h"
#include "engine/core/Log.h"

namespace sk {

namespace {
// Engines nest like a stack: each constructor saves the old value in previous_ and the destructor
// puts it back.
Engine* g_current = nullptr;
}

// The header only declares this type, which keeps <future> out of it. A future from std::async
// waits for its worker when destroyed, and pendingLoads_ is declared after source_, so at shutdown
// a running parse ends before the source is freed.
struct AsyncParse {
    std::future<std::shared_ptr<const void>> future;
};

// Outside an engine's lifetime callers share one function-local generator, so this works with no
// engine at all.
Random& Random::global() {
    if (g_current) return g_current->random();
    static Random fallback;
    return fallback;
}

// Both scenes carry build index -1, the value buildIndexOf gives for a name outside the scene
// list.
Engine::Engine() : active_(std::make_unique<Scene>("Untitled", -1)), kept_(std::make_unique<Scene>("Kept", -1)) {
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    // Components may touch the engine while they are torn down.
    g_current = this;
    scheduler_.clear();
    if (active_) unloadScene(*active_);
    if (kept_) unloadScene(*kept_);
    active_.reset();
    kept_.reset();
    // Systems go after both scenes, because the onDisable and onDestroy callbacks run by
    // unloadScene may still ask for them.
    systems_.clear();
    g_current = previous_;
}

// Throws when no engine exists; tryCurrent returns null instead.
Engine& Engine::current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

Engine* Engine::tryCurrent() { return g_current; }

// --- callbacks ------------------------------------------------------------------------------------------------

void Engine::logCallbackError(Component* c, const char* callback, const std::exception& e) {
    if (c && c->alive() && c->object_)
        Log::error("{} ({}).{}: {}", c->object_->path(), c->type().name, callback, e.what());
    else
        Log::error("{}: {}", callback, e.what());
}

// The targets are copied first because a callback may add or remove components. The mask skips
// components known to have left the callback empty: with unused_ at 24 (8 + 16), an event with bit
// 8 is skipped and one with bit 64 is sent. Bit 0 filters nothing.
void Engine::sendToObject(Object& object, const char* callback, const std::function<void(Component&)>& fn,
                          std::uint16_t unusedBit) {
    Ref<Object> keep(&object);
    std::vector<Ref<Component>> targets;
    for (auto& c : object.components())
        if (c->created_ && !c->destroying_ && !(c->unused_ & unusedBit)) targets.emplace_back(c.get());
    for (auto& r : targets) {
        // An earlier callback may have destroyed the object; the remaining components then get
        // nothing.
        if (!keep) return;
        if (Component* c = r.get()) guard(c, callback, [&] { fn(*c); });
    }
}

// Must keep the same test as sendToObject, or callers would drop events that somebody reads. A
// component that has never had the callback counts as listening, since its bit is learnt at the
// first call.
bool Engine::listens(const Object& object, std::uint16_t unusedBit) const {
    for (auto& c : object.components())
        if (c->created_ && !c->destroying_ && !(c->unused_ & unusedBit)) return true;
    return false;
}

// A scene still being built is neither of these two, so bringToLife does nothing for its objects;
// setActiveScene creates them later.
bool Engine::isLive(const Object* o) const { return o && (o->scene_ == active_.get() || o->scene_ == kept_.get()); }

void Engine::enableComponent(Component* c) {
    if (c->enableCalled_) return;
    // Set, like the live_ slot below, before onEnable runs: a nested enable returns at once, and a
    // component that disables itself inside onEnable finds its slot to clear.
    c->enableCalled_ = true;
    c->liveIndex_ = static_cast<int>(live_.size());
    live_.push_back(c);
    physicsCalls_.dirty = frameCalls_.dirty = lateFrameCalls_.dirty = true;
    guard(c, "onEnable", [c] { c->onEnable(); });
    // onStart runs once in a component's life, so enabling it again later queues nothing. Enabling
    // twice before the start may queue it twice; runStarts skips the second entry through
    // started_.
    if (!c->started_ && c->alive()) starts_.emplace_back(c);
}

void Engine::disableComponent(Component* c) {
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    if (c->liveIndex_ >= 0 && c->liveIndex_ < static_cast<int>(live_.size())) {
        // The slot is emptied, not erased: erasing would shift later components under a dispatch
        // in progress and make their liveIndex_ wrong.
        live_[c->liveIndex_] = nullptr;
        liveHoles_ = true;
    }
    c->liveIndex_ = -1;
    guard(c, "onDisable", [c] { c->onDisable(); });
}

void Engine::componentAttached(Component* c) {
    Object* o = c->object_;
    // On an inactive object even onCreate waits; createSubtree runs it when the object becomes
    // active.
    if (!o->activeInHierarchy()) return;
    if (!c->created_) {
        c->created_ = true;
        guard(c, "onCreate", [c] { c->onCreate(); });
    }
    // Everything is tested again because onCreate may have disabled or destroyed the component or
    // deactivated its object.
    if (c->alive() && c->enabled_ && o->activeInHierarchy() && !c->destroying_) enableComponent(c);
}

// Creation runs parents first; every component of an object is created before any of them is enabled.
void Engine::createSubtree(Object* o) {
    // Also the check that ends the recursion at inactive children, which are created when they are
    // activated themselves.
    if (!o->activeInHierarchy() || o->destroyRequested_) return;
    Ref<Object> keep(o);
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.get();
        if (!c || c->created_ || c->destroying_) continue;
        c->created_ = true;
        guard(c, "onCreate", [c] { c->onCreate(); });
        if (!keep) return;
    }
    // Components created earlier are enabled here too, which is how reactivating an object brings
    // back its onEnable without a second onCreate.
    for (auto& r : comps) {
        Component* c = r.get();
        if (c && c->enabled_ && !c->destroying_ && o->activeInHierarchy()) enableComponent(c);
        if (!keep) return;
    }
    std::vector<Ref<Object>> kids;
    for (Object* ch : o->children_) kids.emplace_back(ch);
    for (auto& k : kids)
        if (Object* ch = k.get()) createSubtree(ch);
}

void Engine::bringToLife(Object* root) {
    if (root && isLive(root)) createSubtree(root);
}

void Engine::activationChanged(Object* root, bool nowActive) {
    if (nowActive) {
        createSubtree(root);
        return;
    }
    // Going inactive: disable every enabled component below, and stop their routines.
    std::vector<Object*> subtree{root};
    // Breadth first, by index because push_back may move the vector's storage.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Object* ch : subtree[i]->children_) subtree.push_back(ch);
    for (Object* o : subtree)
        for (auto& c : o->components_) {
            if (c->enableCalled_) disableComponent(c.get());
            // Routines stop even on components that were already disabled. Switching off a single
            // component through enabledChanged leaves its routines waiting.
            scheduler_.stopAll(c.get());
        }
}

void Engine::enabledChanged(Component* c, bool nowEnabled) {
    // Nothing to do on an inactive object: createSubtree reads enabled_ when the object becomes
    // active.
    if (!c->object_->activeInHierarchy()) return;
    if (nowEnabled) {
        if (!c->created_) {
            c->created_ = true;
            guard(c, "onCreate", [c] { c->onCreate(); });
        }
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

std::size_t Engine::liveComponentCount() const {
    return static_cast<std::size_t>(std::count_if(live_.begin(), live_.end(), [](Component* c) { return c != nullptr; }));
}

// Closes the holes and keeps the enabling order: {A, null, B} becomes {A, B} and B's liveIndex_
// goes from 2 to 1. The call lists hold slot numbers, so they must be rebuilt afterwards.
void Engine::compactLive() {
    if (!liveHoles_) return;
    std::size_t w = 0;
    for (std::size_t r = 0; r < live_.size(); ++r) {
        if (!live_[r]) continue;
        live_[r]->liveIndex_ = static_cast<int>(w);
        live_[w++] = live_[r];
    }
    live_.resize(w);
    liveHoles_ = false;
    physicsCalls_.dirty = frameCalls_.dirty = lateFrameCalls_.dirty = true;
}

void Engine::runStarts() {
    // onStart may enable more components; they start in this same pass.
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        Component* c = starts_[i].get();
        // A component disabled before its start is dropped from the queue here; enableComponent
        // queues it again, as started_ is still false.
        if (!c || c->started_ || !c->enableCalled_ || c->destroying_) continue;
        c->started_ = true;
        guard(c, "onStart", [c] { c->onStart(); });
    }
    starts_.clear();
}

// The list caches slots so that components without this callback cost nothing. With slots {0, 1,
// 2} and the base onFrame at slot 1, the first pass sets its kNoFrame bit and marks the list
// dirty, and the next pass rebuilds it as {0, 2}.
void Engine::dispatch(void (Component::*fn)(), const char* name, std::uint16_t unusedBit, CallList& list) {
    if (list.dirty) {
        // Cleared before the calls, so that a component enabled during this pass can set it again
        // for the next.
        list.dirty = false;
        list.slots.clear();
        for (std::size_t i = 0; i < live_.size(); ++i)
            if (live_[i] && !(live_[i]->unused_ & unusedBit)) list.slots.push_back(i);
    }
    // Components enabled during the pass wait for the next one; the list is only rebuilt between passes.
    const std::size_t n = list.slots.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t slot = list.slots[k];
        // live_ can shrink during the pass, for instance when a callback calls loadSceneNow, which
        // compacts it.
        if (slot >= live_.size()) break;
        Component* c = live_[slot];
        // A component enabled in onFrame can already be listed for onLateFrame of the same frame,
        // but is passed over until runStarts has started it.
        if (!c || !c->started_ || c->destroying_ || (c->unused_ & unusedBit)) continue;
        guard(c, name, [c, fn] { (c->*fn)(); });
        // The slot is compared before c is read again, because the callback may have destroyed c.
        if (slot < live_.size() && live_[slot] == c && (c->unused_ & unusedBit)) list.dirty = true;
    }
}

// --- the frame loop -------------------------------------------------------------------------------------------

void Engine::runFrame(double unscaledDelta) {
    TimeState& t = time_;
    for (auto& [type, s] : systems_) s->frameBegin();

    // Negative and non-finite deltas count as 0. With maximumDeltaTime 0.1 and timeScale 0.5, a
    // delta of 0.25 gives unscaledDeltaTime 0.1 and deltaTime 0.05; the unscaled clock therefore
    // also falls behind real time after a long stall.
    float raw = static_cast<float>(std::max(0.0, unscaledDelta));
    if (!std::isfinite(raw)) raw = 0.0f;
    float clamped = std::min(raw, t.maximumDeltaTime);
    t.unscaledDeltaTime = clamped;
    t.deltaTime = clamped * t.timeScale;
    t.unscaledTime += clamped;
    t.time += t.deltaTime;
    ++t.frameCount;

    runStarts();

    // Physics: an integer count of fixed steps, capped per frame.
    accumulator_ += t.deltaTime;
    int steps = 0;
    const double h = t.fixedDeltaTime;
    // The small tolerance lets a sum that rounding left just under h still count as a step. With h
    // = 0.02 and 0.05 accumulated, two steps run and about 0.01 carries over to the next frame.
    while (accumulator_ + 1e-9 >= h && steps < t.maxStepsPerFrame) {
        accumulator_ -= h;
        ++steps;
        t.fixedTime += h;
        t.inPhysicsStep = true;
        dispatch(&Component::onPhysicsStep, "onPhysicsStep", Component::kNoPhysicsStep, physicsCalls_);
        for (auto& [type, s] : systems_) s->physicsTick(static_cast<float>(h));
        t.inPhysicsStep = false;
        // Components enabled during this step get onStart before the next step's onPhysicsStep.
        runStarts();
    }
    // At the cap the whole steps still owed are dropped and only the fraction is kept: 0.07 left
    // with h = 0.02 becomes about 0.01. Otherwise a slow frame would leave a backlog for the
    // following ones.
    if (steps == t.maxStepsPerFrame && accumulator_ >= h) accumulator_ = std::fmod(accumulator_, h);

    runStarts();
    dispatch(&Component::onFrame, "onFrame", Component::kNoFrame, frameCalls_);
    scheduler_.run(t.time, t.unscaledTime);
    dispatch(&Component::onLateFrame, "onLateFrame", Component::kNoLateFrame, lateFrameCalls_);
    for (auto& [type, s] : systems_) s->animate(t.deltaTime, t.unscaledDeltaTime);
    for (auto& [type, s] : systems_) s->render();

    endOfFrame();
    for (auto& [type, s] : systems_) s->frameEnd();
}

// --- objects --------------------------------------------------------------------------------------------------

Object* Engine::createObject(std::string name, Object* parent) {
    // A child joins its parent's scene, so an object made under a kept parent goes to the kept
    // scene.
    Scene& scene = parent && parent->scene_ ? *parent->scene_ : *active_;
    Object* o = scene.makeObject(std::move(name), parent);
    createSubtree(o);
    return o;
}

void Engine::requestDestroy(Object* object, double delay) {
    if (!object || object->destroyRequested_) return;
    if (delay > 0) {
        // The Ref lets the delayed call do nothing if the object is gone by then. The delay counts
        // from the scaled clock, and the call with 0 only queues the object for the end of that
        // frame.
        Ref<Object> target(object);
        scheduler_.after(nullptr, time_.time, delay, [this, target] {
            if (Object* o = target.get()) requestDestroy(o, 0);
        });
        return;
    }
    // Keeps the object from being queued twice, and createSubtree from creating or enabling its
    // components while it waits.
    object->destroyRequested_ = true;
    destroyQueue_.emplace_back(object);
}

void Engine::requestDestroy(Component* component) {
    if (!component || component->destroying_) return;
    componentDestroyQueue_.emplace_back(component);
}

void Engine::destroyComponentNow(Component* c) {
    Ref<Component> keep(c);
    if (c->enableCalled_) disableComponent(c);
    if (!keep) return;
    c->destroying_ = true;
    if (c->created_) guard(c, "onDestroy", [c] { c->onDestroy(); });
    scheduler_.stopAll(c);
    scheduler_.cancel(c, {});
    Object* o = c->object_;
    auto& list = o->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            // Ownership is taken out before the erase, so the component is destroyed at the end of
            // this block, when the list no longer contains it.
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            owned->kill();
            break;
        }
}

void Engine::destroyNow(Object* root) {
    // Callbacks: disable everything below, then onDestroy children first.
    std::vector<Object*> subtree{root};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Object* ch : subtree[i]->children_) subtree.push_back(ch);
    std::vector<Ref<Object>> refs(subtree.begin(), subtree.end());
    for (auto& r : refs)
        if (Object* o = r.get())
            for (auto& c : o->components_)
                if (c->enableCalled_) disableComponent(c.get());
    // Reversing the breadth-first order puts children before parents: for A with children B and C,
    // and D under B, the list is A, B, C, D and onDestroy runs D, C, B, A.
    for (auto it = refs.rbegin(); it != refs.rend(); ++it)
        if (Object* o = it->get())
            for (auto& c : o->components_) {
                c->destroying_ = true;
                if (c->created_) guard(c.get(), "onDestroy", [cp = c.get()] { cp->onDestroy(); });
                scheduler_.stopAll(c.get());
            }
    if (Object* o = refs.front().get())
        if (o->scene_) o->scene_->erase(o);
}

void Engine::endOfFrame() {
    // Destructions requested during the frame (including by onDestroy) take effect now.
    for (int round = 0; round < 8 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++round) {
        // The queue is emptied first, so requests made by the callbacks below collect for the next
        // round. After eight rounds whatever is left waits for the next frame, which stops
        // callbacks that keep requesting destructions from hanging the loop.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : objs)
            if (Object* o = r.get()) destroyNow(o);
    }
    compactLive();

    // A requested scene load takes effect after destructions.
    for (std::size_t i = 0; i < pendingLoads_.size();) {
        PendingLoad& p = pendingLoads_[i];
        if (p.async) {
            // A zero wait only polls. A load still parsing is passed over, so a later request that
            // is ready can take effect before it.
            if (p.async->future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
                ++i;
                continue;
            }
            try {
                // get() rethrows on this thread what parse() threw on the worker; the load is then
                // marked failed and the current scene stays.
                p.parsed = p.async->future.get();
            } catch (const std::exception& e) {
                p.load->done = p.load->failed = true;
                p.load->error = e.what();
                Log::error("Cannot load scene \"{}\": {}", p.name, e.what());
                pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
        }
        // Moved out and erased before finishLoad, because callbacks of the new scene may request
        // loads and reallocate pendingLoads_, leaving p dangling.
        PendingLoad load = std::move(p);
        pendingLoads_.erase(pendingLoads_.begin() + static_cast<std::ptrdiff_t>(i));
        finishLoad(load.name, load.parsed, load.load);
        // One scene change per frame; later requests wait for the next frame.
        break;
    }
}

// --- scenes ---------------------------------------------------------------------------------------------------

void Engine::setSceneSource(std::unique_ptr<SceneSource> source) { source_ = std::move(source); }

std::vector<std::string> Engine::sceneList() const { return source_ ? source_->sceneList() : std::vector<std::string>{}; }

// The index is the position in the scene list, from 0. Without a source the list is empty and
// every name gives -1, which the load functions reject.
int Engine::buildIndexOf(const std::string& name) const {
    auto list = sceneList();
    auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Engine::unloadScene(Scene& scene) {
    // Copied because destroyNow erases from the scene's roots, and an onDestroy may remove others.
    std::vector<Ref<Object>> roots(scene.roots().begin(), scene.roots().end());
    for (auto& r : roots)
        if (Object* o = r.get()) destroyNow(o);
}

// The order matters: systems hear of the unloading while the old objects exist, and active_ is
// replaced before createSubtree so that lookups made in onCreate find the new scene. The kept
// scene is left alone. onStart does not run here but waits for the next runStarts.
void Engine::setActiveScene(std::unique_ptr<Scene> scene) {
    for (auto& [type, s] : systems_) s->sceneUnloading(*active_);
    unloadScene(*active_);
    compactLive();
    active_ = std::move(scene);
    std::vector<Ref<Object>> roots(active_->roots().begin(), active_->roots().end());
    for (auto& r : roots)
        if (Object* o = r.get()) createSubtree(o);
    for (auto& [type, s] : systems_) s->sceneLoaded(*active_);
    for (auto& hook : sceneHooks_) hook();
}

void Engine::finishLoad(const std::string& name, std::shared_ptr<const void> parsed, const std::shared_ptr<SceneLoad>& load) {
    int index = buildIndexOf(name);
    std::unique_ptr<Scene> scene;
    try {
        // Parsed data is present only for asynchronous loads; others parse here, on the calling
        // thread. Parsing and building both finish before setActiveScene, so a failure leaves the
        // running scene as it was.
        if (!parsed) parsed = source_->parse(name);
        scene = source_->build(name, index, parsed);
    } catch (const std::exception& e) {
        load->done = load->failed = true;
        load->error = e.what();
        Log::error("Cannot load scene \"{}\": {}", name, e.what());
        return;
    }
    setActiveScene(std::move(scene));
    // Set last, so code running in the new scene's onCreate still sees the load as not done.
    load->done = true;
}

bool Engine::loadSceneNow(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = name;
    if (!source_ || buildIndexOf(name) < 0) {
        Log::error("Cannot load scene \"{}\": it is not in the scene list", name);
        return false;
    }
    finishLoad(name, nullptr, load);
    return !load->failed;
}

// Only the name is checked now; parsing waits for endOfFrame. The caller shares the SceneLoad with
// the queue, and an unknown name returns one already marked failed, not null.
std::shared_ptr<SceneLoad> Engine::loadScene(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = name;
    if (!source_ || buildIndexOf(name) < 0) {
        load->done = load->failed = true;
        load->error = "not in the scene list";
        Log::error("Cannot load scene \"{}\": it is not in the scene list", name);
        return load;
    }
    pendingLoads_.push_back({name, load, nullptr, nullptr});
    return load;
}

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->name = name;
    if (!source_ || buildIndexOf(name) < 0) {
        load->done = load->failed = true;
        load->error = "not in the scene list";
        Log::error("Cannot load scene \"{}\": it is not in the scene list", name);
        return load;
    }
    auto async = std::make_shared<AsyncParse>();
    SceneSource* src = source_.get();
    // The launch policy is needed: a deferred task would never report ready to the zero wait in
    // endOfFrame. The name is captured by value because the caller's string may be gone before the
    // worker reads it.
    async->future = std::async(std::launch::async, [src, name] { return src->parse(name); });
    pendingLoads_.push_back({name, load, nullptr, async});
    return load;
}

std::vector<Object*> Engine::findWithTag(std::string_view tag) const {
    auto v = active_->findWithTag(tag);
    auto k = kept_->findWithTag(tag);
    v.insert(v.end(), k.begin(), k.end());
    return v;
}

// When both scenes have an object at this path, the active scene's wins.
Object* Engine::findObject(std::string_view path) const {
    if (Object* o = active_->find(path)) return o;
    return kept_->find(path);
}

}  // namespace sk
