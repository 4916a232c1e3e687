// Rigid bodies on their own: forces, drag, kinematic motion, moves from game code, interpolation, shapes, rays.
#include <cmath>
#include <random>

#include <gtest/gtest.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RayNormal.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/demo/PhysicsDemo.h"
#include "PhysicsTestUtil.h"

namespace sk {
namespace {

using demo::DemoWorld;
using test::near;

// Gives a unit box 10 m up with gravity and angular drag switched off, so the velocities a test
// reads back come from what the test itself applied.
RigidBody* floatingBody(DemoWorld& w, float mass = 2.0f) {
    Object* o = w.addBox("Body", {0, 10, 0}, {1, 1, 1}, mass);
    RigidBody* rb = o->getComponent<RigidBody>();
    rb->useGravity = false;
    rb->angularDrag = 0.0f;
    return rb;
}

TEST(RigidBody, ForceModes) {
    const float h = 0.02f, m = 2.0f;
    struct Case {
        ForceMode mode;
        float amount, dv;
        const char* why;
    } cases[] = {
        {ForceMode::Force, 10.0f, 10.0f / m * h, "a force acts over the step, divided by the mass"},
        {ForceMode::Acceleration, 10.0f, 10.0f * h, "an acceleration ignores the mass"},
        {ForceMode::Impulse, 10.0f, 10.0f / m, "an impulse changes the velocity at once"},
        {ForceMode::VelocityChange, 10.0f, 10.0f, "a velocity change is just that"},
    };
    // With a step of 0.02 s and a mass of 2, an amount of 10 gives 0.1 for Force, 0.2 for
    // Acceleration, 5 for Impulse and 10 for VelocityChange, so two modes cannot be swapped
    // unnoticed.
    for (const Case& c : cases) {
        DemoWorld w(h);
        RigidBody* rb = floatingBody(w, m);
        // The body is stepped once before the push, so the push is measured over exactly one step
        // of a body already being simulated.
        w.runSteps(1);
        rb->addForce({c.amount, 0, 0}, c.mode);
        w.runSteps(1);
        EXPECT_NEAR(rb->velocity().x, c.dv, 1e-4f) << c.why;
        // Torques: the same modes about a unit box (I = m / 6 about each axis).
        DemoWorld w2(h);
        RigidBody* spin = floatingBody(w2, m);
        w2.runSteps(1);
        spin->addTorque({0, c.amount, 0}, c.mode);
        w2.runSteps(1);
        // A unit cube has inertia m · (1 + 1) / 12 = m / 6, here 1/3. Force then gives 10 · 3 ·
        // 0.02 = 0.6 rad/s and Impulse 30 rad/s; the two modes that ignore the mass ignore the
        // inertia too and reuse dv.
        const float inertia = m / 6.0f;
        float want = c.mode == ForceMode::Force ? c.amount / inertia * h
                     : c.mode == ForceMode::Impulse ? c.amount / inertia
                                                    : c.dv;
        // The tolerance grows with the expected value: 30 rad/s may be off by 0.03, results below
        // 1 by 0.001.
        EXPECT_NEAR(spin->angularVelocity().y, want, 1e-3f * std::max(1.0f, want)) << "torque: " << c.why;
    }
}

TEST(RigidBody, ForceAtAPointAlsoTurns) {
    DemoWorld w;
    RigidBody* rb = floatingBody(w);
    w.runSteps(1);
    // An impulse of 1 on 2 kg gives 0.5 m/s wherever it is applied. The arm of 0.5 along X adds
    // the torque (0.5, 0, 0) × (0, 0, 1) = (0, -0.5, 0), hence the negative turn about Y. No step
    // is run before reading, as an impulse acts at once.
    rb->addForceAtPosition({0, 0, 1}, rb->worldCenterOfMass() + glm::vec3(0.5f, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().z, 0.5f, 1e-5f);
    EXPECT_LT(rb->angularVelocity().y, -0.1f) << "a push forward at the right side turns the body left";
    glm::vec3 p = rb->worldCenterOfMass() + glm::vec3(0.5f, 0, 0);
    // A point of a rigid body moves at v + ω × r, with r measured from the centre of mass. With
    // ω.y near -1.5 the turn adds 0.75 along Z to the body's own 0.5.
    EXPECT_TRUE(near(rb->pointVelocity(p), rb->velocity() + glm::cross(rb->angularVelocity(), glm::vec3(0.5f, 0, 0)), 1e-5f));
}

TEST(RigidBody, DragSlowsExponentially) {
    DemoWorld w;
    RigidBody* rb = floatingBody(w);
    // Drag is written to the field here and passed to setDrag further down, so both ways of
    // setting it have to reach the simulation.
    rb->drag = 1.0f;
    rb->setVelocity({10, 0, 0});
    w.run(1.0f);
    // Each of the fifty steps divides the velocity by 1 + 1 · 0.02, which leaves about 3.715 m/s.
    // Multiplying by 0.98 a step instead would leave about 3.64 and fail.
    EXPECT_NEAR(rb->velocity().x, 10.0f / std::pow(1.02f, 50.0f), 1e-3f);
    rb->setDrag(0.0f);
    float v = rb->velocity().x;
    w.run(1.0f);
    EXPECT_NEAR(rb->velocity().x, v, 1e-5f);
}

TEST(RigidBody, KinematicStopsFollowsItsTransformAndRestartsFromRest) {
    DemoWorld w;
    w.addGround();
    Object* box = w.addBox("Box", {0, 5, 0}, {1, 1, 1}, 10.0f);
    RigidBody* rb = box->getComponent<RigidBody>();
    w.run(0.5f);
    // The box must be moving fast when it is switched, or stopping it would prove nothing; half a
    // second of free fall gives about -4.9 m/s.
    ASSERT_LT(rb->velocity().y, -4.0f);
    rb->setKinematic(true);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f)) << "made kinematic it stops";
    glm::vec3 held = rb->position();
    w.run(0.5f);
    EXPECT_TRUE(near(box->transform().position(), held, 1e-5f)) << "no gravity on a kinematic body";
    box->transform().setPosition({3, 4, 0});
    w.runSteps(2);
    EXPECT_TRUE(near(rb->position(), {3, 4, 0}, 1e-5f)) << "a kinematic body follows its Transform";
    // This goes the other way round: the body is given the target, and the Transform has to follow
    // within the step.
    rb->movePosition({3, 3, 0});
    w.runSteps(1);
    EXPECT_TRUE(near(box->transform().position(), {3, 3, 0}, 1e-5f)) << "or movePosition";
    rb->setKinematic(false);
    w.runSteps(1);
    // One step of gravity from rest gives -0.196 m/s. The last kinematic move covered 1 m in one
    // 0.02 s step, or 50 m/s, so any of that motion kept as velocity would show clearly.
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.02f, 1e-3f) << "dynamic again it starts from rest";
    EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-5f);

    // Writing the field does the same.
    rb->isKinematic = true;
    // A step is run between writing the field and reading the velocity, whereas setKinematic above
    // is expected to stop the body at once.
    w.runSteps(1);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
}

