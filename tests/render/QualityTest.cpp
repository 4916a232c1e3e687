// Quality levels and render-quality assets.
#include "engine/core/DataError.h"
#include "engine/render/QualitySettings.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

// The level and the active asset sit behind static calls, so they outlive a test. That is why this
// one resets at the start, to get a known state, and again at the end, so that a later test does
// not inherit its choices.
TEST(Quality, LevelsNamesAndTheirAssets) {
    registerRenderTypes();
    QualitySettings::reset();
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "Medium", "High"}));
    EXPECT_EQ(QualitySettings::qualityLevel(), 1);
    EXPECT_EQ(QualitySettings::renderQuality()->name, "Medium");

    QualitySettings::setQualityLevel(0);
    auto low = QualitySettings::renderQuality();
    EXPECT_EQ(low->name, "Low");
    EXPECT_FALSE(low->shadows);
    EXPECT_LT(low->renderScale, 1.0f);

    // There are three names, so the valid indexes are 0 to 2: 7 lands on 2 here, and -3 further
    // down lands on 0.
    QualitySettings::setQualityLevel(7);
    EXPECT_EQ(QualitySettings::qualityLevel(), 2) << "clamped to the levels there are";
    // High over Medium: shadows further out, from finer maps, with softer edges.
    auto high = QualitySettings::renderQuality();
    auto medium = Assets::require<RenderQuality>("Medium");
    EXPECT_GT(high->shadowDistance, medium->shadowDistance);
    EXPECT_GT(high->shadowResolution, medium->shadowResolution);
    EXPECT_GT(high->shadowSamples, medium->shadowSamples);
    QualitySettings::setQualityLevel(-3);
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);

    // An asset made active on its own leaves the level alone.
    QualitySettings::setRenderQuality(Assets::require<RenderQuality>("High"));
    EXPECT_EQ(QualitySettings::qualityLevel(), 0);
    EXPECT_EQ(QualitySettings::renderQuality()->name, "High");
    // Null takes the override away, and the lookup goes back to the asset of the current level.
    // That is still 0 from the clamped -3, hence "Low" and not "High".
    QualitySettings::setRenderQuality(nullptr);
    EXPECT_EQ(QualitySettings::renderQuality()->name, "Low");
    QualitySettings::reset();
}

// The temporary folder is in place before the first lookup, so the files written here are what the
// loader finds, laid over built-in values where a level has them.
TEST(Quality, FilesOverrideAndAddLevels) {
    registerRenderTypes();
    TempAssets files;
    files.write("quality/Medium.json", R"({"shadows": false})");
    files.write("quality/Potato.json", R"({"renderScale": 0.5, "antiAliasing": 1, "shadows": false})");
    files.write("quality/Broken.json", R"({"antiAliasing": 3})");
    files.write("quality/OddTaps.json", R"({"shadowSamples": 3})");
    files.write("quality/Soft.json", R"({"shadowSamples": 9})");
    auto medium = Assets::require<RenderQuality>("Medium");
    EXPECT_FALSE(medium->shadows);
    EXPECT_TRUE(medium->edgeFilter) << "what the file leaves out keeps the built-in value";
    EXPECT_FLOAT_EQ(medium->renderScaleFloor, 0.6f);
    auto potato = Assets::require<RenderQuality>("Potato");
    EXPECT_FLOAT_EQ(potato->renderScale, 0.5f);
    EXPECT_FLOAT_EQ(potato->renderScaleFloor, 0.5f) << "the floor never lies above the scale";
    // A name with neither a file nor a built-in level gives null, while a file with a bad value
    // throws, as the next lookup shows.
    EXPECT_EQ(Assets::get<RenderQuality>("Ultra"), nullptr);
    // The failure line runs only if the load returns. A DataError skips it, and its pointer must
    // name the offending field, not just the file.
    try {
        Assets::get<RenderQuality>("Broken");
        ADD_FAILURE() << "3 samples were accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.pointer(), "/antiAliasing");
    }
    // The shader has variants for 1, 2, 4 and 9 shadow reads only.
    EXPECT_EQ(Assets::require<RenderQuality>("Soft")->shadowSamples, 9);
    // 3 lies between the accepted 2 and 4, so a plain range check would not catch it.
    try {
        Assets::get<RenderQuality>("OddTaps");
        ADD_FAILURE() << "3 shadow reads were accepted";
    } catch (const DataError& e) {
        EXPECT_EQ(e.pointer(), "/shadowSamples");
    }
}

}  // namespace
}  // namespace sk::test
