// Collision and trigger events: who hears them, how often, what they carry, and removal in the middle of contact.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/demo/PhysicsDemo.h"
#include "PhysicsTestUtil.h"

namespace sk {
namespace {

using demo::DemoWorld;
using test::EventRecorder;
using test::near;

// A gravity-free body with two box colliders on child objects, sliding along +X at 5 m/s.
struct TwoPartBody {
    Object* root;
    Object* parts[2];
    RigidBody* body;
    // Everything is added while the root is inactive and switched on last, so the body, its
    // colliders and the recorders start together. The struct only keeps pointers to objects made
    // in the world's engine.
    TwoPartBody(DemoWorld& w, glm::vec3 start) {
        root = w.engine().createObject("Sled");
        root->setActive(false);
        root->transform().setLocalPosition(start);
        body = root->addComponent<RigidBody>();
        body->useGravity = false;
        // The velocity is set before the root is switched on and has to survive that, as the tests
        // count on 5 m/s from the start.
        body->setVelocity({5, 0, 0});
        const char* names[2] = {"Front", "Back"};
        for (int i = 0; i < 2; ++i) {
            parts[i] = w.engine().createObject(names[i], root);
            // Unit boxes centred at 0.6 and -0.6 leave a gap of 0.2 between them, so they reach a
            // gate one after the other, Front first.
            parts[i]->transform().setLocalPosition({i == 0 ? 0.6f : -0.6f, 0, 0});
            parts[i]->addComponent<BoxCollider>();
            parts[i]->addComponent<EventRecorder>();
        }
        root->addComponent<EventRecorder>();
        root->setActive(true);
    }
    // There is no null check, so the object must be one that carries a recorder, as the root and
    // both parts do.
    EventRecorder& heard(Object* o) { return *o->getComponent<EventRecorder>(); }
};

TEST(TriggerEvents, EachColliderEntersAndLeavesOnce) {
    DemoWorld w;
    Object* gate = w.addBox("Gate", {0, 0, 0}, {1, 3, 3}, 0.0f, true);
    auto* gateHeard = gate->addComponent<EventRecorder>();
    // The sled goes from x = -5 to 5, where its rear face is at 3.9, well past the gate's far face
    // at 0.5, so both exits fall within the run.
    TwoPartBody sled(w, {-5, 0, 0});
    w.run(2.0f);  // 10 m: in and out
    EXPECT_EQ(gateHeard->triggerCount("enter"), 2) << "one enter per collider of the body";
    EXPECT_EQ(gateHeard->triggerCount("exit"), 2);
    EXPECT_GT(gateHeard->triggerCount("stay"), 4);
    // The root has no collider itself, so its two enters are those of its parts, passed up to the
    // object that holds the body.
    EXPECT_EQ(sled.heard(sled.root).triggerCount("enter"), 2) << "the body's object hears its colliders' events";
    EXPECT_EQ(sled.heard(sled.root).triggerCount("exit"), 2);
    for (Object* part : sled.parts) {
        EXPECT_EQ(sled.heard(part).triggerCount("enter"), 1) << part->name();
        EXPECT_EQ(sled.heard(part).triggerCount("exit"), 1) << part->name();
        EXPECT_EQ(sled.heard(part).triggers.front().other, "Gate");
    }
    EXPECT_TRUE(sled.heard(sled.root).collisions.empty()) << "a trigger pushes nothing and reports no collision";
    EXPECT_NEAR(sled.body->velocity().x, 5.0f, 1e-4f);
}

TEST(TriggerEvents, NearMissIsSilent) {
    DemoWorld w;
    Object* gate = w.addBox("Gate", {0, 1.55f, 0}, {1, 2, 3}, 0.0f, true);  // its bottom 5 cm above the sled's top
    auto* gateHeard = gate->addComponent<EventRecorder>();
    TwoPartBody sled(w, {-5, 0, 0});
    // Bullet may pair up shapes whose bounds come close before they touch, so a near pass like
    // this checks that such a pair alone raises no event.
    w.run(2.0f);
    EXPECT_TRUE(gateHeard->triggers.empty());
    EXPECT_TRUE(sled.heard(sled.root).triggers.empty());
}

TEST(CollisionEvents, LandingReportsNormalContactsAndImpactSpeed) {
    DemoWorld w;
    Object* ground = w.addGround({20, 1, 20});
    auto* groundHeard = ground->addComponent<EventRecorder>();
    Object* box = w.addBox("Box", {0, 1.75f, 0}, {1, 1, 1}, 5.0f);  // falls 1.25 m
    auto* boxHeard = box->addComponent<EventRecorder>();
    w.run(3.0f);
    ASSERT_EQ(boxHeard->collisionCount("enter"), 1) << "one landing, and no flicker while it rests";
    EXPECT_EQ(boxHeard->collisionCount("exit"), 0);
    // The fall takes about 0.5 s of the 3 s, which leaves some 125 steps on the ground. The bound
    // is far lower because the box may fall asleep.
    EXPECT_GT(boxHeard->collisionCount("stay"), 50);
    // This refers into the recorder's list, which grows as events arrive, so it is used only
    // before more steps are run; the same holds for the ground's record below.
    const Collision& c = boxHeard->collisions.front().collision;
    EXPECT_EQ(c.other.get(), ground);
    EXPECT_EQ(c.otherCollider.get(), ground->getComponent<BoxCollider>());
    EXPECT_FALSE(c.otherBody) << "the ground has no body";
    EXPECT_EQ(c.thisCollider.get(), box->getComponent<BoxCollider>());
    ASSERT_FALSE(c.contacts.empty());
    for (const ContactPoint& p : c.contacts) {
        EXPECT_TRUE(near(p.normal, {0, 1, 0}, 1e-3f)) << "from the other collider toward this one";
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
    }
    // √(2 · 9.81 · 1.25) is about 4.95 m/s. The tenth allowed on either side covers fixed steps,
    // each of which adds about 0.2 m/s.
    const float impact = std::sqrt(2.0f * 9.81f * 1.25f);
    EXPECT_NEAR(c.relativeVelocity.y, -impact, 0.1f * impact) << "this side's velocity minus the other's, before impact";
    EXPECT_NEAR(c.relativeVelocity.x, 0.0f, 1e-3f);
    EXPECT_GT(c.impulse.y, 0.0f) << "the ground pushed the box up";

    ASSERT_EQ(groundHeard->collisionCount("enter"), 1);
    // The ground hears the same contact mirrored: the normal and the relative velocity both change
    // sign.
    const Collision& g = groundHeard->collisions.front().collision;
    EXPECT_EQ(g.otherBody.get(), box);
    EXPECT_TRUE(near(g.contacts.front().normal, {0, -1, 0}, 1e-3f));
    EXPECT_NEAR(g.relativeVelocity.y, impact, 0.1f * impact);

    // Lifting it off ends the contact.
    box->getComponent<RigidBody>()->teleport({0, 5, 0}, glm::quat(1, 0, 0, 0));
    // The teleport happens between steps, so steps have to run before the pair is found apart and
    // the exits are sent.
    w.runSteps(2);
    EXPECT_EQ(boxHeard->collisionCount("exit"), 1);
    EXPECT_EQ(groundHeard->collisionCount("exit"), 1);
}

// Reads nothing but the end of a contact.
class ExitOnly : public Component {
    SK_COMPONENT(ExitOnly)
public:
    int exits = 0;
    void onCollisionExit(const Collision&) override { ++exits; }
};

TEST(CollisionEvents, ComponentsThatIgnoreAnEventDoNotSilenceThoseThatReadIt) {
    DemoWorld w;
    w.addGround({20, 1, 20});
    Object* box = w.addBox("Box", {0, 1.75f, 0}, {1, 1, 1}, 5.0f);
    auto* exitOnly = box->addComponent<ExitOnly>();
    w.run(2.0f);  // landed and resting: steps of contact that nothing on the box reads
    // The recorder arrives in the middle of a contact whose enter is long past, so it has to be
    // given the stays from the next step on, one for each of the five.
    auto* late = box->addComponent<EventRecorder>();
    w.runSteps(5);
    EXPECT_EQ(late->collisionCount("stay"), 5) << "a listener added after the others were passed over";
    box->getComponent<RigidBody>()->teleport({0, 5, 0}, glm::quat(1, 0, 0, 0));
    w.runSteps(2);
    EXPECT_EQ(exitOnly->exits, 1) << "its stay and enter were empty, its exit is not";
    EXPECT_EQ(late->collisionCount("exit"), 1);
}

TEST(CollisionEvents, RollingAndSlidingStayInContact) {
    // A rolling sphere's contact point moves over its surface and a sliding box's points keep
    // changing; neither may look like one contact ending and another beginning.
    for (bool sphere : {true, false}) {
        DemoWorld w;
        w.addGround({200, 1, 200});
        Object* o = w.engine().createObject("Roller");
        o->setActive(false);
        // Half the height is 0.5, so the object starts out touching the ground and no landing
        // bounce can add a second enter.
        o->transform().setLocalPosition({0, 0.5f, 0});
        RigidBody* rb = o->addComponent<RigidBody>();
        rb->mass = 5.0f;
        rb->setVelocity({4, 0, 1});
        if (sphere) o->addComponent<SphereCollider>();
        else o->addComponent<BoxCollider>()->friction = 0.1f;
        auto* heard = o->addComponent<EventRecorder>();
        o->setActive(true);
        // At about 4.1 m/s it covers at most 16.5 m, far from the ground's edge at 100, so it
        // cannot roll off and cause an exit.
        w.run(4.0f);
        EXPECT_EQ(heard->collisionCount("enter"), 1) << (sphere ? "rolling" : "sliding") << ": one contact all along";
        EXPECT_EQ(heard->collisionCount("exit"), 0);
    }
}

TEST(CollisionEvents, CompoundChildReportsToItsBodyToo) {
    DemoWorld w;
    w.addGround({20, 1, 20});
    Object* root = w.engine().createObject("Cart");
    root->setActive(false);
    root->transform().setLocalPosition({0, 2, 0});
    root->addComponent<RigidBody>()->mass = 10.0f;
    auto* rootHeard = root->addComponent<EventRecorder>();
    Object* hull = w.engine().createObject("Hull", root);
    // The hull's bottom hangs 0.75 below the root, which has no collider, so whatever the root
    // hears must come through this child.
    hull->transform().setLocalPosition({0, -0.5f, 0});
    hull->addComponent<BoxCollider>()->size = {2, 0.5f, 2};
    auto* hullHeard = hull->addComponent<EventRecorder>();
    root->setActive(true);
    w.run(2.0f);
    ASSERT_EQ(rootHeard->collisionCount("enter"), 1);
    ASSERT_EQ(hullHeard->collisionCount("enter"), 1);
    EXPECT_EQ(rootHeard->collisions.front().thisCollider, "Hull") << "the body's object learns which of its colliders hit";
    EXPECT_EQ(rootHeard->collisions.front().other, "Ground");
}

// Destroys or switches things off from inside its own callbacks.
class Vandal : public Component {
    SK_COMPONENT(Vandal)
public:
    enum class Act { DestroyOther, DeactivateOther, DeactivateSelf, MakeOtherKinematic } act = Act::DestroyOther;
    int calls = 0;
    void onCollisionEnter(const Collision& c) override { hit(c.other.get()); }
    void onTriggerEnter(Component& other) override { hit(&other.object()); }

private:
    // The call is counted before the null check, because the other object may already have been
    // removed by an earlier callback.
    void hit(Object* other) {
        ++calls;
        if (!other) return;
        switch (act) {
        case Act::DestroyOther: Object::destroy(other); break;
        case Act::DeactivateOther: other->setActive(false); break;
        case Act::DeactivateSelf: object().setActive(false); break;
        case Act::MakeOtherKinematic:
            // The object met may be a part of a compound, which has no body itself, so the search
            // goes up its parents. Scenery has none and is left alone.
            if (auto* rb = other->getComponentInParent<RigidBody>()) rb->setKinematic(true);
            break;
        }
    }
};

TEST(Removal, MidContactDoesNotCrash) {
    using Act = Vandal::Act;
    // Every act gets a fresh world. What matters is that two seconds of steps run through after
    // the removal, so no final positions are checked.
    for (Act act : {Act::DestroyOther, Act::DeactivateOther, Act::DeactivateSelf, Act::MakeOtherKinematic}) {
        DemoWorld w;
        Object* ground = w.addGround({20, 1, 20});
        ground->addComponent<Vandal>()->act = act;
        auto* groundHeard = ground->addComponent<EventRecorder>();
        Object* coin = w.addBox("Coin", {3, 0.5f, 0}, {1, 1, 1}, 0.0f, true);
        coin->addComponent<Vandal>()->act = act;
        TwoPartBody sled(w, {-3, 0.5f, 0});  // slides into the coin's trigger, its bottom touching the ground
        sled.body->useGravity = true;
        w.run(2.0f);
        // The two counts are added because whichever of coin and ground meets the sled first may
        // take it away before the other does.
        EXPECT_GE(coin->getComponent<Vandal>()->calls + ground->getComponent<Vandal>()->calls, 1);
        (void)groundHeard;
    }
    // Destroying a body that rests on the ground, and the ground under a resting body.
    for (bool destroyGround : {false, true}) {
        DemoWorld w;
        Object* ground = w.addGround({20, 1, 20});
        auto* heard = ground->addComponent<EventRecorder>();
        Object* box = w.addBox("Box", {0, 0.5f, 0}, {1, 1, 1}, 5.0f);
        w.run(3.0f);
        ASSERT_EQ(heard->collisionCount("enter"), 1);
        // Sleep is the demanding case: Bullet does not move a sleeping body, so taking the ground
        // away has to wake it or it would hang in the air.
        ASSERT_TRUE(box->getComponent<RigidBody>()->isSleeping()) << "resting long enough to sleep";
        Object::destroy(destroyGround ? ground : box);
        w.run(0.5f);
        if (!destroyGround) {
            EXPECT_EQ(heard->collisionCount("exit"), 0) << "a collider that goes gives no exit";
            EXPECT_EQ(w.physics().bodyCount(), 0u);
        } else {
            // Half a second of free fall is about 1.2 m, enough to take the centre from 0.5 to
            // well below 0.
            EXPECT_LT(box->transform().position().y, 0.0f) << "the box wakes and falls once the ground is gone";
        }
    }
}

TEST(Removal, DisabledColliderLeavesItsBody) {
    DemoWorld w;
    w.addGround({20, 1, 20});
    TwoPartBody sled(w, {0, 5, 0});
    sled.body->useGravity = true;
    w.runSteps(1);
    EXPECT_EQ(sled.parts[0]->getComponent<BoxCollider>()->attachedRigidbody(), sled.body);
    sled.parts[1]->setActive(false);
    RaycastHit hit;
    // No step is run after the switch, so the change has to reach the queries at once. After one
    // step at 5 m/s Back covers x = -1.0 to 0.0, so a ray at -0.6 would still meet it.
    ASSERT_TRUE(w.physics().raycast({-0.6f, 10, 0}, {0, -1, 0}, 20.0f, hit));
    EXPECT_EQ(hit.collider->object().name(), "Ground") << "the switched-off part is gone from the body";
    sled.parts[1]->setActive(true);
    ASSERT_TRUE(w.physics().raycast({-0.6f, 10, 0}, {0, -1, 0}, 20.0f, hit));
    EXPECT_EQ(hit.collider->object().name(), "Back");
    // Without its body the collider is static scenery.
    Object::destroy(sled.body);
    w.runSteps(1);
    EXPECT_EQ(sled.parts[0]->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    // The sled was moving at 5 m/s and falling until now, so an unchanged position half a second
    // later shows that neither the old velocity nor gravity still acts on the part.
    glm::vec3 at = sled.parts[0]->transform().position();
    w.run(0.5f);
    EXPECT_TRUE(near(sled.parts[0]->transform().position(), at, 1e-5f));
}

}  // namespace
}  // namespace sk