TEST(RigidBody, KinematicBodyPushesDynamicOnes) {
    DemoWorld w;
    Object* pusher = w.addBox("Pusher", {0, 0.5f, 0}, {1, 1, 1}, 10.0f);
    pusher->getComponent<RigidBody>()->isKinematic = true;
    Object* box = w.addBox("Box", {1.2f, 0.5f, 0}, {1, 1, 1}, 1.0f);
    box->getComponent<RigidBody>()->useGravity = false;
    // The pusher goes 2 cm a step, or 1 m/s, and reaches x = 0.98 with its right face at 1.48. A
    // box driven ahead of it ends near 1.98; the bound of 1.5 is loose but well above the start at
    // 1.2.
    for (int i = 0; i < 50; ++i) {
        pusher->transform().setPosition({0.02f * i, 0.5f, 0});
        w.runSteps(1);
    }
    EXPECT_GT(box->transform().position().x, 1.5f);
}

TEST(RigidBody, MovingTheTransformTeleportsAndKeepsVelocity) {
    DemoWorld w;
    RigidBody* rb = floatingBody(w);
    rb->setVelocity({1, 0, 0});
    w.runSteps(5);
    rb->transform().setPosition({50, 0, 0});
    w.runSteps(1);
    // The single step after the move adds 1 m/s · 0.02 s, hence 50.02. The jump itself must not be
    // taken for motion and turned into velocity.
    EXPECT_TRUE(near(rb->position(), {50.02f, 0, 0}, 1e-4f));
    EXPECT_TRUE(near(rb->velocity(), {1, 0, 0}, 1e-5f));
    // The body is also turned by 1 rad, yet the next step still carries it 0.02 along world X: the
    // velocity is kept in world space and does not turn with the body.
    rb->teleport({-5, 1, 0}, glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    EXPECT_TRUE(near(rb->transform().position(), {-5, 1, 0}, 1e-5f)) << "teleport moves the Transform at once";
    w.runSteps(1);
    EXPECT_TRUE(near(rb->position(), {-4.98f, 1, 0}, 1e-4f));
}

// Reads the Transform where game code would.
class PoseProbe : public Component {
    SK_COMPONENT(PoseProbe)
public:
    RigidBody* body = nullptr;
    float worst = 0.0f;
    // Keeps the largest gap found in any step, so one bad step in the middle of the run still
    // fails the check at the end.
    void onPhysicsStep() override { worst = std::max(worst, glm::length(transform().position() - body->position())); }
};

TEST(RigidBody, InterpolatesTheDrawnPoseBetweenSteps) {
    DemoWorld w;
    RigidBody* rb = floatingBody(w);
    auto* probe = rb->object().addComponent<PoseProbe>();
    probe->body = rb;
    rb->setVelocity({1, 0, 0});
    w.engine().runFrame(0.02);
    const float x0 = rb->position().x;
    // The 0.01 s left over is half a step, so the drawn pose lies halfway from x0 to x0 + 0.02 and
    // trails the simulated one.
    w.engine().runFrame(0.03);  // one step and half a step left over
    EXPECT_NEAR(rb->position().x, x0 + 0.02f, 1e-5f);
    EXPECT_NEAR(rb->transform().position().x, x0 + 0.01f, 1e-4f) << "drawn halfway between the last two steps";
    // This frame begins with the Transform still on the eased pose, 1 cm behind the body. The
    // probe records that gap unless the simulated pose is put back before the step.
    w.engine().runFrame(0.01);
    w.engine().runFrame(0.02);
    EXPECT_LT(probe->worst, 1e-5f) << "physics steps see the simulated pose, not the eased one";

    rb->interpolate = false;
    // Half a step is left over again, so the poses would differ by 1 cm if the Transform were
    // still eased.
    w.engine().runFrame(0.03);
    EXPECT_NEAR(rb->transform().position().x, rb->position().x, 1e-6f);
}

TEST(RigidBody, BodyUnderAMovingParentKeepsItsWorldMotion) {
    DemoWorld w;
    Object* parent = w.engine().createObject("Platform");
    Object* child = w.engine().createObject("Ball", parent);
    child->transform().setLocalPosition({0, 2, 0});
    RigidBody* rb = child->addComponent<RigidBody>();
    rb->useGravity = false;
    // Without easing the child's Transform shows the body's own pose, which can then be compared
    // directly.
    rb->interpolate = false;
    child->addComponent<SphereCollider>();
    rb->setVelocity({0, 0, 1});
    w.runSteps(1);
    // Eleven steps at 1 m/s make 0.22 along Z. To stay at world X = 0 under a parent now at 10,
    // the child's local position has to be rewritten from the body's pose.
    parent->transform().setPosition({10, 0, 0});
    w.runSteps(10);
    EXPECT_TRUE(near(child->transform().position(), {0, 2, 0.22f}, 1e-3f)) << "the parent's move does not drag a dynamic body";
}

TEST(Colliders, ShapeSizes) {
    struct Case {
        const char* name;
        glm::vec3 rayFrom, rayDir;
        float distance;
        const char* why;
    } cases[] = {
        {"box", {0, 5, 0}, {0, -1, 0}, 4.0f, "size (1, 2, 1): the top is 1 up"},
        {"sphere", {0, 5, 0}, {0, -1, 0}, 4.0f, "radius 0.5 at scale 2"},
        {"capsule y", {0, 5, 0}, {0, -1, 0}, 4.0f, "height 2 runs end to end, caps included"},
        {"capsule x", {5, 0, 0}, {-1, 0, 0}, 3.0f, "height 4 along X"},
        {"capsule x", {0, 5, 0}, {0, -1, 0}, 4.5f, "radius 0.5 across"},
    };
    // Each ray starts 5 from the centre, so the distance it reports is 5 minus the shape's reach
    // in that direction: 4.5 means a reach of 0.5.
    for (const Case& c : cases) {
        DemoWorld w;
        Object* o = w.engine().createObject(c.name);
        std::string n = c.name;
        if (n == "box") o->addComponent<BoxCollider>()->size = {1, 2, 1};
        if (n == "sphere") {
            o->transform().setLocalScale(glm::vec3(2.0f));
            o->addComponent<SphereCollider>();
        }
        // Nothing is set on this capsule, so the case also pins its defaults: 2 high and standing
        // along Y.
        if (n == "capsule y") o->addComponent<CapsuleCollider>();
        if (n == "capsule x") {
            auto* cap = o->addComponent<CapsuleCollider>();
            cap->height = 4.0f;
            // Direction 0 lays the capsule along X, with its ends at ±2 and its side at 0.5; the
            // two "capsule x" rays measure one each.
            cap->direction = 0;
            cap->refreshShape();
        }
        RaycastHit hit;
        ASSERT_TRUE(w.physics().raycast(c.rayFrom, c.rayDir, 100.0f, hit)) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 0.01f) << c.name << ": " << c.why;
    }
}

