// The scripted driver's mesh report: what it counts, where the bounds sit, and a checksum that sees every dent.
#include "EffectsFixture.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshProbe.h"

namespace sk::test {
namespace {

TEST(MeshProbe, NoMeshIsNotOk) {
    Rig rig;
    Object* o = rig.engine.createObject("Bare");
    o->addComponent<MeshFilter>();  // a filter with no mesh set counts as none
    nlohmann::json j = describeMesh(*o);
    EXPECT_EQ(j["ok"], false);
    EXPECT_TRUE(j.contains("error"));
}

TEST(MeshProbe, ChecksumIsFnv1aOverThePositionBytes) {
    Rig rig;
    Object* o = rig.engine.createObject("Thing");
    o->addComponent<MeshFilter>()->setSharedMesh(meshOf({}));
    // FNV-1a 64 of no bytes is its offset basis.
    EXPECT_EQ(describeMesh(*o)["checksum"], "cbf29ce484222325");

    Object* p = rig.engine.createObject("Other");
    p->addComponent<MeshFilter>()->setSharedMesh(meshOf({{1, 2, 3}, {-1, 0.5f, 0}}));
    nlohmann::json j = describeMesh(*p);
    // Worked out by hand over the 24 little-endian bytes of 1, 2, 3, -1, 0.5, 0.
    EXPECT_EQ(j["checksum"], "9d7899c939b6de88");
    EXPECT_EQ(j["ok"], true);
    EXPECT_EQ(j["vertexCount"], 2);
    EXPECT_EQ(j["bounds"]["center"], nlohmann::json::array({0.0, 1.25, 1.5}));
    EXPECT_EQ(j["bounds"]["extents"], nlohmann::json::array({1.0, 0.75, 1.5}));
}

TEST(MeshProbe, CoversChildrenInSceneOrderAndTheInstanceCopy) {
    Rig rig;
    Object* car = rig.engine.createObject("Car");
    Object* a = rig.engine.createObject("A", car);
    Object* b = rig.engine.createObject("B", car);
    a->transform().setLocalPosition({0, 0, 2});
    auto* fa = a->addComponent<MeshFilter>();
    fa->setSharedMesh(meshOf({{1, 0, 0}}));
    b->addComponent<MeshFilter>()->setSharedMesh(meshOf({{0, 1, 0}}));
    nlohmann::json before = describeMesh(*car);
    EXPECT_EQ(before["vertexCount"], 2);
    EXPECT_EQ(before["meshes"], 2);
    EXPECT_EQ(before["bounds"]["center"], nlohmann::json::array({0.5, 0.5, 1.0})) << "A's vertex is 2 m forward in the car's axes";

    b->setSiblingIndex(0);
    EXPECT_NE(describeMesh(*car)["checksum"], before["checksum"]) << "order counts";
    a->setSiblingIndex(0);
    EXPECT_EQ(describeMesh(*car)["checksum"], before["checksum"]);

    fa->mesh()->vertices[0].x += 1e-6f;
    EXPECT_NE(describeMesh(*car)["checksum"], before["checksum"]) << "the object's own copy is what is drawn";
    EXPECT_EQ(fa->sharedMesh()->vertices[0].x, 1.0f);
}

}  // namespace
}  // namespace sk::test
