// Body damage: the dent rule vertex by vertex, the impact strength, and what one collision does to the car.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "game/camera/CameraController.h"
#include "engine/input/Input.h"
#include "EffectsFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/io/Prefab.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/ParticleSystem.h"
#include "game/effects/MeshDent.h"
#include "game/effects/OneShotEffect.h"

namespace sk::test {
namespace {

const glm::quat kNoTurn(1.0f, 0.0f, 0.0f, 0.0f);

struct DentCar {
    Object* car = nullptr;
    CarEffects* fx = nullptr;
    MeshFilter* body = nullptr;
    Mesh& mesh() const { return *body->mesh(); }
};

// A car object with one body mesh as a child at its origin; its set-up runs in the next frame.
DentCar makeCar(Rig& rig, std::shared_ptr<Mesh> mesh, glm::vec3 position = glm::vec3(0.0f), glm::quat rotation = kNoTurn,
                glm::vec3 scale = glm::vec3(1.0f)) {
    DentCar c;
    c.car = rig.engine.createObject("Car");
    c.car->transform().setPositionAndRotation(position, rotation);
    c.car->transform().setLocalScale(scale);
    Object* body = rig.engine.createObject("Body", c.car);
    c.body = body->addComponent<MeshFilter>();
    c.body->setSharedMesh(std::move(mesh));
    c.fx = c.car->addComponent<CarEffects>();
    return c;
}

Collision hit(glm::vec3 point, glm::vec3 normal, glm::vec3 relativeVelocity, Object* other = nullptr) {
    Collision c;
    c.other.reset(other);
    c.contacts.push_back({point, normal, 0.0f});
    c.relativeVelocity = relativeVelocity;
    return c;
}

void expectNear(glm::vec3 actual, glm::vec3 expected, float tol, const char* why) {
    EXPECT_NEAR(actual.x, expected.x, tol) << why;
    EXPECT_NEAR(actual.y, expected.y, tol) << why;
    EXPECT_NEAR(actual.z, expected.z, tol) << why;
}

// Car at the origin, unturned, scale 1, range 0.5 (squared 0.25).
TEST(Deformation, VertexByVertex) {
    struct Case {
        const char* why;
        glm::vec3 vertex, origin;
        float force, maxMoveDelta, blend;
        glm::vec3 expected;
    } cases[] = {
        {"at the impact point: no way 'away', so toward the car's axis, by force x maxMoveDelta = 0.6 x 0.4",
         {0, 0.5f, 2}, {0, 0.5f, 2}, 0.6f, 0.4f, 0, {0, 0.5f, 2 - 0.24f}},
        {"a hair from the impact point: straight away from it, by force x maxMoveDelta (falloff 1 - 4e-8)",
         {0, 0.5f, 2.0001f}, {0, 0.5f, 2}, 0.6f, 0.4f, 0, {0, 0.5f, 2.0001f + 0.24f}},
        {"exactly demolutionRange away: d^2 = 0.25 is not below 0.25, unchanged",
         {0.5f, 0.5f, 2}, {0, 0.5f, 2}, 1.0f, 1.0f, 0, {0.5f, 0.5f, 2}},
        {"beyond the range: unchanged", {0, 0.5f, 2.6f}, {0, 0.5f, 2}, 1.0f, 1.0f, 0, {0, 0.5f, 2.6f}},
        {"d^2 = 0.125, half the squared range: falloff 0.5, 0.6 x 0.5 x 0.4 = 0.12 along (1, 0, 1)/sqrt 2",
         {0.25f, 0.5f, 2.25f}, {0, 0.5f, 2}, 0.6f, 0.4f, 0, {0.25f + 0.0848528f, 0.5f, 2.25f + 0.0848528f}},
        {"blend 0 above the impact point: straight up, 0.6 x (1 - 0.16/0.25) x 0.4 = 0.0864",
         {0.3f, 0.9f, 2}, {0.3f, 0.5f, 2}, 0.6f, 0.4f, 0, {0.3f, 0.9864f, 2}},
        {"blend 1, same vertex: 0.0864 horizontally toward the car's axis, along (-0.3, 0, -2)/2.02237",
         {0.3f, 0.9f, 2}, {0.3f, 0.5f, 2}, 0.6f, 0.4f, 1, {0.3f - 0.0128166f, 0.9f, 2 - 0.0854441f}},
        {"blend above 1 counts as 1", {0.3f, 0.9f, 2}, {0.3f, 0.5f, 2}, 0.6f, 0.4f, 7, {0.3f - 0.0128166f, 0.9f, 2 - 0.0854441f}},
        {"force above 1 counts as 1: moves maxMoveDelta", {0, 0.5f, 2.0001f}, {0, 0.5f, 2}, 3.0f, 0.4f, 0, {0, 0.5f, 2.4001f}},
        {"force 0: nothing moves", {0, 0.5f, 2.0001f}, {0, 0.5f, 2}, 0.0f, 0.4f, 0, {0, 0.5f, 2.0001f}},
        {"negative force counts as 0", {0, 0.5f, 2.0001f}, {0, 0.5f, 2}, -1.0f, 0.4f, 0, {0, 0.5f, 2.0001f}},
    };
    for (const Case& k : cases) {
        Rig rig;
        DentCar c = makeCar(rig, meshOf({k.vertex}));
        c.fx->maxMoveDelta = k.maxMoveDelta;
        c.fx->impactDirManipulator = k.blend;
        rig.frames(1);
        c.fx->OnMeshForce(k.origin, k.force);
        expectNear(c.mesh().vertices[0], k.expected, 2e-5f, k.why);
    }
}

TEST(Deformation, TurnedAndScaledCar) {
    // Car at (10, 0, -5) turned 90 degrees right, scale 2: vertex (0, 0, 1) sits at (12, 0, -5) in the world.
    Rig rig;
    DentCar c = makeCar(rig, meshOf({{0, 0, 1}, {0, 0, -1}}), {10, 0, -5}, eulerToQuat({0, 90, 0}), glm::vec3(2.0f));
    rig.frames(1);
    c.fx->OnMeshForce(glm::vec4(12.1f, 0, -5, 0.5f));
    // Pushed along world -X by 0.5 x (1 - 0.01/0.25) = 0.48, which is the car's -Z; the push is turned into the
    // car's axes but not divided by its scale (that would give 0.24).
    expectNear(c.mesh().vertices[0], {0, 0, 1 - 0.48f}, 2e-5f, "near vertex");
    expectNear(c.mesh().vertices[1], {0, 0, -1}, 0.0f, "the far side of the car is 4 m away");
}

// The pass skips most vertices with a quick test in the mesh's own axes. Against distances worked out in double
// precision from the world positions: every vertex clearly inside the range moves, none clearly outside does.
TEST(Deformation, TheQuickTestAgreesWithWorldDistances) {
    Random random(42);
    int inside = 0, outside = 0;
    for (int trial = 0; trial < 200; ++trial) {
        MeshDent dent;
        dent.carPosition = {random.range(-500.0f, 500.0f), random.range(-5.0f, 5.0f), random.range(-500.0f, 500.0f)};
        dent.carRotation = glm::normalize(glm::quat(random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)));
        dent.carScale = {random.range(0.5f, 2.0f), random.range(0.5f, 2.0f), random.range(0.5f, 2.0f)};
        dent.sqrRange = random.range(0.05f, 1.0f);
        dent.force = 1.0f;
        dent.dirBlend = random.value();
        const glm::vec3 meshPosition = dent.carPosition + glm::vec3(random.range(-1.0f, 1.0f), random.range(0.0f, 1.0f), random.range(-2.0f, 2.0f));
        const glm::quat meshRotation = dent.carRotation * eulerToQuat({random.range(-20.0f, 20.0f), random.range(-180.0f, 180.0f), 0.0f});
        std::vector<glm::vec3> vertices(64);
        for (auto& v : vertices) v = {random.range(-2.0f, 2.0f), random.range(-1.0f, 1.0f), random.range(-3.0f, 3.0f)};
        const glm::vec3 near = vertices[0];
        dent.origin = meshPosition + meshRotation * (near * dent.carScale) + random.insideUnitSphere() * 1.2f;
        const std::vector<glm::vec3> before = vertices;
        dent.apply(vertices, meshPosition, meshRotation);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const glm::dvec3 w = glm::dvec3(meshPosition) + glm::dquat(meshRotation) * (glm::dvec3(before[i]) * glm::dvec3(dent.carScale));
            const double d2 = glm::dot(w - glm::dvec3(dent.origin), w - glm::dvec3(dent.origin));
            if (d2 < dent.sqrRange * 0.999) {
                ++inside;
                EXPECT_NE(vertices[i], before[i]) << "trial " << trial << " vertex " << i;
            } else if (d2 > dent.sqrRange * 1.001) {
                ++outside;
                EXPECT_EQ(vertices[i], before[i]) << "trial " << trial << " vertex " << i;
            }
        }
    }
    EXPECT_GT(inside, 100) << "the trials reach into the range often enough to mean something";
    EXPECT_GT(outside, 1000);
}

