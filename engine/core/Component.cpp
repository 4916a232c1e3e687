/*
 * Connects a component to the engine around it: timed calls and routines go to the current
 * engine's scheduler with this component as their owner, and named methods are found through its
 * type information. Scheduling needs a current engine, while setEnabled also works without one.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace sk {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name(); }

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already changed when the engine is told. Without an engine, or on an object that
    // is not live, only the flag changes.
    if (Engine* e = Engine::tryCurrent(); e && object_ && e->isLive(object_)) e->enabledChanged(this, enabled);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy() && !destroying_; }

void Component::invoke(std::string_view method, float delaySeconds) {
    auto& e = Engine::current();
    e.scheduler().invoke(this, std::string(method), e.time().time, delaySeconds);
}

void Component::invokeRepeating(std::string_view method, float delaySeconds, float periodSeconds) {
    auto& e = Engine::current();
    // A negative period is passed on as 0.
    e.scheduler().invoke(this, std::string(method), e.time().time, delaySeconds, periodSeconds < 0 ? 0 : periodSeconds);
}

void Component::cancelInvoke(std::string_view method) { Engine::current().scheduler().cancel(this, method); }
void Component::cancelInvoke() { Engine::current().scheduler().cancel(this, {}); }
bool Component::isInvoking(std::string_view method) const { return Engine::current().scheduler().isInvoking(this, method); }

namespace {
class NoObjects : public DecodeContext {
public:
    // Finds objects by path in the current engine; with no engine or no match, decoding the
    // argument fails.
    Object* resolveObject(std::string_view path) override {
        if (Engine* e = Engine::tryCurrent())
            if (Object* o = e->findObject(path)) return o;
        fail("no object at \"" + std::string(path) + "\"");
    }
};
}  // namespace

// Returns false only for an unknown method name; a bad argument is reported through the context
// instead.
bool Component::callMethod(std::string_view method, const json& arg) {
    const TypeInfo& t = type();
    const MethodInfo* m = t.method(method);
    if (!m) return false;
    NoObjects ctx;
    m->call(t.self(this), arg, ctx);
    return true;
}

RoutineHandle Component::startRoutine(Routine routine) {
    auto& e = Engine::current();
    // Passes both clocks, scaled and unscaled, as the routine's starting times.
    return e.scheduler().start(this, std::move(routine), e.time().time, e.time().unscaledTime);
}

void Component::stopRoutine(RoutineHandle handle) { Engine::current().scheduler().stop(handle); }
void Component::stopAllRoutines() { Engine::current().scheduler().stopAll(this); }

}  // namespace sk
