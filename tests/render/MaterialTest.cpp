// Materials: the asset file format, keywords, and one shared material seen by every renderer that uses it.
#include "engine/core/DataError.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

TEST(MaterialFile, ReadsEveryKey) {
    registerRenderTypes();
    TempAssets files;
    files.write("materials/lamp.json", R"({
        // comments are allowed
        "color": [0.5, 0.25, 0, 0.75], "emission": [1, 0.5, 0], "keywords": ["_EMISSION"],
        "shader": "transparent", "smoothness": 0.9, "metallic": 0.2})");
    auto m = Assets::require<Material>("lamp");
    EXPECT_EQ(m->color, (Color{0.5f, 0.25f, 0.0f, 0.75f}));
    EXPECT_EQ(m->emissionColor, (Color{1.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(m->isKeywordEnabled("_EMISSION"));
    EXPECT_EQ(m->shader, "transparent");
    EXPECT_FLOAT_EQ(m->smoothness, 0.9f);
    EXPECT_FLOAT_EQ(m->metallic, 0.2f);
    EXPECT_EQ(Assets::get<Material>("no_such_material"), nullptr);
}

TEST(MaterialFile, BadValuesNameTheFileAndKey) {
    registerRenderTypes();
    TempAssets files;
    struct Case { const char* text; const char* pointer; } cases[] = {
        {R"({"colour": [1, 0, 0]})", "/colour"},
        {R"({"color": [1, 0]})", "/color"},
        {R"({"color": [1, "red", 0]})", "/color/1"},
        {R"({"emission": [1, 1, 1, 1]})", "/emission"},
        {R"({"keywords": ["_EMISSION", 3]})", "/keywords/1"},
        {R"({"shader": "toon"})", "/shader"},
        {R"({"smoothness": 1.5})", "/smoothness"},
        {R"({"texture": "missing_texture"})", "/texture"},
        {R"({"texture": "proc:marble"})", "/texture"},
        {R"({"texture": "proc:asphalt", "textureScale": 0})", "/textureScale"},
        {R"({"texture": "proc:asphalt", "textureScale": -2})", "/textureScale"},
        {R"({"texture": "proc:asphalt", "textureScale": "3 m"})", "/textureScale"},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string name = "bad" + std::to_string(i++);
        files.write("materials/" + name + ".json", c.text);
        try {
            Assets::get<Material>(name);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(e.pointer(), c.pointer) << c.text;
            EXPECT_EQ(e.file(), "assets/materials/" + name + ".json");
        }
    }
}

// A material names one of the game's own textures and how many metres one repeat of it covers.
TEST(MaterialFile, TakesTheGamesOwnTexturesLaidBySize) {
    registerRenderTypes();
    TempAssets files;
    files.write("materials/road.json", R"({"color": [0.3, 0.3, 0.3, 1], "texture": "proc:asphalt", "textureScale": 3})");
    files.write("materials/plain.json", R"({"texture": "proc:grass"})");
    auto road = Assets::require<Material>("road");
    ASSERT_NE(road->texture, nullptr);
    // Its pixels wait for the first upload; once painted it is the generator's texture.
    EXPECT_TRUE(road->texture->rgba.empty());
    road->texture->ensurePixels();
    EXPECT_EQ(road->texture->width, 256);
    EXPECT_EQ(road->texture->rgba, ProceduralTextures::make("asphalt")->rgba);
    EXPECT_TRUE(road->texture->repeat);
    EXPECT_TRUE(road->texture->mipmaps);
    EXPECT_FLOAT_EQ(road->textureScale, 3.0f);
    // Without a scale the mesh's own texture coordinates lay it.
    EXPECT_FLOAT_EQ(Assets::require<Material>("plain")->textureScale, 0.0f);
    // Two materials naming one texture share it.
    files.write("materials/road2.json", R"({"texture": "proc:asphalt", "textureScale": 5})");
    EXPECT_EQ(Assets::require<Material>("road2")->texture, road->texture);
}

TEST(MaterialKeyword, SwitchingBumpsTheVersionBackendsCacheBy) {
    Material m;
    auto v0 = m.version();
    m.enableKeyword("_EMISSION");
    EXPECT_TRUE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_GT(m.version(), v0);
    auto v1 = m.version();
    m.disableKeyword("_EMISSION");
    EXPECT_FALSE(m.isKeywordEnabled("_EMISSION"));
    EXPECT_GT(m.version(), v1);
}

using SharedMaterialTest = RenderFixture;

// The brake lights of a car share one material: lighting it must reach every renderer, in the frame the GL backend
// draws, with no per-object copy in between.
TEST_F(SharedMaterialTest, EveryRendererDrawsTheOneSharedMaterial) {
    auto brake = Assets::require<Material>("brake_light");
    brake->disableKeyword("_EMISSION");
    camera({0, 1, -6});
    MeshRenderer* left = meshObject("Brake Light L", "box", {-0.7f, 1, 0});
    MeshRenderer* right = meshObject("Brake Light R", "box", {0.7f, 1, 0});
    left->material = right->material = brake;
    brake->enableKeyword("_EMISSION");

    RenderFrame frame;
    renderer->gather(frame);
    ASSERT_EQ(frame.opaque.size(), 2u);
    for (const MeshDraw& d : frame.opaque) {
        EXPECT_EQ(d.material, brake.get());
        EXPECT_TRUE(d.material->isKeywordEnabled("_EMISSION"));
    }
    brake->disableKeyword("_EMISSION");
}

}  // namespace
}  // namespace sk::test