// Collisions go through the mesh's index, which visits only the blocks within reach and pushes four vertices at a
// time. Dent after dent on the same body, it must move the same vertices to the same bits as the pass that tries
// every vertex, and give the same bounds; scales include a mirrored and a flattened axis, blends both ends and a
// turning one.
TEST(Deformation, TheIndexedPassMatchesTheFullPassBitForBit) {
    Random random(7);
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<glm::vec3> shell(700 + static_cast<std::size_t>(trial) * 37);  // not a whole number of blocks
        for (auto& v : shell) v = random.insideUnitSphere() * glm::vec3(0.9f, 0.5f, 2.1f);
        const glm::vec3 scales[] = {{1, 1, 1}, {1.5f, 0.7f, 1.2f}, {-1, 1, 1}, {1, 0, 1}};
        const float blends[] = {0.0f, 1.0f, 0.4f};
        MeshDent dent;
        dent.carPosition = {random.range(-50.0f, 50.0f), 0.0f, random.range(-50.0f, 50.0f)};
        dent.carRotation = eulerToQuat({0.0f, random.range(-180.0f, 180.0f), random.range(-10.0f, 10.0f)});
        dent.carScale = scales[trial % 4];
        dent.dirBlend = blends[trial % 3];
        dent.sqrRange = random.range(0.05f, 0.6f);
        const glm::vec3 meshPosition = dent.carPosition + dent.carRotation * glm::vec3(0.0f, 0.4f, 0.0f);
        auto mesh = meshOf(shell);
        std::vector<glm::vec3> full = shell;
        DentIndex index;
        index.prepare(mesh);
        for (int hit = 0; hit < 6; ++hit) {
            dent.force = random.range(0.1f, 1.0f);
            // At a vertex (so a vertex with no way "away" comes up) or near the surface.
            const glm::vec3 at = hit == 0 ? mesh->vertices[5] : random.insideUnitSphere() * glm::vec3(0.9f, 0.5f, 2.1f);
            dent.origin = meshPosition + dent.carRotation * (at * dent.carScale);
            Bounds byIndex, byAll;
            const std::size_t a = dent.apply(mesh->vertices, meshPosition, dent.carRotation, index, &byIndex);
            const std::size_t b = dent.apply(full, meshPosition, dent.carRotation, &byAll);
            ASSERT_EQ(a, b) << "hit " << hit;
            ASSERT_EQ(mesh->vertices, full) << "hit " << hit;
            if (a > 0) {
                mesh->setBounds(byIndex);
                index.sync(*mesh);
                EXPECT_EQ(byIndex.min(), byAll.min());
                EXPECT_EQ(byIndex.max(), byAll.max());
            }
        }
    }
}

