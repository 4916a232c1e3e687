// Meshes: edits with recomputed normals and bounds, the per-object copy, the procedural shapes and their names.
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/DataError.h"
#include "engine/io/Prefab.h"
#include "engine/render/MeshShapes.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

// Closed: with vertices welded by position, every edge is used once in each direction (so there are no holes and
// neighbouring triangles agree on their winding).
bool isClosed(const Mesh& m) {
    std::map<std::tuple<long, long, long>, int> ids;
    auto id = [&](glm::vec3 p) {
        auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
        return ids.emplace(key, static_cast<int>(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            int a = id(m.vertices[m.indices[i + k]]), b = id(m.vertices[m.indices[i + (k + 1) % 3]]);
            if (a != b) ++edges[{a, b}];
        }
    for (auto& [e, n] : edges)
        if (n != 1 || edges.count({e.second, e.first}) == 0 || edges.at({e.second, e.first}) != 1) return false;
    return !edges.empty();
}

// Positive when the triangles face outward (divergence theorem).
double signedVolume(const Mesh& m) {
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        glm::dvec3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]], c = m.vertices[m.indices[i + 2]];
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Each vertex normal leans the same way as the faces around it, and is unit length.
bool normalsAgreeWithFaces(const Mesh& m) {
    if (m.normals.size() != m.vertices.size()) return false;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        glm::vec3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (glm::length(face) < 1e-9f) continue;
        for (std::uint32_t v : {a, b, c})
            if (glm::dot(m.normals[v], face) <= 0.0f || std::abs(glm::length(m.normals[v]) - 1.0f) > 1e-3f) return false;
    }
    return true;
}

TEST(MeshEdit, NormalsAndBoundsFollowEditedVertices) {
    auto plane = MeshShapes::plane({2, 2}, 2);  // 3 x 3 vertices, the centre one is index 4
    ASSERT_EQ(plane->vertices.size(), 9u);
    auto before = plane->version();
    plane->vertices[4].y = 1.0f;
    plane->recalculateNormals();
    plane->recalculateBounds();
    EXPECT_GT(plane->version(), before) << "an edit must make the GPU copy stale";
    // Around a raised centre the surface tilts away from it.
    EXPECT_LT(plane->normals[3].x, -0.1f);  // left of the bump
    EXPECT_GT(plane->normals[5].x, 0.1f);   // right of it
    EXPECT_LT(plane->normals[1].z, -0.1f);  // behind it
    EXPECT_NEAR(plane->bounds().center.y, 0.5f, 1e-6f);
    EXPECT_NEAR(plane->bounds().extents.y, 0.5f, 1e-6f);
    EXPECT_NEAR(plane->bounds().size().x, 2.0f, 1e-6f);
}

TEST(MeshEdit, BoxScaledByOneFaceKeepsFlatNormals) {
    auto box = MeshShapes::box();
    for (std::size_t i = 0; i < box->vertices.size(); ++i)
        if (box->vertices[i].y > 0) box->vertices[i].y += 1.0f;
    box->recalculateNormals();
    box->recalculateBounds();
    EXPECT_NEAR(box->bounds().max().y, 1.5f, 1e-6f);
    EXPECT_NEAR(box->bounds().min().y, -0.5f, 1e-6f);
    EXPECT_TRUE(normalsAgreeWithFaces(*box));
}

using MeshCopyTest = RenderFixture;

