// The game's own textures: the same pixels every run, no seam where a repeat meets the next, real detail, and a
// brightness the materials' colours were chosen for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/DataError.h"
#include "engine/render/ImageFile.h"
#include "engine/render/ProceduralTextures.h"
#include "tests/render/RenderFixture.h"

namespace sk::test {
namespace {

float lum(const Texture& t, int x, int y) {
    const std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
    return (0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]) / 255.0f;
}

struct Stats {
    double mean = 0, spread = 0;
};
Stats stats(const Texture& t) {
    Stats s;
    double sum = 0, sum2 = 0, n = static_cast<double>(t.width) * t.height;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
            double l = lum(t, x, y);
            sum += l, sum2 += l * l;
        }
    s.mean = sum / n;
    s.spread = std::sqrt(std::max(sum2 / n - s.mean * s.mean, 0.0));
    return s;
}

// The mean step in brightness between columns x and x + 1 (wrapping), over every row; the same for rows.
double columnStep(const Texture& t, int x) {
    double d = 0;
    for (int y = 0; y < t.height; ++y) d += std::abs(lum(t, x, y) - lum(t, (x + 1) % t.width, y));
    return d / t.height;
}
double rowStep(const Texture& t, int y) {
    double d = 0;
    for (int x = 0; x < t.width; ++x) d += std::abs(lum(t, x, y) - lum(t, x, (y + 1) % t.height));
    return d / t.width;
}

TEST(ProceduralTextures, SurfacesTileWithoutSeamsAndCarryDetail) {
    // Mean brightness: the materials' colours are the surface's colour over this; spread: visible, not noise soup.
    struct Case {
        const char* name;
        double meanLo, meanHi, spreadLo, spreadHi;
    } cases[] = {
        {"asphalt", 0.72, 0.88, 0.04, 0.15}, {"lane_paint", 0.80, 0.97, 0.02, 0.15}, {"kerb", 0.30, 0.70, 0.25, 0.45},
        {"dirt", 0.68, 0.88, 0.05, 0.18},    {"grass", 0.72, 0.90, 0.05, 0.18},      {"concrete", 0.76, 0.92, 0.03, 0.12},
        {"metal", 0.78, 0.94, 0.02, 0.10},   {"rock", 0.62, 0.86, 0.06, 0.20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = ProceduralTextures::make(c.name);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->width, 256);
        ASSERT_EQ(t->height, 256);
        ASSERT_EQ(t->rgba.size(), 256u * 256u * 4u);
        EXPECT_TRUE(t->repeat);
        EXPECT_TRUE(t->mipmaps);
        Stats s = stats(*t);
        EXPECT_GE(s.mean, c.meanLo);
        EXPECT_LE(s.mean, c.meanHi);
        EXPECT_GE(s.spread, c.spreadLo);
        EXPECT_LE(s.spread, c.spreadHi);
        // Across the wrap the picture changes no more than between neighbours anywhere inside it.
        double inside = 0;
        for (int x = 0; x < 255; ++x) inside = std::max(inside, columnStep(*t, x));
        EXPECT_LE(columnStep(*t, 255), inside * 1.05);
        inside = 0;
        for (int y = 0; y < 255; ++y) inside = std::max(inside, rowStep(*t, y));
        EXPECT_LE(rowStep(*t, 255), inside * 1.05);
        // The same name paints the same pixels.
        EXPECT_EQ(ProceduralTextures::make(c.name)->rgba, t->rgba);
    }
}

TEST(ProceduralTextures, KerbIsRedAndWhite) {
    auto t = ProceduralTextures::make("kerb");
    int red = 0, white = 0;
    for (std::size_t i = 0; i < t->rgba.size(); i += 4) {
        int r = t->rgba[i], g = t->rgba[i + 1], b = t->rgba[i + 2];
        if (r > 150 && g < 50 && b < 50) ++red;
        if (r > 200 && g > 200 && b > 200) ++white;
    }
    int n = 256 * 256;
    EXPECT_GT(red, n * 4 / 10);
    EXPECT_GT(white, n * 4 / 10);
}