// The index is the car's own: vertices moved by other code (with the mesh marked changed), a repair, or another
// mesh put on the filter must not leave it denting where the vertices used to be.
TEST(Deformation, TheIndexFollowsEditsMadeElsewhere) {
    std::vector<glm::vec3> line;
    for (int i = 0; i < 300; ++i) line.push_back({0.01f * static_cast<float>(i), 0.0f, 0.0f});
    Rig rig;
    DentCar c = makeCar(rig, meshOf(line));
    rig.frames(1);
    c.fx->OnMeshForce({0.0f, 0.0f, 0.0f}, 1.0f);  // builds the index round the first vertices
    ASSERT_NE(c.mesh().vertices[1], line[1]);

    c.mesh().vertices[299] = {0, 0, 5};  // far from where its block was
    c.mesh().markChanged();
    c.fx->OnMeshForce({0, 0, 5.01f}, 1.0f);
    EXPECT_NE(c.mesh().vertices[299], glm::vec3(0, 0, 5)) << "the moved vertex is found where it is now";

    c.fx->Repair();
    c.fx->OnMeshForce({2.99f, 0, 0.01f}, 1.0f);
    EXPECT_NE(c.mesh().vertices[299], line[299]) << "after a repair the vertex is back at the end of the line";

    std::vector<glm::vec3> other = line;
    for (auto& v : other) v.y = 3.0f;
    c.body->setSharedMesh(meshOf(other));  // the same number of vertices, somewhere else
    c.fx->OnMeshForce({0, 3, 0.01f}, 1.0f);
    EXPECT_NE(c.mesh().vertices[0], other[0]) << "a new mesh gets an index of its own";
}