// Makes a cube around the origin from eight corners that its twelve triangles share.
std::shared_ptr<Mesh> cubeMesh(float half) {
    auto m = std::make_shared<Mesh>();
    // Bits 0, 1 and 2 of i choose the sign of X, Y and Z: corner 5, binary 101, is (half, -half,
    // half). The index list below depends on this numbering.
    for (int i = 0; i < 8; ++i) m->vertices.push_back({i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half});
    // Two triangles a face, in the order -Z, +Z, -Y, +Y, -X, +X, wound so that their normals point
    // outward.
    m->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

TEST(Colliders, MeshSurfacesAndHulls) {
    DemoWorld w;
    // A static triangle floor: two triangles, 20 m square at y = 0.
    auto floor = std::make_shared<Mesh>();
    floor->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Both triangles are wound to face up: for the first, (v2 - v0) × (v1 - v0) points along +Y.
    floor->indices = {0, 2, 1, 0, 3, 2};
    Object* ground = w.engine().createObject("Floor");
    ground->addComponent<MeshCollider>()->mesh = floor;
    // The mesh is assigned after the collider joined an active object, so the shape is rebuilt
    // explicitly. The crate below stays inactive until its mesh and convex flag are set and needs
    // no such call.
    ground->getComponent<MeshCollider>()->refreshShape();
    // A body carried by the hull of a cube mesh.
    Object* crate = w.engine().createObject("Crate");
    crate->setActive(false);
    crate->transform().setLocalPosition({0, 2, 0});
    crate->addComponent<RigidBody>()->mass = 5.0f;
    auto* mc = crate->addComponent<MeshCollider>();
    mc->mesh = cubeMesh(0.5f);
    // Bullet's triangle mesh shapes are meant for static scenery; a dynamic body needs a convex
    // shape such as the hull.
    mc->convex = true;
    crate->setActive(true);
    w.run(2.0f);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f) << "the hull rests on the triangle floor";
    RaycastHit hit;
    // The ray comes down at (3, 3), clear of the crate at the origin, so the floor is the first
    // thing under it.
    ASSERT_TRUE(w.physics().raycast({3, 5, 3}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.collider.get(), ground->getComponent<MeshCollider>());
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
}

TEST(Colliders, CompoundCentreOfMassAndRays) {
    DemoWorld w;
    Object* root = w.engine().createObject("Body");
    root->setActive(false);
    root->transform().setLocalPosition({0, 10, 0});
    RigidBody* rb = root->addComponent<RigidBody>();
    rb->useGravity = false;
    Object* big = w.engine().createObject("Big", root);
    big->transform().setLocalPosition({-1, 0, 0});
    big->addComponent<BoxCollider>()->size = {1, 1, 3};  // 3 m³
    Object* small = w.engine().createObject("Small", root);
    small->transform().setLocalPosition({2, 0, 0});
    small->addComponent<BoxCollider>();  // 1 m³
    root->setActive(true);
    EXPECT_TRUE(near(rb->centerOfMass(), {-0.25f, 0, 0}, 1e-4f)) << "mass shared by volume: (3·-1 + 1·2) / 4";
    rb->setCenterOfMass({0, -1, 0});
    EXPECT_TRUE(near(rb->worldCenterOfMass(), {0, 9, 0}, 1e-4f));
    // Bullet keeps a body's origin at its centre of mass, so moving the centre means shifting the
    // shapes the other way. A mismatch between the two would show here as a jump of the Transform.
    w.runSteps(3);
    EXPECT_TRUE(near(root->transform().position(), {0, 10, 0}, 1e-4f)) << "moving the centre of mass does not move the body";

    RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({2, 20, 0}, {0, -1, 0}, 50.0f, hit));
    EXPECT_EQ(hit.collider.get(), small->getComponent<BoxCollider>()) << "a ray names the child collider it met";
    EXPECT_EQ(hit.body.get(), rb);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_TRUE(near(hit.normal, {0, 1, 0}, 1e-4f));
}

