#include "engine/render/ProceduralTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace sk {
namespace {

constexpr int kSize = 256;

std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A repeatable random number in [0, 1) for a lattice point.
float lattice(int x, int y, std::uint32_t seed) {
    std::uint32_t h = hash(static_cast<std::uint32_t>(x) * 0x9e3779b1U ^ hash(static_cast<std::uint32_t>(y) + seed * 0x85ebca6bU));
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// The random numbers of one lattice, worked out once per texture rather than four times per sample.
// A texture uses a few lattices, so a short list searched from the last one used beats any map.
struct Table {
    int px, py;
    std::uint32_t seed;
    std::vector<float> values;
};
thread_local std::vector<Table> tables;

const std::vector<float>& latticeTable(int px, int py, std::uint32_t seed) {
    thread_local std::size_t last = 0;
    for (std::size_t k = 0; k < tables.size(); ++k) {
        std::size_t i = (last + k) % tables.size();
        const Table& t = tables[i];
        if (t.px == px && t.py == py && t.seed == seed) {
            last = i;
            return t.values;
        }
    }
    Table t{px, py, seed, std::vector<float>(static_cast<std::size_t>(px) * py)};
    for (int j = 0; j < py; ++j)
        for (int i = 0; i < px; ++i) t.values[static_cast<std::size_t>(j) * px + i] = lattice(i, j, seed);
    tables.push_back(std::move(t));
    last = tables.size() - 1;
    return tables.back().values;
}

// Value noise over a lattice of px by py cells across the unit square, wrapping so the texture tiles.
float noise(float u, float v, int px, int py, std::uint32_t seed) {
    const std::vector<float>& table = latticeTable(px, py, seed);
    float x = u * static_cast<float>(px), y = v * static_cast<float>(py);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    auto at = [&](int i, int j) { return table[static_cast<std::size_t>(((j % py) + py) % py) * px + ((i % px) + px) % px]; };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
float noise(float u, float v, int period, std::uint32_t seed) { return noise(u, v, period, period, seed); }

// Octaves of noise from `period` cells up, each twice as fine and half as strong; about 0..1, mean 0.5.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed) {
    float sum = 0.0f, amp = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, period << o, seed + static_cast<std::uint32_t>(o) * 101U) * amp;
        total += amp;
        amp *= 0.5f;
    }
    return sum / total;
}

// One texel's own random number (grain finer than any lattice).
float grain(int x, int y, std::uint32_t seed) { return lattice(x, y, seed ^ 0xa511e9b3U); }

struct Rgb {
    float r, g, b;
};
Rgb grey(float v) { return {v, v, v}; }

std::shared_ptr<Texture> paint(int w, int h, bool mipmaps, const std::function<Rgb(int, int, float, float)>& texel) {
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->repeat = true;
    t->linearFilter = true;
    t->mipmaps = mipmaps;
    t->rgba.resize(static_cast<std::size_t>(w) * h * 4);
    tables.clear();
    auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgb c = texel(x, y, (static_cast<float>(x) + 0.5f) / static_cast<float>(w), (static_cast<float>(y) + 0.5f) / static_cast<float>(h));
            std::uint8_t* p = &t->rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = byte(c.r), p[1] = byte(c.g), p[2] = byte(c.b), p[3] = 255;
        }
    tables.clear();
    return t;
}

std::shared_ptr<Texture> surface(const std::function<Rgb(int, int, float, float)>& texel) { return paint(kSize, kSize, true, texel); }

// Asphalt: fine grain of stones in binder, a few pale chips, and broad patches where it has worn lighter or darker.
std::shared_ptr<Texture> asphalt() {
    return surface([](int x, int y, float u, float v) {
        float g = grain(x, y, 1);
        float c = 0.80f + (g - 0.5f) * 0.26f;
        c += (fbm(u, v, 8, 3, 2) - 0.5f) * 0.16f;
        // Stones a few centimetres across: coarse enough to stay in the smaller mip levels seen down the road.
        c += (noise(u, v, 32, 4) - 0.5f) * 0.22f;
        c += (noise(u, v, 64, 3) - 0.5f) * 0.14f;
        if (g > 0.985f) c += 0.22f;
        else if (g < 0.02f) c -= 0.18f;
        return grey(c);
    });
}