TEST(Deformation, BoundsFollowTheDentButNormalsWaitForRepair) {
    Rig rig;
    DentCar c = makeCar(rig, meshOf({{-1, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {0, 1, 2}));
    rig.frames(1);
    const std::vector<glm::vec3> normals = c.mesh().normals;
    c.fx->OnMeshForce({0, 0.9999f, 2}, 1.0f);  // the top vertex, just above the impact point, goes up by about 1
    EXPECT_NEAR(c.mesh().bounds().max().y, 2.0f, 1e-4f);
    EXPECT_NEAR(c.mesh().bounds().min().y, 0.0f, 1e-6f);
    EXPECT_EQ(c.mesh().normals, normals) << "a dent leaves the normals as they were";

    c.fx->Repair();
    EXPECT_EQ(c.mesh().vertices, c.fx->originalMeshData()[0].permaVerts);
    EXPECT_NEAR(c.mesh().bounds().max().y, 1.0f, 1e-6f);
}

TEST(Deformation, BoundsGatheredInTheDentPassMatchAFullRecompute) {
    // A strip of 41 vertices along x (so the four-at-a-time pass and its tail both run); the dent pushes the end
    // that holds the largest x inward, so the bounds must shrink, not only grow.
    std::vector<glm::vec3> strip;
    for (int i = 0; i <= 40; ++i) strip.push_back({0.05f * static_cast<float>(i), 0.01f * static_cast<float>(i % 3), 1.0f});
    for (float blend : {0.0f, 0.5f}) {
        SCOPED_TRACE(blend);
        Rig rig;
        DentCar c = makeCar(rig, meshOf(strip));
        c.fx->impactDirManipulator = blend;
        rig.frames(1);
        c.fx->OnMeshForce({2.05f, 0.01f, 1.0f}, 1.0f);
        Mesh fresh = c.mesh();
        fresh.recalculateBounds();
        expectNear(c.mesh().bounds().min(), fresh.bounds().min(), 1e-6f, "min");
        expectNear(c.mesh().bounds().max(), fresh.bounds().max(), 1e-6f, "max");
        EXPECT_LT(c.mesh().bounds().max().x, 2.0f) << "the end vertex moved in";
    }
}

TEST(Deformation, RepairRestoresTheCapturedShapeAndNormals) {
    Rig rig;
    auto shape = meshOf({{-1, 0, 2}, {1, 0, 2}, {0, 1, 2}, {0, 0.5f, 2.1f}}, {0, 1, 2, 0, 3, 1});
    DentCar c = makeCar(rig, shape);
    rig.frames(1);
    const std::vector<glm::vec3> original = shape->vertices;
    // Garbage normals: repair must recompute them even on an undamaged car.
    c.mesh().normals.assign(c.mesh().vertices.size(), glm::vec3(7.0f));
    c.fx->Repair();
    EXPECT_EQ(c.mesh().vertices, original) << "undamaged: shape unchanged";
    EXPECT_EQ(c.mesh().normals, shape->normals) << "normals recomputed";

    for (int i = 0; i < 5; ++i) c.fx->OnMeshForce({0, 0.5f, 2.0f + 0.01f * static_cast<float>(i)}, 1.0f);
    EXPECT_NE(c.mesh().vertices, original) << "dents add up";
    Input::tapKey("R");
    rig.frames(1);
    EXPECT_EQ(c.mesh().vertices, original) << "the R key repairs";
    EXPECT_EQ(c.fx->originalMeshData()[0].permaVerts, original) << "the capture is never changed";
}

TEST(Deformation, EachCarDentsItsOwnCopy) {
    Rig rig;
    auto shared = meshOf({{0, 0.5f, 2.0001f}});
    DentCar a = makeCar(rig, shared);
    DentCar b = makeCar(rig, shared, {5, 0, 0});
    rig.frames(1);
    a.fx->OnMeshForce({0, 0.5f, 2}, 1.0f);
    EXPECT_NE(a.mesh().vertices[0], shared->vertices[0]);
    EXPECT_EQ(b.mesh().vertices[0], shared->vertices[0]) << "the other car";
    EXPECT_EQ(shared->vertices[0], glm::vec3(0, 0.5f, 2.0001f)) << "the shared asset";
}

TEST(Deformation, WhichMeshesAreDeformable) {
    Rig rig;
    DentCar c = makeCar(rig, meshOf({{0, 0, 0}}));
    Object* wheel = rig.engine.createObject("Wheel", c.car);
    auto* wheelMesh = wheel->addComponent<MeshFilter>();
    wheelMesh->setSharedMesh(meshOf({{0, 0, 0}}));
    Object* spare = rig.engine.createObject("Spare", c.car);
    spare->addComponent<MeshFilter>()->setSharedMesh(meshOf({{0, 0, 0}}));
    spare->setActive(false);
    rig.frames(1);
    ASSERT_EQ(c.fx->meshfilters().size(), 2u) << "empty MeshList: every active mesh under the car, wheels included";
    EXPECT_EQ(c.fx->meshfilters()[0].get(), c.body);
    EXPECT_EQ(c.fx->meshfilters()[1].get(), wheelMesh);
    EXPECT_EQ(c.fx->originalMeshData().size(), 2u);
    EXPECT_FLOAT_EQ(c.fx->sqrDemRange(), 0.25f);

    Rig rig2;
    DentCar d = makeCar(rig2, meshOf({{0, 0, 0}}));
    Object* w2 = rig2.engine.createObject("Wheel", d.car);
    w2->addComponent<MeshFilter>()->setSharedMesh(meshOf({{0, 0, 0}}));
    d.fx->MeshList = {Ref<MeshFilter>(d.body)};
    d.fx->demolutionRange = 0.8f;
    rig2.frames(1);
    ASSERT_EQ(d.fx->meshfilters().size(), 1u) << "a MeshList with entries is used as it is";
    EXPECT_NEAR(d.fx->sqrDemRange(), 0.64f, 1e-6f);
}

TEST(ImpactStrength, VelocityTimesFacingOverMaximum) {
    // Car at the origin; the contact normal points from the other object into the car.
    struct Case {
        const char* why;
        glm::vec3 point, normal, velocity;
        float YforceDamp, maxCollisionStrength, expected;
    } cases[] = {
        {"side impact at 25 m/s, normal straight at the origin: 25 / 50", {1, 0, 0}, {-1, 0, 0}, {25, 0, 0}, 0.1f, 50, 0.5f},
        {"a landing at 25 m/s counts a tenth: 2.5 / 50", {0, -1, 0}, {0, 1, 0}, {0, -25, 0}, 0.1f, 50, 0.05f},
        {"with YforceDamp 1 a landing counts in full", {0, -1, 0}, {0, 1, 0}, {0, -25, 0}, 1.0f, 50, 0.5f},
        {"normal at 60 degrees to the way to the origin: half", {1, 0, 0}, {-0.5f, 0.8660254f, 0}, {25, 0, 0}, 0.1f, 50, 0.25f},
        {"normal facing away from the origin: 0", {1, 0, 0}, {1, 0, 0}, {25, 0, 0}, 0.1f, 50, 0.0f},
        {"harder than the maximum: 1", {1, 0, 0}, {-1, 0, 0}, {200, 0, 0}, 0.1f, 50, 1.0f},
        {"contact at the car's origin: no direction, 0", {0, 0, 0}, {-1, 0, 0}, {25, 0, 0}, 0.1f, 50, 0.0f},
        {"maximum 0 and no speed (0 / 0): 0, not NaN", {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, 0.1f, 0, 0.0f},
    };
    for (const Case& k : cases) {
        Rig rig;
        DentCar c = makeCar(rig, meshOf({{0, 0, 0}}));
        c.fx->YforceDamp = k.YforceDamp;
        c.fx->maxCollisionStrength = k.maxCollisionStrength;
        EXPECT_NEAR(c.fx->strengthOf(hit(k.point, k.normal, k.velocity)), k.expected, 1e-6f) << k.why;
    }
}

struct CollisionTest : ::testing::Test {
    Rig rig;
    DentCar c;
    AudioSource* sound = nullptr;
    void SetUp() override {
        c = makeCar(rig, meshOf({{0, 0, 2.0001f}, {0, 0, -2}}));
        sound = c.car->addComponent<AudioSource>();
        sound->playOnAwake = false;
        c.fx->crashClip = Assets::require<AudioClip>("crash");
        c.fx->CrashSpark = Assets::require<Prefab>("sparks");
        c.fx->CrashRockSpark = Assets::require<Prefab>("rock_sparks");
        rig.frames(1);
    }
    Object* tagged(const char* tag) {
        Object* o = rig.engine.createObject(std::string(tag) + " thing");
        o->setTag(tag);
        return o;
    }
    std::size_t count(const char* name) {
        std::size_t n = 0;
        for (Object* root : rig.engine.activeScene().roots())
            if (root->name() == name) ++n;
        return n;
    }
};

TEST_F(CollisionTest, FlagFallsThreeTenthsAfterTheFirstCollisionOfABurst) {
    c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 10}));
    EXPECT_TRUE(CarEffects::collisionBool);
    rig.frames(13);  // 0.203 s
    c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 10}));
    rig.frames(6);   // 0.297 s after the first
    EXPECT_TRUE(CarEffects::collisionBool);
    rig.frames(1);   // 0.3125 s: the first collision's clearing is not put off by the second
    EXPECT_FALSE(CarEffects::collisionBool);
}