// Queries test boxes, and bodies made of boxes only, directly; a body with any other child goes to Bullet whole.
TEST(Raycast, BoxesAndBodiesOfBoxesAreMetOnTheirFaces) {
    DemoWorld w;
    Object* car = w.engine().createObject("Car");
    car->setActive(false);
    car->transform().setLocalPosition({0, 2, 0});
    car->addComponent<RigidBody>()->useGravity = false;
    Object* cabin = w.engine().createObject("Cabin");
    cabin->setParent(car, false);
    cabin->transform().setLocalPosition({0, 1, 0});
    // Turned by 45 degrees, the unit cabin has its corners on the car's axes, about 0.707 out, and
    // its side faces look along the diagonals.
    cabin->transform().setLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    cabin->addComponent<BoxCollider>()->size = {1, 1, 1};
    car->addComponent<BoxCollider>()->size = {2, 1, 4};
    car->setActive(true);
    Object* mixed = w.engine().createObject("Mixed");
    mixed->setActive(false);
    mixed->transform().setLocalPosition({10, 2, 0});
    mixed->addComponent<RigidBody>()->useGravity = false;
    mixed->addComponent<BoxCollider>()->size = {1, 1, 1};
    Object* ball = w.engine().createObject("Ball");
    // The sphere makes this a body that is not boxes only, so its rays take the other path through
    // the query and are given a wider tolerance.
    ball->setParent(mixed, false);
    ball->transform().setLocalPosition({0, 1, 0});
    ball->addComponent<SphereCollider>();
    mixed->setActive(true);
    Object* wall = w.addBox("Wall", {0, 2, -5}, {6, 4, 1});

    // d is half the diagonal of the cabin's unit square and also each component of its side
    // normals. The face toward the second ray is x + z = d, so at x = 0.2 it is met at z = 0.507,
    // and a ray from z = 10 travels 9.493.
    const float d = std::sqrt(0.5f);
    const struct {
        glm::vec3 from, dir;
        const char* collider;
        float distance;
        glm::vec3 normal;
        float tolerance;  // Bullet's own cast stops within its tolerance of the surface; the direct test is on it
        const char* why;
    } cases[] = {
        {{0, 10, 0}, {0, -1, 0}, "Cabin", 6.5f, {0, 1, 0}, 1e-4f, "the cabin's top, 3.5 up"},
        {{0.2f, 3, 10}, {0, 0, -1}, "Cabin", 10.0f - (d - 0.2f), {d, 0, d}, 1e-4f, "a face of the cabin, turned 45 degrees"},
        {{0, 2, 10}, {0, 0, -1}, "Car", 8.0f, {0, 0, 1}, 1e-4f, "the body's nose, the nearer of its two boxes on the way"},
        {{0, 2, -1.9f}, {0, 0, -1}, "Car", 0.0f, {0, 0, -1}, 1e-4f, "from inside the body: met at once, on the nearest face"},
        {{0.5f, 2.1f, 1.8f}, {0, 0, -1}, "Car", 0.0f, {0, 0, 1}, 1e-4f, "from inside, looking away from the nearest face"},
        {{10, 10, 0}, {0, -1, 0}, "Ball", 6.5f, {0, 1, 0}, 1e-2f, "the sphere of a mixed body"},
        {{10, 2, 10}, {0, 0, -1}, "Mixed", 9.5f, {0, 0, 1}, 1e-2f, "the box of a mixed body"},
        {{4, 2, -1}, {-1, 0, -1}, "Wall", 3.5f * std::sqrt(2.0f), {0, 0, 1}, 1e-4f, "the wall, past the body's corner"},
    };
    for (const auto& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(w.physics().raycast(c.from, c.dir, 30.0f, hit)) << c.why;
        EXPECT_EQ(hit.collider->object().name(), c.collider) << c.why;
        EXPECT_NEAR(hit.distance, c.distance, c.tolerance) << c.why;
        EXPECT_TRUE(near(hit.normal, c.normal, 1e-3f)) << c.why;
        // The direction is normalised because the distance is in world units: the wall case goes
        // 3.5 along both X and Z, which makes 4.95 along the ray. For a start inside a box the
        // distance is 0 and the point is the start itself.
        EXPECT_TRUE(near(hit.point, c.from + glm::normalize(c.dir) * c.distance, c.tolerance * 2)) << c.why;
        // Cabin and Ball have no body of their own, so the search goes up to the object that
        // carries them; for the wall it finds none.
        RigidBody* body = hit.collider->object().getComponentInParent<RigidBody>();
        EXPECT_EQ(hit.body.get(), body) << c.why;
        EXPECT_EQ(body == nullptr, hit.collider->object().name() == wall->name()) << c.why;
        // The body-only query meets the same thing first.
        RigidBody* first = reinterpret_cast<RigidBody*>(&w);
        ASSERT_TRUE(w.physics().raycastBody(c.from, c.dir, 30.0f, first)) << c.why;
        EXPECT_EQ(first, body) << c.why;
    }
}

