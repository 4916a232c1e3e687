// The street lamp's stand-up and the merged building meshes, on small headless fixtures.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "tests/effects/EffectsFixture.h"
#include "engine/core/DataError.h"
#include "engine/core/Time.h"
#include "engine/io/SceneBuilder.h"
#include "engine/math/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/city/CityBlock.h"
#include "game/city/LampRePos.h"
#include "game/play/GameManager.h"

namespace sk::test {
namespace {

constexpr double kFrame = 1.0 / 50.0;

struct Lamp {
    Object* lamp = nullptr;
    Object* marker = nullptr;
    LampRePos* rp = nullptr;
    Lamp(Rig& rig, Object* parent = nullptr) {
        marker = rig.engine.createObject("Marker");
        marker->transform().setPositionAndRotation({4, 0.16f, 2}, angleAxis(30, {0, 1, 0}));
        lamp = rig.engine.createObject("Lamp", parent);
        rp = lamp->addComponent<LampRePos>();
        rp->Lamp.reset(marker);
        lamp->transform().setPositionAndRotation(marker->transform().position(), marker->transform().rotation());
    }
    void hitBy(Object* other) {
        Collision c;
        c.other.reset(other);
        rp->onCollisionEnter(c);
    }
    void knockOver() { lamp->transform().setPositionAndRotation({6, 0.3f, 2}, angleAxis(90, {1, 0, 0})); }
    bool standing() const {
        return glm::length(lamp->transform().position() - marker->transform().position()) < 1e-5f &&
               angleBetween(lamp->transform().rotation(), marker->transform().rotation()) < 0.01f;
    }
};

TEST(LampRePos, BackExactlyTenSecondsAfterTheFirstHit) {
    Rig rig;
    Lamp l(rig);
    Object* car = rig.engine.createObject("Car");
    car->setTag("Player");
    rig.frames(1, kFrame);
    const double hitAt = Time::time();
    l.hitBy(car);
    l.knockOver();
    EXPECT_TRUE(l.rp->collided);
    // A second hit half-way starts no second wait: the lamp still comes back at 10 s from the first.
    while (Time::time() < hitAt + 5.0) rig.frames(1, kFrame);
    l.hitBy(car);
    while (Time::time() < hitAt + 10.0 - 1.5 * kFrame) rig.frames(1, kFrame);
    EXPECT_FALSE(l.standing());
    EXPECT_TRUE(l.rp->collided);
    rig.frames(2, kFrame);
    EXPECT_TRUE(l.standing()) << "at " << Time::time() - hitAt << " s";
    EXPECT_FALSE(l.rp->collided);
}

TEST(LampRePos, CitySceneryNeverStartsIt) {
    Rig rig;
    Lamp l(rig);
    Object* street = rig.engine.createObject("Street");
    street->setTag("City");
    rig.frames(1, kFrame);
    l.hitBy(street);
    EXPECT_FALSE(l.rp->collided);
    // Anything else does, tagged or not.
    l.hitBy(rig.engine.createObject("Crate"));
    EXPECT_TRUE(l.rp->collided);
}

TEST(LampRePos, HiddenWhileWaitingStillStandsUpOnTime) {
    // The panels hide the lamp group while the car is on terrain; that stops the lamp's routines, and without
    // picking up again the lamp would lie there for good.
    Rig rig;
    Object* group = rig.engine.createObject("Street Lamps");
    Lamp l(rig, group);
    rig.frames(1, kFrame);
    const double hitAt = Time::time();
    l.hitBy(rig.engine.createObject("Car"));
    l.knockOver();
    rig.frames(100, kFrame);  // 2 s
    group->setActive(false);
    rig.frames(100, kFrame);
    group->setActive(true);
    while (Time::time() < hitAt + 10.0 - 1.5 * kFrame) rig.frames(1, kFrame);
    EXPECT_FALSE(l.standing());
    rig.frames(2, kFrame);
    EXPECT_TRUE(l.standing());
    EXPECT_FALSE(l.rp->collided);
    // And a later hit starts a fresh wait.
    l.hitBy(rig.engine.createObject("Car"));
    EXPECT_TRUE(l.rp->collided);
}

TEST(StreetLampGroup, HiddenExactlyWhileTheCarIsOnTerrain) {
    Rig rig;
    Object* lamps = rig.engine.createObject("Street Lamps");
    auto* gm = rig.engine.createObject("Game Manager")->addComponent<GameManager>();
    gm->StreeLamp.reset(lamps);
    rig.frames(1);
    EXPECT_TRUE(lamps->activeSelf());
    SkidMarks::terraintrigged = true;
    rig.frames(1);
    EXPECT_FALSE(lamps->activeSelf());
    SkidMarks::terraintrigged = false;
    rig.frames(1);
    EXPECT_TRUE(lamps->activeSelf());
}

// --- merged buildings -----------------------------------------------------------------------------------------

struct Block {
    Object* block = nullptr;
    CityBlock* cb = nullptr;
    MeshFilter* walls[2] = {};
    MeshFilter* windows = nullptr;
    explicit Block(Rig& rig) {
        block = rig.engine.createObject("Block");
        block->transform().setPosition({100, 0, 50});
        cb = block->addComponent<CityBlock>();
        cb->buildings = {{{-5, 0.16f, 0}, {8, 20, 6}, 0}, {{6, 0.16f, 3}, {4, 10.2f, 4}, 1}, {{6, 0.16f, -6}, {4, 4.5f, 4}, 1}};
        for (int p = 0; p < 2; ++p) {
            walls[p] = rig.engine.createObject("Walls", block)->addComponent<MeshFilter>();
            cb->walls.emplace_back(walls[p]);
        }
        windows = rig.engine.createObject("Windows", block)->addComponent<MeshFilter>();
        cb->windows.reset(windows);
    }
};

TEST(CityBlock, OneMeshPerPaintFacingOutward) {
    Rig rig;
    Block b(rig);
    b.cb->onCreate();
    ASSERT_TRUE(b.walls[0]->sharedMesh() && b.walls[1]->sharedMesh() && b.windows->sharedMesh());
    const Mesh& m0 = *b.walls[0]->sharedMesh();
    const Mesh& m1 = *b.walls[1]->sharedMesh();
    EXPECT_EQ(m0.indices.size(), 5u * 6u) << "four walls and a roof, no floor";
    EXPECT_EQ(m1.indices.size(), 2u * 5u * 6u) << "both buildings of paint 1 in one mesh";
    EXPECT_NEAR(m0.bounds().min().y, 0.16f, 1e-5f);
    EXPECT_NEAR(m0.bounds().max().y, 20.16f, 1e-5f);
    EXPECT_NEAR(m0.bounds().size().x, 8.0f, 1e-5f);

    // Every triangle winds counter-clockwise seen from outside and its normal points away from its building.
    auto outward = [](const Mesh& m, const std::vector<CityBuilding>& bs, int paint) {
        for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            glm::vec3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]], c = m.vertices[m.indices[t + 2]];
            glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
            glm::vec3 mid = (a + b + c) / 3.0f;
            bool near = false;
            for (const CityBuilding& bl : bs) {
                if (bl.paint != paint) continue;
                glm::vec3 centre = bl.position + glm::vec3(0, bl.size.y * 0.5f, 0);
                glm::vec3 d = mid - centre;
                if (std::abs(d.x) <= bl.size.x * 0.5f + 0.1f && std::abs(d.z) <= bl.size.z * 0.5f + 0.1f &&
                    std::abs(d.y) <= bl.size.y * 0.5f + 0.1f)
                    near = near || glm::dot(n, d) > 0.0f;
            }
            if (!near) return false;
            if (glm::dot(n, m.normals[m.indices[t]]) < 0.99f) return false;
        }
        return true;
    };
    EXPECT_TRUE(outward(m0, b.cb->buildings, 0));
    EXPECT_TRUE(outward(m1, b.cb->buildings, 1));
}