TEST_F(CollisionTest, ADentSparksAndACrashSound) {
    Object* wall = tagged("Metal");
    c.fx->onCollisionEnter(hit({0, 0, 2}, {0, 0, -1}, {0, 0, 25}, wall));
    EXPECT_NEAR(c.mesh().vertices[0].z, 2.0001f + 0.5f, 1e-5f) << "head-on at 25 m/s: strength 25 / 50, x maxMoveDelta 1";
    EXPECT_EQ(c.mesh().vertices[1], glm::vec3(0, 0, -2)) << "the far end";

    Object* spark = rig.engine.findObject("Sparks");
    ASSERT_TRUE(spark) << "metal throws the CrashSpark copy";
    EXPECT_EQ(spark->transform().position(), glm::vec3(0, 0, 2)) << "at the first contact";
    EXPECT_EQ(spark->transform().rotation(), kNoTurn);
    EXPECT_FALSE(rig.engine.findObject("Rock Sparks"));

    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(sound->clip, c.fx->crashClip) << "given the clip at set-up";
    EXPECT_GE(sound->volume, 0.8f);
    EXPECT_LE(sound->volume, 1.0f);
    EXPECT_GE(sound->pitch, 0.7f);
    EXPECT_LE(sound->pitch, 1.2f);

    // A second crash while the first still sounds leaves the sound alone.
    rig.frames(2);
    const float volume = sound->volume, pitch = sound->pitch, at = sound->time();
    ASSERT_GT(at, 0.0f);
    c.fx->onCollisionEnter(hit({0, 0, 2}, {0, 0, -1}, {0, 0, 25}, tagged("Rock")));
    EXPECT_EQ(sound->volume, volume);
    EXPECT_EQ(sound->pitch, pitch);
    EXPECT_GE(sound->time(), at) << "not restarted";
    EXPECT_TRUE(rig.engine.findObject("Rock Sparks")) << "rock throws the CrashRockSpark copy";
    EXPECT_FALSE(rig.loggedError());
}