TEST(Raycast, HitsMissesAndTriggers) {
    DemoWorld w;
    w.addGround({100, 1, 100});
    // The trigger spans y = 2 to 4, so a ray down from 10 meets its top after 6 and the ground
    // after 10.
    Object* zone = w.addBox("Zone", {0, 3, 0}, {4, 2, 4}, 0.0f, true);
    RaycastHit hit;
    ASSERT_TRUE(w.physics().raycast({0, 10, 0}, {0, -2, 0}, 20.0f, hit)) << "dir need not be unit length";
    EXPECT_EQ(hit.collider->object().name(), "Ground") << "triggers are skipped unless asked for";
    EXPECT_NEAR(hit.distance, 10.0f, 1e-3f);
    EXPECT_TRUE(near(hit.point, {0, 0, 0}, 1e-3f));
    EXPECT_FALSE(hit.body);
    ASSERT_TRUE(w.physics().raycast({0, 10, 0}, {0, -1, 0}, 20.0f, hit, true));
    EXPECT_EQ(hit.collider.get(), zone->getComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);

    const struct {
        glm::vec3 from, dir;
        float range;
        const char* why;
    } misses[] = {
        {{0, 10, 0}, {0, 1, 0}, 100.0f, "pointing away"},
        {{0, 10, 0}, {0, -1, 0}, 9.0f, "too short"},
        {{0, 10, 0}, {0, 0, 0}, 100.0f, "no direction"},
        {{0, 10, 0}, {0, -1, 0}, -1.0f, "negative range"},
    };
    for (const auto& m : misses) {
        // The hit is left dirty on purpose: it starts with the zone's collider from the cast above
        // and a distance of 3, so both checks fail if a miss keeps an old result.
        hit.distance = 3.0f;
        EXPECT_FALSE(w.physics().raycast(m.from, m.dir, m.range, hit)) << m.why;
        EXPECT_EQ(hit.distance, 0.0f) << m.why;
        EXPECT_FALSE(hit.collider) << m.why;
        RigidBody* body = reinterpret_cast<RigidBody*>(&w);
        EXPECT_FALSE(w.physics().raycastBody(m.from, m.dir, m.range, body)) << m.why;
        EXPECT_EQ(body, nullptr) << m.why;
    }

    // The body-only query: a body under the ray is named, static scenery and triggers are met without one.
    Object* crate = w.engine().createObject("Crate");
    crate->setActive(false);
    crate->transform().setLocalPosition({20, 1, 0});
    RigidBody* crateBody = crate->addComponent<RigidBody>();
    crateBody->useGravity = false;
    crate->addComponent<BoxCollider>();
    crate->setActive(true);
    RigidBody* body = nullptr;
    ASSERT_TRUE(w.physics().raycastBody({20, 10, 0}, {0, -1, 0}, 20.0f, body));
    EXPECT_EQ(body, crateBody);
    // The result and the body answer different questions: true with a null body means the ray met
    // something that has no body, while false means it met nothing.
    ASSERT_TRUE(w.physics().raycastBody({0, 10, 0}, {0, -1, 0}, 20.0f, body)) << "the ground, past the trigger";
    EXPECT_EQ(body, nullptr);
    // A range of 7 from height 10 ends at y = 3, inside the trigger and short of the ground.
    ASSERT_TRUE(w.physics().raycastBody({0, 10, 0}, {0, -1, 0}, 7.0f, body, true)) << "the trigger, when asked for";
    EXPECT_FALSE(w.physics().raycastBody({0, 10, 0}, {0, -1, 0}, 7.0f, body)) << "and nothing short of the ground without it";
}