TEST(ProceduralTextures, SkyHasCloudsAndGapsAndHillsThatWrap) {
    auto clouds = ProceduralTextures::make("clouds");
    ASSERT_NE(clouds, nullptr);
    int clear = 0, thick = 0;
    for (std::size_t i = 0; i < clouds->rgba.size(); i += 4) {
        if (clouds->rgba[i] < 10) ++clear;
        if (clouds->rgba[i] > 200) ++thick;
    }
    EXPECT_GT(clear, 256 * 256 / 5);
    EXPECT_GT(thick, 256 * 256 / 20);

    auto hills = ProceduralTextures::make("hills");
    ASSERT_NE(hills, nullptr);
    ASSERT_EQ(hills->height, 1);
    EXPECT_FALSE(hills->mipmaps);
    int lo = 255, hi = 0;
    for (int x = 0; x < hills->width; ++x) {
        int r = hills->rgba[x * 4];
        lo = std::min(lo, r), hi = std::max(hi, r);
        // Each ridge stands above the horizon everywhere.
        EXPECT_GT(r, 0);
        EXPECT_GT(hills->rgba[x * 4 + 1], 0);
    }
    EXPECT_GT(hi - lo, 60);  // a skyline of crests and saddles, not a flat band
    // Looking round past north the ridge goes on: the last and first columns are neighbours.
    EXPECT_LE(std::abs(hills->rgba[0] - hills->rgba[(hills->width - 1) * 4]), 6);
}

TEST(ProceduralTextures, OnlyTheirOwnNames) {
    EXPECT_EQ(ProceduralTextures::make("marble"), nullptr);
    EXPECT_TRUE(ProceduralTextures::isProcedural("proc:asphalt"));
    EXPECT_FALSE(ProceduralTextures::isProcedural("asphalt"));
    EXPECT_EQ(ProceduralTextures::loadAsset("asphalt"), nullptr);
    EXPECT_NE(ProceduralTextures::loadAsset("proc:asphalt"), nullptr);
    for (const std::string& n : ProceduralTextures::names()) EXPECT_NE(ProceduralTextures::make(n), nullptr) << n;
}

// A texture file loads its size now and its pixels on first use; a file that is no PNG still fails the load, and one
// damaged past its header draws blank instead of failing a frame.
TEST(TextureFiles, PixelsDecodedOnFirstUse) {
    registerRenderTypes();
    TempAssets files;
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 10);
    std::filesystem::create_directories(files.root / "textures");
    ASSERT_TRUE(ImageFile::writePng((files.root / "textures/tiny.png").string(), 3, 2, rgba));
    files.write("textures/words.png", "not an image");

    auto tiny = Assets::require<Texture>("tiny");
    EXPECT_EQ(tiny->width, 3);
    EXPECT_EQ(tiny->height, 2);
    EXPECT_TRUE(tiny->rgba.empty());
    tiny->ensurePixels();
    EXPECT_EQ(tiny->rgba, rgba);
    // Given back after an upload, the pixels are decoded from the file again.
    ASSERT_TRUE(tiny->releasePixels());
    tiny->ensurePixels();
    EXPECT_EQ(tiny->rgba, rgba);
    EXPECT_EQ(ImageFile::read((files.root / "textures/tiny.png").string(), "tiny")->rgba, rgba);

    EXPECT_THROW(Assets::get<Texture>("words"), DataError);

    // A whole header, then nothing: the size is known, the pixels are not.
    std::ifstream in(files.root / "textures/tiny.png", std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files.write("textures/cut.png", png.substr(0, 33));
    auto cut = Assets::require<Texture>("cut");
    EXPECT_EQ(cut->width, 3);
    cut->ensurePixels();
    EXPECT_TRUE(cut->rgba.empty());
    EXPECT_THROW(ImageFile::read((files.root / "textures/cut.png").string(), "cut"), DataError);
}

// After an upload the CPU copy goes when the painter can make it again: the same pixels and the same version (the
// upload stays current); pixels someone changed since, or that no painter made, stay.
TEST(TexturePixels, GivenBackOnlyWhenThePainterCanMakeThemAgain) {
    registerRenderTypes();
    auto proc = ProceduralTextures::loadAsset("proc:kerb");
    proc->ensurePixels();
    const std::vector<std::uint8_t> painted = proc->rgba;
    const std::uint64_t version = proc->version;
    ASSERT_TRUE(proc->releasePixels());
    EXPECT_TRUE(proc->rgba.empty());
    EXPECT_EQ(proc->rgba.capacity(), 0u);
    proc->ensurePixels();
    EXPECT_EQ(proc->rgba, painted);
    EXPECT_EQ(proc->version, version);

    // Changed after painting: the painter's pixels are not these any more.
    proc->rgba[0] ^= 0xff;
    ++proc->version;
    EXPECT_FALSE(proc->releasePixels());
    EXPECT_FALSE(proc->rgba.empty());

    Texture plain;  // pixels set by hand, no painter
    plain.width = plain.height = 1;
    plain.rgba = {1, 2, 3, 4};
    EXPECT_FALSE(plain.releasePixels());
    EXPECT_EQ(plain.rgba.size(), 4u);

    // Not painted yet: nothing to give back.
    auto fresh = ProceduralTextures::loadAsset("proc:dirt");
    EXPECT_FALSE(fresh->releasePixels());
    EXPECT_TRUE(fresh->unpainted());
}

}  // namespace
}  // namespace sk::test