// The specks fall to the road under the car and skip off it: the copy's ground is the car's height below the
// contact, and a contact below the car's origin puts it at the contact itself.
TEST_F(CollisionTest, SparksFindTheGroundUnderTheCar) {
    const float carY = c.car->transform().position().y;
    const struct {
        float contactY, floorDepth;
        const char* why;
    } rows[] = {
        {carY + 0.5f, 0.5f, "half a metre up the car's side: the road is half a metre below"},
        {carY - 0.2f, 0.0f, "under the car's origin: the ground is taken at the contact"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        c.fx->onCollisionEnter(hit({0, r.contactY, 2}, {0, 0, -1}, {0, 0, 25}, tagged("Metal")));
        Object* spark = nullptr;
        for (Object* root : rig.engine.activeScene().roots())
            if (root->name() == "Sparks") spark = root;  // the newest copy
        ASSERT_TRUE(spark);
        EXPECT_NEAR(spark->getComponent<ParticleSystem>()->floorDepth, r.floorDepth, 1e-5f);
        rig.frames(60);
    }
}

// The harder the crash, the harder it throws the chase camera and shakes the gamepad; a glancing touch still
// lands more than a skid's shake (1 cm a step).
TEST_F(CollisionTest, ACrashJoltsTheCameraAndRumblesByItsStrength) {
    const struct {
        float speed;  // m/s head-on
        float jolt, low;
    } rows[] = {{1, 0.08f, 0.35f}, {38, 0.27f, 0.77f}};  // 38 m/s is 85 mph; this contact takes 0.74 of it
    float last = 0.0f;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.speed);
        CameraController::crashJolt = 0.0f;
        const int before = Input::lastRumble().count;
        c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, r.speed}));
        EXPECT_GE(CameraController::crashJolt, r.jolt - 0.02f);
        EXPECT_GT(CameraController::crashJolt, last);
        last = CameraController::crashJolt;
        EXPECT_EQ(Input::lastRumble().count, before + 1);
        EXPECT_GE(Input::lastRumble().low, r.low - 0.02f);
        EXPECT_GT(Input::lastRumble().seconds, 0.1f);
    }
    CameraController::crashJolt = 0.0f;
}