// Road paint: bright, with worn spots where the road beneath shows, and a little grain.
std::shared_ptr<Texture> lanePaint() {
    return surface([](int x, int y, float u, float v) {
        float wear = fbm(u, v, 8, 4, 11);
        float c = 0.96f + (grain(x, y, 12) - 0.5f) * 0.08f;
        c -= std::clamp((0.38f - wear) * 4.0f, 0.0f, 1.0f) * 0.45f;
        return grey(c);
    });
}

// Kerb: red and white bands on the diagonal, so they show across a kerb laid either way; slightly scuffed.
std::shared_ptr<Texture> kerb() {
    return surface([](int x, int y, float u, float v) {
        int d = (x + y) % (kSize / 2);
        bool red = d < kSize / 4;
        float scuff = 1.0f + (grain(x, y, 21) - 0.5f) * 0.08f + (fbm(u, v, 8, 3, 22) - 0.5f) * 0.12f;
        // A darker seam where the colours meet.
        float edge = (d == 0 || d == kSize / 4) ? 0.8f : 1.0f;
        Rgb c = red ? Rgb{0.80f, 0.09f, 0.07f} : Rgb{0.94f, 0.94f, 0.91f};
        float k = scuff * edge;
        return Rgb{c.r * k, c.g * k, c.b * k};
    });
}

// Dirt: lumpy, with pebbles and a warmer or cooler cast from patch to patch.
std::shared_ptr<Texture> dirt() {
    return surface([](int x, int y, float u, float v) {
        float lump = fbm(u, v, 4, 5, 31);
        float g = grain(x, y, 32);
        float c = 0.78f + (lump - 0.5f) * 0.34f + (g - 0.5f) * 0.14f;
        float pebble = noise(u, v, 48, 33);
        if (pebble > 0.8f) c += (pebble - 0.8f) * 1.2f;
        float cast = (fbm(u, v, 4, 2, 34) - 0.5f) * 0.12f;
        return Rgb{c * (1.0f + cast), c, c * (1.0f - cast)};
    });
}

// Grass: blades as fine grain, clumps, and drier yellower patches.
std::shared_ptr<Texture> grass() {
    return surface([](int x, int y, float u, float v) {
        float blade = grain(x, y, 41);
        float clump = fbm(u, v, 8, 3, 42);
        float c = 0.80f + (blade - 0.5f) * 0.30f + (clump - 0.5f) * 0.22f;
        float dry = std::clamp((fbm(u, v, 4, 3, 43) - 0.55f) * 3.0f, 0.0f, 1.0f) * 0.25f;
        return Rgb{c * (1.0f + dry * 1.2f), c * (1.0f + dry * 0.3f), c * (1.0f - dry)};
    });
}

// Concrete: pale slabs with joints (four to a tile), faint stains and grain.
std::shared_ptr<Texture> concrete() {
    return surface([](int x, int y, float u, float v) {
        float c = 0.86f + (grain(x, y, 51) - 0.5f) * 0.10f + (fbm(u, v, 4, 4, 52) - 0.5f) * 0.14f;
        int jx = x % (kSize / 2), jy = y % (kSize / 2);
        if (jx <= 1 || jy <= 1) c *= 0.72f;
        return grey(c);
    });
}

// Metal: brushed streaks along the rows and a soft smudge.
std::shared_ptr<Texture> metal() {
    return surface([](int x, int y, float u, float v) {
        float streak = noise(u, v, 8, 128, 61);
        float c = 0.86f + (streak - 0.5f) * 0.12f + (grain(x, y, 62) - 0.5f) * 0.04f + (fbm(u, v, 4, 3, 63) - 0.5f) * 0.10f;
        return grey(c);
    });
}

