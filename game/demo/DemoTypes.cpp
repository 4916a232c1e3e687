/*
 * The demo components run on three kinds of timing: a turn on each frame, a repeating call by
 * name, and a routine that sleeps between drops. Their describe functions publish the fields and
 * the methods that can be called by name, and registerDemoTypes adds the four types to the global
 * registry. The probes share one static list, which nothing here empties.
 */
#include "game/demo/DemoTypes.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/demo/Blinker.h"
#include "game/demo/LifecycleProbe.h"
#include "game/demo/Spawner.h"
#include "game/demo/Spinner.h"

namespace sk {

std::vector<std::string> LifecycleProbe::calls;

void Spinner::describe(Builder<Spinner>& t) { t.field("degreesPerSecond", &Spinner::degreesPerSecond); }

// Scaling by the frame's time keeps the speed independent of frame rate: 90 degrees per second
// over a 0.02 s frame turns 1.8 degrees.
void Spinner::onFrame() { transform().rotate(glm::vec3(0, 1, 0), degreesPerSecond * Time::deltaTime(), Space::World); }

void Blinker::describe(Builder<Blinker>& t) {
    t.field("target", &Blinker::target).field("interval", &Blinker::interval).field("toggles", &Blinker::toggles);
    t.method("Toggle", &Blinker::Toggle);
}

// The first toggle comes one interval after the start, not at once. The string must match the name
// given in describe.
void Blinker::onStart() { invokeRepeating("Toggle", interval, interval); }

void Blinker::Toggle() {
    target->setActive(!target->activeSelf());
    ++toggles;
}

void Spawner::describe(Builder<Spawner>& t) {
    t.field("prefab", &Spawner::prefab).field("period", &Spawner::period).field("lifetime", &Spawner::lifetime);
    t.field("maxCount", &Spawner::maxCount, 0, 10000).field("spawned", &Spawner::spawned);
    t.method("SpawnOne", &Spawner::SpawnOne);
}

void Spawner::onStart() { startRoutine(run()); }

Routine Spawner::run() {
    // The count is tested before the wait, and SpawnOne raises it only when a copy was made, so a
    // failed drop is tried again one period later.
    while (spawned < maxCount) {
        co_await waitSeconds(period);
        SpawnOne();
    }
}

void Spawner::SpawnOne() {
    if (!prefab) throw MissingReferenceError("Spawner has no template to drop");
    float x = Random::global().range(-1.0f, 1.0f), z = Random::global().range(-1.0f, 1.0f);
    Object* copy = instantiate(*prefab, transform().position() + glm::vec3(x, 0, z), transform().rotation());
    if (!copy) return;
    ++spawned;
    Object::destroy(copy, lifetime);
}

void LifecycleProbe::describe(Builder<LifecycleProbe>& t) {
    t.field("label", &LifecycleProbe::label).field("recordFrames", &LifecycleProbe::recordFrames);
    t.field("frames", &LifecycleProbe::frames).field("physicsSteps", &LifecycleProbe::physicsSteps);
    t.method("Ping", &LifecycleProbe::Ping);
}

void registerDemoTypes() {
    auto& r = TypeRegistry::global();
    r.add<Spinner>();
    r.add<Blinker>();
    r.add<Spawner>();
    r.add<LifecycleProbe>();
}

}  // namespace sk