TEST(CityBlock, WindowBandsByHeight) {
    Rig rig;
    Block b(rig);
    b.cb->onCreate();
    // Bands from 4 m above the pavement, every 3.2 m, each 1.4 m tall, ending a metre under the roof: the 20 m
    // building has five (the sixth would reach into the parapet), the 10.2 m one two (at 4 and 7.2; 10.4 is
    // past its top), the 4.5 m one none. Each band is four quads of two triangles.
    const Mesh& w = *b.windows->sharedMesh();
    EXPECT_EQ(w.indices.size(), (5u + 2u) * 4u * 6u);
    EXPECT_GT(w.bounds().size().x, 8.0f) << "bands stand proud of the wall";
}

// A building lifted absurdly far up (a damaged scene file) is kept, but its bands cannot climb past a float's
// step there: it gets no more bands than the same building at street level, instead of piling them up without end.
TEST(CityBlock, AFarBuildingHasNoMoreBandsThanANearOne) {
    for (float y : {4.3e9f, -4.3e9f, 3e38f}) {
        SCOPED_TRACE(y);
        Rig rig;
        Block b(rig);
        b.cb->buildings = {{{-5, y, 0}, {8, 20, 6}, 0}};
        b.cb->onCreate();
        const Mesh& w = *b.windows->sharedMesh();
        EXPECT_GT(w.indices.size(), 0u);
        EXPECT_LE(w.indices.size(), 5u * 4u * 6u) << "the five bands of the 20 m building at most";
        EXPECT_EQ(b.walls[0]->sharedMesh()->indices.size(), 5u * 6u) << "the walls are drawn as usual";
    }
}

// What makes the bands many (a height, a floor's height) is checked when the scene loads, with the field's place.
TEST(CityBlock, SizesNoBuildingHasAreRefusedAtLoad) {
    const struct {
        const char* fields;
        const char* message;
    } rows[] = {
        {R"("buildings":[{"size":[8,4.3e9,6]}])", "/components/0/buildings/0/size/1: expected a number from 0 to 10000"},
        {R"("buildings":[{"size":[-8,20,6]}])", "/components/0/buildings/0/size/0: expected a number from 0 to 10000"},
        {R"("floorHeight":0)", "/components/0/floorHeight: expected a number from 1 to 1000"},
        {R"("windowHeight":-1)", "/components/0/windowHeight: expected a number from 0 to 1000"},
        {R"("groundFloor":1e9)", "/components/0/groundFloor: expected a number from 0 to 10000"},
    };
    Rig rig;  // the game's types
    auto scene = [](const std::string& fields) {
        return nlohmann::json::parse(R"({"objects":[{"name":"Block","components":[{"type":"CityBlock",)" + fields + "}]}]}");
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.fields);
        try {
            buildScene(scene(r.fields), "city.json", "City", 0);
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("city.json: /objects/0") + r.message), std::string::npos) << e.what();
        }
    }
    EXPECT_NO_THROW(buildScene(scene(R"("buildings":[{"position":[0,4.3e9,0]}])"), "city.json", "City", 0))
        << "a position far away is the scene's own business";
}

}  // namespace
}  // namespace sk::test