// Rock: rough light and dark masses crossed by dark cracks.
std::shared_ptr<Texture> rock() {
    return surface([](int x, int y, float u, float v) {
        float mass = fbm(u, v, 4, 5, 71);
        float crack = std::abs(fbm(u, v, 6, 3, 72) - 0.5f);
        float c = 0.74f + (mass - 0.5f) * 0.45f + (grain(x, y, 73) - 0.5f) * 0.10f;
        if (crack < 0.02f) c *= 0.6f + crack * 20.0f * 0.4f;
        return grey(c);
    });
}

// Clouds: red is the cover (0 clear sky, 1 thick cloud), green the light on it (brighter tops).
std::shared_ptr<Texture> clouds() {
    return surface([](int, int, float u, float v) {
        float n = fbm(u, v, 4, 6, 81);
        float cover = std::clamp((n - 0.48f) / 0.22f, 0.0f, 1.0f);
        cover = cover * cover * (3.0f - 2.0f * cover);
        float light = std::clamp(0.55f + (fbm(u + 0.03f, v + 0.03f, 4, 5, 81) - n) * 4.0f + cover * 0.25f, 0.0f, 1.0f);
        return Rgb{cover, light, 0.0f};
    });
}

// Far hills round the horizon: two ridges as 1D profiles wrapping at 360 degrees.
std::shared_ptr<Texture> hills() {
    constexpr int w = 512;
    return paint(w, 1, false, [](int, int, float u, float) {
        // Spread the noise's middle over the whole range, so crests and saddles differ, not a wall of even height.
        auto spread = [](float n) { return std::clamp((n - 0.28f) / 0.44f, 0.0f, 1.0f); };
        float nearRidge = 0.10f + 0.55f * spread(fbm(u, 0.5f, 12, 5, 91));
        float farRidge = 0.25f + 0.75f * spread(fbm(u, 0.5f, 7, 5, 92));
        return Rgb{nearRidge, farRidge, 0.0f};
    });
}

const char* const kPrefix = "proc:";

}  // namespace

const std::vector<std::string>& ProceduralTextures::names() {
    static const std::vector<std::string> n = {"asphalt", "lane_paint", "kerb", "dirt", "grass", "concrete", "metal", "rock", "clouds", "hills"};
    return n;
}

std::shared_ptr<Texture> ProceduralTextures::make(const std::string& name) {
    if (name == "asphalt") return asphalt();
    if (name == "lane_paint") return lanePaint();
    if (name == "kerb") return kerb();
    if (name == "dirt") return dirt();
    if (name == "grass") return grass();
    if (name == "concrete") return concrete();
    if (name == "metal") return metal();
    if (name == "rock") return rock();
    if (name == "clouds") return clouds();
    if (name == "hills") return hills();
    return nullptr;
}

bool ProceduralTextures::isProcedural(const std::string& assetName) { return assetName.rfind(kPrefix, 0) == 0; }

std::shared_ptr<Texture> ProceduralTextures::loadAsset(const std::string& assetName) {
    if (!isProcedural(assetName)) return nullptr;
    std::string name = assetName.substr(std::char_traits<char>::length(kPrefix));
    const auto& known = names();
    if (std::find(known.begin(), known.end(), name) == known.end()) return nullptr;
    // Painted on the first upload, not at load: headless runs load every material and draw none.
    auto t = std::make_shared<Texture>();
    t->painter = [name](Texture& into) {
        auto made = make(name);
        into.width = made->width;
        into.height = made->height;
        into.rgba = std::move(made->rgba);
        into.linearFilter = made->linearFilter;
        into.repeat = made->repeat;
        into.mipmaps = made->mipmaps;
        ++into.version;
    };
    return t;
}

}  // namespace sk
