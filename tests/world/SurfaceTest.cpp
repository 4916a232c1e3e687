// Surface and terrain triggers: the water spray, grass and leaves, the stunt park's volumes, and the movable ramp
// frozen while the car is on it. Trigger contacts are handed to the components directly; the car's body keeps the
// velocity a case gives it (no physics world).
#include <string>

#include "WorldFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/Controller.h"
#include "game/world/ParticleEffects.h"
#include "game/world/RampDetection.h"
#include "game/world/StuntRamp.h"

namespace sk::test {
namespace {

// Miles per hour in one metre per second: 10 mph divided by it is about 4.47 m/s.
constexpr float kMphPerMs = 2.2369363f;

// A car with the surface effects on its Body child. Tests pass a volume to fx->onTriggerEnter or
// onTriggerExit themselves, then run frames for whatever depends on speed or time.
struct SurfaceRig : WorldRig {
    Object* car = nullptr;
    Object* body = nullptr;
    RigidBody* rb = nullptr;
    ParticleEffects* fx = nullptr;

    explicit SurfaceRig(std::string scene) : WorldRig(false, std::move(scene)) {
        engine.time().fixedDeltaTime = 1e6f;  // no physics steps: only the frame's work runs
        // Has to come before build(), because creating the ParticleEffects component is what
        // clears the flag.
        ParticleEffects::leftDirection = true;  // left over from another scene: creation clears it
        // All four wheel entries name the same child, which is enough for the Controller here. The
        // effect paths begin with Body, so they are read from the car and not from the object that
        // holds the component.
        car = build(R"({
            "name": "Car", "tag": "Player",
            "components": [{"type": "RigidBody", "useGravity": false},
                           {"type": "Controller", "m_PhysicsWheels": ["Wheel", "Wheel", "Wheel", "Wheel"], "speedNum": "Speed"}],
            "children": [
                {"name": "Wheel", "components": [{"type": "PhysicsWheel"}]},
                {"name": "Speed", "components": [{"type": "Text"}]},
                {"name": "Body", "tag": "Player",
                 "components": [{"type": "BoxCollider"}, {"type": "AudioSource", "clip": "grass", "playOnAwake": false},
                                {"type": "ParticleEffects", "waterParticle": "Body/Water Spray", "grassParticle": "Body/Grass Burst",
                                 "LeafParticle": "Body/Leaves", "camParentControl": "Camera Rig"}],
                 "children": [{"template": "surface_spray", "name": "Water Spray"}, {"template": "surface_grass", "name": "Grass Burst"},
                              {"template": "surface_leaves", "name": "Leaves"}]},
                {"name": "Camera Rig"}
            ]})");
        body = car->find("Body");
        rb = car->getComponent<RigidBody>();
        fx = body->getComponent<ParticleEffects>();
        // The component got its reference to the rig by name while the rig was still a child. From
        // here on the rig is a root object, and tests must look it up through the engine and not
        // through the car.
        car->find("Camera Rig")->setParent(nullptr, true);  // as the chase camera does before the first frame
        frames(1);
    }
    // Creates an object whose tag is what the component reacts to. It is never placed, since its
    // position plays no part when the contact is handed over by a call. The engine's object keeps
    // the collider, the caller only borrows it.
    Component& volume(const std::string& tag) {
        Object* v = engine.createObject(tag + " Volume");
        v->setTag(tag);
        auto* c = v->addComponent<BoxCollider>();
        c->isTrigger = true;
        return *c;
    }
    // Sets the velocity along Z in m/s from a speed in mph: 25 mph becomes about 11.2 m/s. With no
    // physics steps it holds until the next call.
    void driveAt(float mph) { rb->setVelocity({0, 0, mph / kMphPerMs}); }
    // These accessors look the child up on each call and dereference the result unchecked, so the
    // names must match those in the scene text above.
    ParticleSystem& spray() const { return *body->find("Water Spray")->getComponent<ParticleSystem>(); }
    ParticleSystem& grass() const { return *body->find("Grass Burst")->getComponent<ParticleSystem>(); }
    ParticleSystem& leaves() const { return *body->find("Leaves")->getComponent<ParticleSystem>(); }
    AudioSource& grassSound() const { return *body->getComponent<AudioSource>(); }
};

// The constructor sets leftDirection to true before the build, so finding it false here shows that
// creation clears it.
TEST(Surfaces, PartnersAreTakenAtCreationAndTheDirectionFlagsStartClear) {
    SurfaceRig r("Stunt");
    EXPECT_EQ(r.fx->Controller.get(), r.car->getComponent<Controller>()) << "from the nearest ancestor";
    EXPECT_EQ(r.fx->GrassSound.get(), &r.grassSound());
    EXPECT_FALSE(ParticleEffects::leftDirection);
    EXPECT_FALSE(ParticleEffects::rightDirection);
    EXPECT_EQ(r.errors(), 0u) << r.problems();
}

// The steps form one continuous drive: each starts from the state the previous one left, so their
// order matters. Spray needs both conditions at once, being in the water and going faster than 10
// mph.
TEST(Surfaces, SprayOnlyWhileFastInWater) {
    SurfaceRig r("Game");
    Component& water = r.volume("Water");
    struct Step {
        const char* why;
        int action;  // 1 enter the water, -1 leave it, 0 neither
        float mph;
        bool spray;
    } steps[] = {
        {"fast on dry land", 0, 40, false},
        {"into the water at exactly 10 mph", 1, 10, false},
        {"speeding up past 10 inside", 0, 10.5f, true},
        {"still fast", 0, 30, true},
        {"slowing to 10 stops it", 0, 10, false},
        {"fast again", 0, 25, true},
        {"out of the water, still fast", -1, 25, false},
    };
    for (const Step& s : steps) {
        // The contact comes before the new speed and the frame, so the frame sees both changes
        // together.
        if (s.action > 0) r.fx->onTriggerEnter(water);
        if (s.action < 0) r.fx->onTriggerExit(water);
        r.driveAt(s.mph);
        r.frames(1);
        EXPECT_EQ(r.spray().isPlaying(), s.spray) << s.why;
        // loop has to follow the spray in both directions, on while it plays and off again when it
        // stops.
        EXPECT_EQ(r.spray().loop, s.spray) << s.why;
    }
}

TEST(Surfaces, GrassBurstsAndSoundsOnEveryEntry) {
    SurfaceRig r("Game");
    Component& grass = r.volume("Grass");
    r.fx->onTriggerEnter(grass);
    EXPECT_TRUE(r.grass().isEmitting());
    EXPECT_TRUE(r.grassSound().isPlaying());
    r.frames(10);  // 0.2 s into the burst and the sound
    const float heard = r.grassSound().time();
    // Makes sure the sound has really advanced. With a time near 0 the comparison after the second
    // entry would prove nothing.
    ASSERT_GT(heard, 0.1f);
    r.fx->onTriggerExit(grass);
    r.fx->onTriggerEnter(grass);
    // No frame runs between the entry and this check, so the restart has to happen inside the
    // trigger call.
    EXPECT_LT(r.grassSound().time(), heard) << "the sound starts again at once";
    // Another 2 s. The assertion after it confirms the burst has ended, so that the next entry is
    // seen to start a new one and not to find the old one still running.
    r.frames(100);  // the burst and the sound are over
    ASSERT_FALSE(r.grass().isEmitting());
    r.fx->onTriggerExit(grass);
    r.fx->onTriggerEnter(grass);
    EXPECT_TRUE(r.grass().isEmitting()) << "a later entry bursts again";
    EXPECT_TRUE(r.grassSound().isPlaying());
}

// The two volumes overlap in time: grass is entered first and left while the car is still in the
// tree. Each exit must act only on the effect of its own tag.
TEST(Surfaces, LeavesFallOnlyInsideATree) {
    SurfaceRig r("Game");
    Component& tree = r.volume("Tree");
    Component& grass = r.volume("Grass");
    r.fx->onTriggerEnter(grass);
    EXPECT_FALSE(r.leaves().isPlaying()) << "grass is not a tree";
    r.fx->onTriggerEnter(tree);
    // One second gives the emitter time to produce particles for the count below.
    r.frames(50);
    EXPECT_TRUE(r.leaves().isPlaying()) << "they go on falling while inside";
    EXPECT_GT(r.leaves().particleCount(), 0);
    r.fx->onTriggerExit(grass);
    EXPECT_TRUE(r.leaves().isPlaying()) << "leaving the grass is not leaving the tree";
    r.fx->onTriggerExit(tree);
    // Checked without a frame in between, so the leaves stop within the exit call itself.
    EXPECT_FALSE(r.leaves().isPlaying());
}

TEST(Surfaces, TheStuntVolumesActOnlyInTheStuntPark) {
    for (const char* scene : {"Stunt", "Game", "Drift", "TestDrive"}) {
        SCOPED_TRACE(scene);
        // A new rig for each scene also clears the static direction flags, so the Stunt pass
        // cannot leak its right direction into the scenes after it.
        SurfaceRig r(scene);
        const bool stunt = std::string(scene) == "Stunt";
        Object* rig = r.engine.findObject("Camera Rig");
        ASSERT_TRUE(rig);
        Component& left = r.volume("LeftDirection");
        Component& right = r.volume("RightDirection");
        Component& cylinder = r.volume("CylinderRamp");

        r.fx->onTriggerEnter(left);
        // stunt doubles as the expected value: true in the stunt park, false in the other three
        // scenes, where the same contact must change nothing.
        EXPECT_EQ(ParticleEffects::leftDirection, stunt);
        EXPECT_FALSE(ParticleEffects::rightDirection);
        r.fx->onTriggerExit(left);
        EXPECT_EQ(ParticleEffects::leftDirection, stunt) << "leaving keeps the direction";
        r.fx->onTriggerEnter(right);
        EXPECT_FALSE(ParticleEffects::leftDirection) << "at most one is set";
        EXPECT_EQ(ParticleEffects::rightDirection, stunt);

        r.fx->onTriggerEnter(cylinder);
        // In the other scenes the rig stays the root object that the constructor made it.
        EXPECT_EQ(rig->parent(), stunt ? r.car : nullptr) << "the camera rig rides with the car on the cylinder";
        r.fx->onTriggerExit(cylinder);
        EXPECT_EQ(rig->parent(), nullptr);
        EXPECT_EQ(r.errors(), 0u) << r.problems();
    }
}

// The deck volume is a child of the ramp, while the rigid body sits on the ramp itself.
// RampDetection therefore has to get from the touched collider to the body above it.
TEST(StuntRamps, FrozenWhileTheCarIsOnIt) {
    WorldRig r(true, "Stunt");
    Object* ramp = r.build(R"({
        "name": "Ramp", "position": [0, 1, 0],
        "components": [{"type": "RigidBody", "mass": 2000}, {"type": "BoxCollider", "size": [4, 1, 6]}, {"type": "StuntRamp"}],
        "children": [{"name": "Deck", "tag": "StuntRamp", "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4.4, 2, 6.4], "center": [0, 1, 0]}]}]
    })");
    // Placed 20 m to the side, so no real contact with the ramp interferes with those handed over
    // by hand.
    Object* car = r.build(R"({"name": "Car", "position": [20, 1, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}, {"type": "RampDetection"}]})");
    Object* coin = r.build(R"({"name": "Coin", "tag": "Coin", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]})");
    r.frames(1);
    auto* detect = car->getComponent<RampDetection>();
    auto* body = ramp->getComponent<RigidBody>();
    EXPECT_EQ(ramp->getComponent<StuntRamp>()->rb.get(), body) << "the ramp takes its own body";
    Component& deck = *ramp->find("Deck")->getComponent<BoxCollider>();
    Component& coinVolume = *coin->getComponent<BoxCollider>();

    // No frame runs from here to the end, so each change of isKinematic comes from the trigger
    // call just before it.
    detect->onTriggerEnter(coinVolume);
    EXPECT_FALSE(body->isKinematic) << "only a \"StuntRamp\" volume freezes";
    detect->onTriggerEnter(deck);
    EXPECT_EQ(detect->rb.get(), body) << "the body the volume belongs to";
    EXPECT_TRUE(body->isKinematic);
    // The exit has to check the tag as the entry does. If it did not, leaving any volume would
    // release the ramp under the car.
    detect->onTriggerExit(coinVolume);
    EXPECT_TRUE(body->isKinematic) << "driving out of a coin on the ramp leaves it frozen";
    detect->onTriggerExit(deck);
    EXPECT_FALSE(body->isKinematic) << "physics moves it again";
    EXPECT_EQ(r.errors(), 0u) << r.problems();
}

}  // namespace
}  // namespace sk::test