TEST_F(CollisionTest, SparksRemoveThemselvesOnceTheyHavePlayed) {
    Object* wall = tagged("Metal");
    for (int i = 0; i < 10; ++i) {
        c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 1}, wall));
        rig.frames(4);
    }
    EXPECT_GT(count("Sparks"), 0u);
    const float life = OneShotEffect::playLength(*rig.engine.findObject("Sparks"));
    EXPECT_NEAR(life, 0.15f + 0.7f, 1e-6f) << "the burst, then the last specks' lifetime";
    rig.frames(static_cast<int>(life * 64.0f) + 2);
    EXPECT_EQ(count("Sparks"), 0u) << "none pile up";
}

TEST_F(CollisionTest, OtherTagsThrowNoSparks) {
    c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 25}, tagged("Untagged")));
    c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 25}));
    EXPECT_FALSE(rig.engine.findObject("Sparks"));
    EXPECT_FALSE(rig.engine.findObject("Rock Sparks"));
}

TEST_F(CollisionTest, AZeroStrengthCollisionStillFlagsSparksAndSounds) {
    const auto before = c.mesh().vertices;
    // The normal faces away from the car's origin: strength 0.
    c.fx->onCollisionEnter(hit({0, 0, 2}, {0, 0, 1}, {0, 0, 25}, tagged("Metal")));
    EXPECT_EQ(c.mesh().vertices, before);
    EXPECT_TRUE(CarEffects::collisionBool);
    EXPECT_TRUE(rig.engine.findObject("Sparks"));
    EXPECT_TRUE(sound->isPlaying());
}