// The wheels test boxes directly; Bullet's convex cast is what they used before, so the two must agree on where a
// ray enters, for big and small boxes turned every way, and on which rays miss.
TEST(Raycast, DirectBoxTestAgreesWithBulletsConvexCast) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    // The world keeps pointers to the three objects before it, so they are declared first and
    // destroyed after it.
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // A fixed seed repeats the same boxes and rays on every run, so a failure reported by box and
    // ray number can be found again.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int hits = 0, misses = 0;
    for (int b = 0; b < 8; ++b) {
        // Boxes 0 and 1 are wide slabs, 400 by 1 by 400; the others have half sizes of 0.2 to 2.2,
        // 0.2 to 1.2 and 0.3 to 3.3.
        btVector3 half = b < 2 ? btVector3(200, 0.5f, 200) : btVector3(0.2f + 2 * std::abs(u(rng)), 0.2f + std::abs(u(rng)), 0.3f + 3 * std::abs(u(rng)));
        btBoxShape shape(half);
        btCollisionObject obj;
        obj.setCollisionShape(&shape);
        // Box 0 stays unturned to cover the axis-aligned case; the others turn by up to 3 rad
        // about a random axis.
        btQuaternion q(btVector3(u(rng), u(rng), u(rng)).normalized(), b == 0 ? 0.0f : 3.0f * u(rng));
        obj.setWorldTransform(btTransform(q, btVector3(u(rng), u(rng), u(rng))));
        world.addCollisionObject(&obj);
        const btVector3 full = shape.getHalfExtentsWithMargin();
        for (int r = 0; r < 200; ++r) {
            btVector3 from(6 * u(rng), 6 * u(rng), 6 * u(rng));
            btVector3 to = from + btVector3(u(rng), u(rng), u(rng)) * 8.0f;
            // The end point was already worked out from the old start, so only the heights change:
            // the ray runs from between 2 and 4 down to -3 and keeps its sideways drift.
            if (b < 2) from.setY(2.0f + 2 * std::abs(u(rng))), to.setY(-3.0f);  // wheel rays down onto a wide ground
            // In the box's own frame absolute values fold the box onto one octant, so three
            // comparisons decide whether the start lies inside.
            const btVector3 start = obj.getWorldTransform().invXform(from).absolute();
            const bool inside = start.x() < full.x() && start.y() < full.y() && start.z() < full.z();
            if (inside) {
                // Bullet's cast from inside reports a hit at the start or nothing, by chance; the direct test is
                // always a hit there (a wheel sunk into a kerb pushes out of it).
                btScalar f = 1;
                btVector3 n;
                ASSERT_TRUE(rayHitsBox(obj.getWorldTransform(), full, from, to, f, n));
                EXPECT_EQ(f, 0.0f);
                EXPECT_GT(n.dot(exactNormal(&obj, -1, from, n)), 0.9999f) << "the nearest face's normal";
                // Rays from inside have been checked in full and are counted neither as hits nor
                // as misses.
                continue;
            }
            btCollisionWorld::ClosestRayResultCallback bullet(from, to);
            // The flag selects Bullet's GJK convex cast in place of its default ray test for
            // convex shapes.
            bullet.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world.rayTest(from, to, bullet);
            btScalar f = 0;
            btVector3 n;
            bool direct = rayHitsBox(obj.getWorldTransform(), full, from, to, f, n);
            // Both tests report a fraction of the ray; times the length it becomes a distance, so
            // the tolerance means the same for short and long rays.
            const float len = (to - from).length();
            // A ray that only grazes an edge may go either way.
            if (direct != bullet.hasHit()) {
                // Only one of the two reported a hit, so the point is taken from that one and
                // brought into the box's frame.
                btVector3 p = obj.getWorldTransform().invXform(bullet.hasHit() ? bullet.m_hitPointWorld : from.lerp(to, f));
                int onBoundary = 0;
                for (int i = 0; i < 3; ++i) onBoundary += std::abs(std::abs(p[i]) - full[i]) < 1e-2f;
                // Near an edge at least two coordinates lie within 1 cm of their face planes. In
                // the middle of a face just one does, so a disagreement there goes on to fail the
                // assertion below.
                if (onBoundary >= 2) continue;
            }
            ASSERT_EQ(direct, bullet.hasHit()) << "box " << b << " ray " << r;
            if (!direct) {
                ++misses;
                continue;
            }
            ++hits;
            // Bullet's cast stops within its own tolerance of the surface (a centimetre at a grazing angle); the
            // direct test is on it.
            EXPECT_NEAR(f * len, bullet.m_closestHitFraction * len, 2e-2f) << "box " << b << " ray " << r;
            // The largest excess over the half sizes is 0 on the surface, negative inside and
            // positive outside. For half sizes of 1, the point (1, 0.3, 0.2) gives 0, -0.7 and
            // -0.8.
            const btVector3 at = obj.getWorldTransform().invXform(from.lerp(to, f)).absolute();
            EXPECT_NEAR(std::max({at.x() - full.x(), at.y() - full.y(), at.z() - full.z()}), 0.0f, 1e-4f) << "on the surface";
            btVector3 exact = exactNormal(&obj, -1, from.lerp(to, f), n);
            EXPECT_GT(n.dot(exact), 0.9999f) << "the face the ray enters";
            EXPECT_LT(n.dot(to - from), 0.0f) << "facing the ray";
        }
        // The object and its shape are locals of this pass, so the world has to let go of them
        // before they are destroyed.
        world.removeCollisionObject(&obj);
    }
    // Agreement would mean little if nearly all rays hit or nearly all missed, so a minimum of
    // both is required.
    EXPECT_GT(hits, 300);
    EXPECT_GT(misses, 100);
}

