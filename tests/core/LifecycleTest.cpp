/*
 * Tests when the engine creates, enables, starts, steps, disables and destroys components, and in
 * what order. Probes append "label:event" strings to one static list, and tests compare that list
 * with an exact sequence or read a probe's own counters. Because the list is shared, the fixture
 * empties it before each test, and tests clear it again to look at one phase alone. Objects reach
 * the engine either in a scene built beforehand and then made active, or directly through
 * createObject, where creation callbacks run at once. Time advances only through frames(), 1/60 s
 * a frame unless a test passes its own step.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/demo/LifecycleProbe.h"
#include "tests/core/Fixture.h"

namespace sk::test {
namespace {

using Calls = std::vector<std::string>;

// Makes child objects with probes from inside onCreate, as a component that builds its own parts would.
class Builds : public Component {
    SK_COMPONENT(Builds)
public:
    void onCreate() override {
        // Recorded before the child is made, so the list shows the child's creation nested inside
        // the parent's.
        LifecycleProbe::calls.push_back("builder:create");
        Object* part = Engine::current().createObject("Part", &object());
        attachProbe(part, "part");
    }
};

// Spawns an object with a probe from its first onFrame.
class SpawnsInFrame : public Component {
    SK_COMPONENT(SpawnsInFrame)
public:
    bool done = false;
    void onFrame() override {
        if (done) return;
        // Set before the object is made, so later frames return early and just one "Late" exists
        // for the test to find by name.
        done = true;
        Object* o = Engine::current().createObject("Late");
        attachProbe(o, "late");
    }
};

// Throws from its frame callback; the next component must still run.
class Throws : public Component {
    SK_COMPONENT(Throws)
public:
    Ref<Object> missing;
    // The reference is never assigned, so using it raises the error that
    // AnErrorEndsOnlyItsOwnCallback looks for in the log.
    void onFrame() override { missing->setActive(false); }
};

TEST_F(EngineFixture, LoadedSceneCreatesEveryObjectBeforeAnyStart) {
    auto scene = std::make_unique<Scene>("T", 0);
    Object* a = scene->makeObject("A");
    Object* b = scene->makeObject("B");
    // Made last but under A, so the expected order A, C, B tells a walk down the hierarchy from
    // plain order of making.
    Object* c = scene->makeObject("C", a);
    probe(a, "a");
    probe(b, "b");
    probe(c, "c");
    engine.setActiveScene(std::move(scene));
    // Parents first, all creation before the first frame.
    EXPECT_EQ(calls(), (Calls{"a:create", "a:enable", "c:create", "c:enable", "b:create", "b:enable"}));
    clearCalls();
    frames(1);
    // Starts run in the order the components were enabled.
    EXPECT_EQ(calls(), (Calls{"a:start", "c:start", "b:start"}));
}

TEST_F(EngineFixture, LifecycleTable) {
    // Each row: how the object or component starts out, what then happens, and the calls seen.
    struct Row {
        const char* why;
        bool objectActive, componentEnabled;
        // May be null: the row then ends after its first frame.
        std::function<void(Object*, LifecycleProbe*)> then;
        Calls expected;
    };
    std::vector<Row> rows = {
        {"active and enabled: created, enabled, started on the next frame", true, true, nullptr,
         {"p:create", "p:enable", "p:start"}},
        {"disabled component: created but never enabled or started", true, false, nullptr, {"p:create"}},
        {"inactive object: nothing until it is activated", false, true, nullptr, {}},
        {"inactive object activated later: created, enabled, started", false, true,
         [](Object* o, LifecycleProbe*) { o->setActive(true); }, {"p:create", "p:enable", "p:start"}},
        {"disabled component enabled later: enabled then started", true, false,
         [](Object*, LifecycleProbe* p) { p->setEnabled(true); }, {"p:create", "p:enable", "p:start"}},
        {"deactivated and reactivated: enable again, start once", true, true,
         [](Object* o, LifecycleProbe*) { o->setActive(false); o->setActive(true); },
         {"p:create", "p:enable", "p:start", "p:disable", "p:enable"}},
        {"destroyed: disable then destroy at the end of the frame", true, true,
         [](Object* o, LifecycleProbe*) { Object::destroy(o); }, {"p:create", "p:enable", "p:start", "p:disable", "p:destroy"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Swapping in an empty scene first tears down the previous row's object, so its disable
        // and destroy calls land before the list is cleared and not in this row's record.
        engine.setActiveScene(std::make_unique<Scene>("T", 0));
        clearCalls();
        auto scene = std::make_unique<Scene>("T", 0);
        Object* o = scene->makeObject("O");
        o->setActive(row.objectActive);
        auto* p = o->addComponent<LifecycleProbe>();
        // Labelling after attaching works here because the scene is not active yet and no callback
        // has run; on a live object onCreate would already have recorded an empty label.
        p->label = "p";
        p->setEnabled(row.componentEnabled);
        engine.setActiveScene(std::move(scene));
        frames(1);
        if (row.then) {
            row.then(o, p);
            // Destruction waits for the end of a frame, and the further frame would expose a
            // repeated start or any other extra call.
            frames(2);
        }
        EXPECT_EQ(calls(), row.expected);
    }
}

TEST_F(EngineFixture, ParentInactiveHidesChildFromFindsAndCallbacks) {
    Object* parent = engine.createObject("Parent");
    Object* child = engine.createObject("Child", parent);
    auto* p = probe(child, "c");
    frames(1);
    parent->setActive(false);
    // The child's own flag stays set; only the state combined with its parents turns false, and
    // finds and callbacks follow that one.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(engine.findFirst<LifecycleProbe>(), nullptr);
    int before = p->frames;
    frames(3);
    EXPECT_EQ(p->frames, before);
    EXPECT_EQ(calls().back(), "c:disable");
}

TEST_F(EngineFixture, ObjectsMadeDuringCreationAreCreatedToo) {
    Object* o = engine.createObject("Builder");
    o->addComponent<Builds>();
    EXPECT_EQ(calls(), (Calls{"builder:create", "part:create", "part:enable"}));
    frames(1);
    EXPECT_EQ(calls().back(), "part:start");
}

TEST_F(EngineFixture, ObjectMadeDuringAFrameStartsBeforeItsFirstFrame) {
    engine.createObject("Spawner")->addComponent<SpawnsInFrame>();
    frames(1);
    // Created at once, but no frame callbacks in the frame that made it.
    EXPECT_EQ(calls(), (Calls{"late:create", "late:enable"}));
    Object* late = engine.findObject("Late");
    // Frame recording is switched on only now, so the list checked below holds just the second
    // frame.
    auto* p = late->getComponent<LifecycleProbe>();
    p->recordFrames = true;
    clearCalls();
    frames(1);
    // Started before its first callback, which is the second frame's physics step.
    EXPECT_EQ(calls(), (Calls{"late:start", "late:physics", "late:frame", "late:late"}));
}

TEST_F(EngineFixture, FrameOrderPhysicsThenFrameThenLate) {
    Object* o = engine.createObject("O");
    probe(o, "p", true);
    frames(1, 0.05);  // 0.05 s: two physics steps of 0.02 s
    EXPECT_EQ(calls(), (Calls{"p:create", "p:enable", "p:start", "p:physics", "p:physics", "p:frame", "p:late"}));
}

TEST_F(EngineFixture, PhysicsStepsFollowScaledTime) {
    Object* o = engine.createObject("O");
    auto* p = probe(o, "p");
    frames(50, 0.02);  // one second
    EXPECT_EQ(p->physicsSteps, 50);
    engine.time().timeScale = 0.0f;
    frames(50, 0.02);
    EXPECT_EQ(p->physicsSteps, 50) << "a time scale of 0 runs no physics steps";
    EXPECT_EQ(p->frames, 100) << "frames still run";
    // Each frame now adds 0.02 * 0.5 = 0.01 s of game time, half a physics step, so 50 frames add
    // 25 steps to the earlier 50.
    engine.time().timeScale = 0.5f;
    frames(50, 0.02);
    EXPECT_EQ(p->physicsSteps, 75);
    // A long hitch counts as maximumDeltaTime, and the steps per frame are capped.
    engine.time().timeScale = 1.0f;
    int before = p->physicsSteps;
    frames(1, 10.0);
    EXPECT_LE(p->physicsSteps - before, engine.time().maxStepsPerFrame);
    EXPECT_NEAR(engine.time().unscaledDeltaTime, engine.time().maximumDeltaTime, 1e-6);
}

TEST_F(EngineFixture, AnErrorEndsOnlyItsOwnCallback) {
    Object* a = engine.createObject("Broken");
    a->addComponent<Throws>();
    // Made after the broken object, so its count of 2 shows that the error, raised in both frames,
    // did not cut the rest of the frame short.
    auto* p = probe(engine.createObject("Fine"), "fine");
    frames(2);
    EXPECT_EQ(p->frames, 2);
    EXPECT_TRUE(logged("Broken (Throws).onFrame: a reference was not set"));
}

TEST_F(EngineFixture, DestroyTakesEffectAtEndOfFrameAndAfterADelay) {
    Object* a = engine.createObject("A");
    Ref<Object> ra(a);
    Object::destroy(a);
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    EXPECT_TRUE(engine.findWithTag("Untagged").empty()) << "but no longer found";
    frames(1);
    EXPECT_FALSE(ra);

    Object* b = engine.createObject("B");
    Ref<Object> rb(b);
    Object::destroy(b, 1.0f);
    // 59 frames are about 0.983 s, just short of the delay; two more make about 1.017 s, clear of
    // rounding at exactly one second.
    frames(59);
    EXPECT_TRUE(rb);
    frames(2);
    EXPECT_FALSE(rb);

    // A delayed destruction waits in game time.
    Object* c = engine.createObject("C");
    Ref<Object> rc(c);
    Object::destroy(c, 0.5f);
    engine.time().timeScale = 0.0f;
    // Two seconds' worth of frames, four times the delay, yet none of it counts at time scale 0.
    // The 31 frames afterwards give about 0.517 s.
    frames(120);
    EXPECT_TRUE(rc);
    engine.time().timeScale = 1.0f;
    frames(31);
    EXPECT_FALSE(rc);
}

TEST_F(EngineFixture, DestroyingAParentTakesItsChildrenChildrenFirst) {
    Object* parent = engine.createObject("Parent");
    probe(parent, "parent");
    Object* child = engine.createObject("Child", parent);
    probe(child, "child");
    frames(1);
    clearCalls();
    Ref<Object> rc(child);
    Object::destroy(parent);
    frames(1);
    EXPECT_FALSE(rc);
    // Disabling runs from the parent down, destroying from the child up, so a parent's destroy
    // callback comes after its children's.
    EXPECT_EQ(calls(), (Calls{"parent:disable", "child:disable", "child:destroy", "parent:destroy"}));
}

TEST_F(EngineFixture, FindsByTypeAndTag) {
    Object* a = engine.createObject("A");
    a->setTag("Player");
    Object* b = engine.createObject("B");
    Object* c = engine.createObject("C", b);
    c->setTag("Player");
    probe(b, "b");
    probe(c, "c");
    EXPECT_EQ(engine.findFirst<LifecycleProbe>()->label, "b");
    EXPECT_EQ(engine.findAll<LifecycleProbe>().size(), 2u);
    // Both searches begin at the object itself: B yields its own probe and not C's, and C yields
    // its own and not B's.
    EXPECT_EQ(b->getComponentInChildren<LifecycleProbe>()->label, "b");
    EXPECT_EQ(c->getComponentInParent<LifecycleProbe>()->label, "c");
    EXPECT_EQ(engine.findWithTag("Player").size(), 2u);
    c->setActive(false);
    EXPECT_EQ(engine.findWithTag("Player").size(), 1u);
    // C is inactive by now, so lookup by path still reaches an object that the tag search skips.
    EXPECT_EQ(engine.findObject("B/C"), c);
}

TEST_F(EngineFixture, KeptObjectsSurviveASceneChange) {
    Object* keep = engine.createObject("Keeper");
    probe(keep, "keeper");
    keep->keepAcrossLoads();
    Object* drop = engine.createObject("Dropped");
    Ref<Object> rk(keep), rd(drop);
    engine.setActiveScene(std::make_unique<Scene>("Next", 1));
    EXPECT_TRUE(rk);
    // No frame has run since the change: the old scene's objects go during the switch itself, not
    // at the end of a frame.
    EXPECT_FALSE(rd);
    EXPECT_EQ(engine.findObject("Keeper"), keep);
}

}  // namespace
}  // namespace sk::test