TEST(CrashSound, ACarWithoutASourceGetsOneAndTheNextCrashPlaysIt) {
    Rig rig;
    DentCar c = makeCar(rig, meshOf({{0, 0, 0}}));
    c.fx->crashClip = Assets::require<AudioClip>("crash");
    rig.frames(1);
    EXPECT_FALSE(c.fx->crashSound);
    c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 25}));
    auto* added = c.car->getComponent<AudioSource>();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->clip, c.fx->crashClip);
    EXPECT_FALSE(added->isPlaying()) << "the first crash stays silent";
    c.fx->onCollisionEnter(hit({0, 0.5f, 2}, {0, 0, -1}, {0, 0, 25}));
    EXPECT_EQ(c.car->getComponents<AudioSource>().size(), 1u) << "no second source";
    EXPECT_TRUE(added->isPlaying());
}

// Through the physics world: a car body driven into a wall tagged "Metal".
TEST(CrashIntoAWall, DentsTheNoseAndSparks) {
    Rig rig(true);
    rig.build(R"({"name": "Wall", "tag": "Metal", "position": [0, 0.5, 6], "components": [{"type": "BoxCollider", "size": [10, 3, 1]}]})");
    // A nose of vertices across the car's front face (z = 2), and one at the back.
    std::vector<glm::vec3> nose;
    for (int i = -10; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j) nose.push_back({0.1f * static_cast<float>(i), 0.1f * static_cast<float>(j), 2.0f});
    nose.push_back({0, 0.5f, -2});
    auto shape = meshOf(nose);
    DentCar c = makeCar(rig, shape);
    c.fx->CrashSpark = Assets::require<Prefab>("sparks");
    auto* body = c.car->addComponent<RigidBody>();
    body->mass = 1000;
    body->useGravity = false;
    auto* box = c.car->addComponent<BoxCollider>();
    box->size = {2, 1, 4};
    box->center = {0, 0.5f, 0};
    body->setVelocity({0, 0, 20});
    rig.frames(16);  // 0.25 s: 5 m to cover 3.5 m
    ASSERT_TRUE(rig.engine.findObject("Sparks")) << "the wall is metal";
    EXPECT_TRUE(CarEffects::collisionBool);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < nose.size(); ++i) moved += c.mesh().vertices[i] != shape->vertices[i];
    EXPECT_GT(moved, 0u) << "the nose is dented";
    EXPECT_EQ(c.mesh().vertices.back(), shape->vertices.back()) << "the back is 4 m from the wall";
    rig.frames(40);
    EXPECT_FALSE(CarEffects::collisionBool) << "cleared once the crash is over";
}

}  // namespace
}  // namespace sk::test