// Scenery is only looked at again when its transform, or an ancestor's, was set; then its collider follows.
TEST(Colliders, StaticSceneryFollowsMovesOfItselfAndItsParents) {
    DemoWorld w;
    Object* group = w.engine().createObject("Group");
    Object* post = w.addBox("Post", {0, 1, 0}, {1, 2, 1});
    post->setParent(group, true);
    w.runSteps(1);
    RaycastHit hit;
    // The hit is read only after the cast succeeded, and the collider must be the post's, so one
    // call tells whether the post stands at that x.
    auto hitsAt = [&](float x) { return w.physics().raycast({x, 10, 0}, {0, -1, 0}, 20.0f, hit) && hit.collider->object().name() == "Post"; };
    EXPECT_TRUE(hitsAt(0));
    group->transform().setLocalPosition({5, 0, 0});
    w.runSteps(1);
    EXPECT_FALSE(hitsAt(0));
    EXPECT_TRUE(hitsAt(5)) << "moved with its parent";
    // A local -5 under a group at 5 puts the post at world x = 0.
    post->transform().setLocalPosition({-5, 1, 0});
    w.runSteps(1);
    EXPECT_TRUE(hitsAt(0)) << "moved itself";
    // The local numbers are kept and read as a world pose, so the post jumps from x = 0 to -5
    // although its own position was not set again.
    post->setParent(nullptr, false);
    w.runSteps(1);
    EXPECT_TRUE(hitsAt(-5)) << "left its parent, keeping the local pose as its world pose";
}

}  // namespace
}  // namespace sk