TEST_F(MeshCopyTest, DentingOneObjectLeavesTheOtherAndTheSharedAsset) {
    MeshRenderer* a = meshObject("Car A", "carbody:4x1.8x0.8", {0, 0, 0});
    MeshRenderer* b = meshObject("Car B", "carbody:4x1.8x0.8", {5, 0, 0});
    auto* fa = a->getComponent<MeshFilter>();
    auto* fb = b->getComponent<MeshFilter>();
    auto asset = Assets::require<Mesh>("carbody:4x1.8x0.8");
    ASSERT_EQ(fa->sharedMesh(), asset);
    EXPECT_EQ(fb->drawnMesh(), asset.get()) << "both start on the shared asset";

    const glm::vec3 original = asset->vertices[100];
    auto mine = fa->mesh();
    ASSERT_NE(mine, asset);
    EXPECT_EQ(fa->mesh(), mine) << "the copy is made once";
    mine->vertices[100] += glm::vec3(0, -0.2f, 0);
    mine->recalculateBounds();

    EXPECT_EQ(fa->drawnMesh(), mine.get());
    EXPECT_EQ(fa->sharedMesh(), asset) << "the shared mesh is still the asset";
    EXPECT_EQ(fb->drawnMesh()->vertices[100], original);
    EXPECT_EQ(asset->vertices[100], original);

    // A copy of the dented object starts from the shared mesh, not from a name no loader knows.
    Object* clone = cloneObject(a->object(), {10, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getComponent<MeshFilter>()->drawnMesh(), asset.get());

    fa->setSharedMesh(Assets::require<Mesh>("box"));
    EXPECT_FALSE(fa->hasOwnCopy()) << "a new shared mesh drops the old copy";
}

struct ShapeCase {
    const char* name;
    std::size_t vertices;
    bool closed;
    double volume, tolerance;  // m³
    glm::vec3 size;            // of the bounds
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {
protected:
    void SetUp() override { registerRenderTypes(); Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets"); }
};

TEST_P(ShapeTest, ClosedOutwardAndTheRightSize) {
    const ShapeCase& c = GetParam();
    auto m = Assets::require<Mesh>(c.name);
    EXPECT_EQ(m->vertices.size(), c.vertices);
    EXPECT_EQ(m->uvs.size(), m->vertices.size());
    EXPECT_EQ(m->indices.size() % 3, 0u);
    EXPECT_EQ(isClosed(*m), c.closed);
    EXPECT_TRUE(normalsAgreeWithFaces(*m));
    if (c.closed) {
        EXPECT_NEAR(signedVolume(*m), c.volume, c.tolerance);
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m->bounds().size()[k], c.size[k], 1e-4f) << c.name << " axis " << k;
}

INSTANTIATE_TEST_SUITE_P(Procedural, ShapeTest,
    ::testing::Values(
        ShapeCase{"box", 24, true, 1.0, 1e-6, {1, 1, 1}},
        // A 24-gon of radius 0.5 has area 12 r² sin(15°).
        ShapeCase{"cylinder", 100, true, 12 * 0.25 * std::sin(3.14159265 / 12), 1e-4, {1, 1, 1}},
        ShapeCase{"wheel", 132, true, 16 * 0.25 * std::sin(3.14159265 / 16), 1e-4, {1, 1, 1}},
        ShapeCase{"ramp", 18, true, 0.5, 1e-6, {1, 1, 1}},
        ShapeCase{"sphere", 325, true, 3.14159265 / 6, 0.02, {1, 1, 1}},
        ShapeCase{"plane", 121, false, 0, 0, {1, 0, 1}},
        // Lathed shapes: a ring of outer radius 0.5 round a bore, and a rim whose spoke pockets take some volume.
        ShapeCase{"tyre", 420, true, 0.45, 0.12, {1, 1, 1}},
        ShapeCase{"rim", 420, true, 0.6, 0.15, {1, 1, 1}},
        // Less than its box (4.2 x 1.8 x 0.75 = 5.67) by the rounded edges and the cabin, but most of it.
        ShapeCase{"carbody:4.2x1.8x0.75", 3458, true, 4.6, 0.6, {1.8f, 0.75f, 4.2f}}),
    [](const ::testing::TestParamInfo<ShapeCase>& i) {
        std::string n = i.param.name;
        return n.substr(0, n.find(':'));
    });

TEST(MeshNames, MalformedCarBodiesAreErrorsAndUnknownNamesAreMissing) {
    registerRenderTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    for (const char* bad : {"carbody:4x2", "carbody:4x-2x1", "carbody:4xax1", "carbody:", "carbody:4x2x1x3"})
        EXPECT_THROW(MeshShapes::fromName(bad), DataError) << bad;
    EXPECT_EQ(MeshShapes::fromName("no such mesh"), nullptr);
    EXPECT_EQ(MeshShapes::fromName("../escape"), nullptr);
}

// A profiled body: the same lattice, still closed and outward, the cabin drawn in above the belt line, the
// underside lifted round the arches; its glass sits proud of it, above the belt line, with pillars left out.
TEST(MeshNames, ProfiledBodyAndItsGlass) {
    registerRenderTypes();
    TempAssets files;
    files.write("meshes/body.json", R"({"shape": "carbody", "size": [4.2, 1.6, 1.1], "profile": {
        "waist": 0.5, "cabin": [-0.7, 0.4, -0.5, 0.1], "tumblehome": 0.2, "nose": 0.1, "tail": 0.05,
        "arches": [[1.3, -0.5, 0.4], [-1.3, -0.5, 0.4]]}})");
    files.write("meshes/glass.json", R"({"shape": "carglass", "body": "body"})");
    files.write("meshes/glass_of_box.json", R"({"shape": "carglass", "body": "slab"})");
    files.write("meshes/slab.json", R"({"shape": "box"})");
    files.write("meshes/bad_cabin.json", R"({"shape": "carbody", "profile": {"cabin": [0.5, 0.1, -0.5, 0.1]}})");
    files.write("meshes/bad_arch.json", R"({"shape": "carbody", "profile": {"arches": [[1, 2]]}})");

    auto body = Assets::require<Mesh>("body");
    // Checked as it loads, built when first read.
    EXPECT_TRUE(body->vertices.empty());
    body->ensureBuilt();
    EXPECT_EQ(body->vertices.size(), 3458u);
    EXPECT_TRUE(isClosed(*body));
    EXPECT_TRUE(normalsAgreeWithFaces(*body));
    EXPECT_GT(signedVolume(*body), 3.0);
    EXPECT_NEAR(body->bounds().size().z, 4.2f, 1e-3f);
    float roofFront = -10, lowestUnderArch = 10, highestAboveWaist = -10;
    for (glm::vec3 v : body->vertices) {
        if (v.y > 0.5f) roofFront = std::max(roofFront, v.z);
        if (std::abs(v.z - 1.3f) < 0.05f) lowestUnderArch = std::min(lowestUnderArch, v.y);
        if (std::abs(v.z) > 2.0f) highestAboveWaist = std::max(highestAboveWaist, v.y);
    }
    EXPECT_LT(roofFront, 0.1f * 2.1f + 0.05f) << "the roof ends where the cabin says";
    EXPECT_GT(lowestUnderArch, -0.5f + 0.3f) << "the underside follows the arch over the wheel";
    EXPECT_LT(highestAboveWaist, 0.0f) << "the ends stay below the belt line";

    auto glass = Assets::require<Mesh>("glass");
    glass->ensureBuilt();
    ASSERT_GT(glass->indices.size(), 300u);
    EXPECT_TRUE(normalsAgreeWithFaces(*glass));
    bool sideAtPillar = false;
    for (std::size_t i = 0; i < glass->vertices.size(); ++i) {
        glm::vec3 v = glass->vertices[i];
        EXPECT_GT(v.y, 0.0f) << "glass only above the belt line";
        if (std::abs(glass->normals[i].x) > 0.9f && std::abs(v.z - 0.07f) < 0.02f) sideAtPillar = true;  // a third back from the cabin's front
    }
    EXPECT_FALSE(sideAtPillar) << "the B pillar stays paint";
    // Each glass vertex stands off the nearest body vertex (no two surfaces in one place).
    for (std::size_t i = 0; i < glass->vertices.size(); i += 7) {
        float nearest = 1e9f;
        for (glm::vec3 b : body->vertices) nearest = std::min(nearest, glm::length(b - glass->vertices[i]));
        EXPECT_GT(nearest, 0.008f);
    }

    auto pointerOf = [](const char* name) {
        try {
            Assets::get<Mesh>(name);
        } catch (const DataError& e) {
            return e.pointer();
        }
        return std::string("no error");
    };
    EXPECT_EQ(pointerOf("glass_of_box"), "/body");
    EXPECT_EQ(pointerOf("bad_cabin"), "/profile/cabin");
    EXPECT_EQ(pointerOf("bad_arch"), "/profile/arches/0");
}

TEST(MeshNames, DescriptionFiles) {
    registerRenderTypes();
    TempAssets files;
    files.write("meshes/coupe.json", R"({"shape": "carbody", "size": [4, 2, 1], "roundness": 0.5, "segments": 8})");
    files.write("meshes/slab.json", R"({"shape": "box", "size": [2, 0.5, 3]})");
    files.write("meshes/bad_key.json", R"({"shape": "box", "colour": [1, 0, 0]})");
    files.write("meshes/bad_shape.json", R"({"shape": "torus"})");
    files.write("meshes/bad_size.json", R"({"shape": "box", "size": [1, 0, 1]})");

    auto coupe = Assets::require<Mesh>("coupe");
    EXPECT_EQ(coupe->vertices.size(), 6u * 8 * 8 + 2);
    EXPECT_NEAR(coupe->bounds().size().z, 4.0f, 1e-4f);
    EXPECT_NEAR(signedVolume(*Assets::require<Mesh>("slab")), 3.0, 1e-5);

    auto pointerOf = [](const char* name) {
        try {
            Assets::get<Mesh>(name);
        } catch (const DataError& e) {
            return e.pointer();
        }
        return std::string("no error");
    };
    EXPECT_EQ(pointerOf("bad_key"), "/colour");
    EXPECT_EQ(pointerOf("bad_shape"), "/shape");
    EXPECT_EQ(pointerOf("bad_size"), "/size/1");
}

}  // namespace
}  // namespace sk::test
