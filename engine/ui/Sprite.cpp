/*
 * Builds sprites, each a region of a texture with optional nine-slice insets, from JSON
 * descriptions or whole textures. load() checks the keys, then either has drawShape() make a
 * texture from a described shape or fetches a named one and cuts a region from it. Both ways
 * finish in readSlice(), which needs the region to be set already. Bad data throws DataError with
 * the file and the path of the offending key.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"
#include "engine/render/Texture.h"

namespace sk {

glm::vec2 Sprite::uvMin() const {
    // Without a usable texture the coordinates span 0 to 1, and the division by its size is
    // avoided.
    if (!texture || texture->width <= 0 || texture->height <= 0) return {0.0f, 0.0f};
    // Texels to fractions: x 64 in a texture 256 wide gives 0.25.
    return {region.x / texture->width, region.y / texture->height};
}

glm::vec2 Sprite::uvMax() const {
    if (!texture || texture->width <= 0 || texture->height <= 0) return {1.0f, 1.0f};
    return {(region.x + region.width) / texture->width, (region.y + region.height) / texture->height};
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture) {
    auto s = std::make_shared<Sprite>();
    // The texture must not be null, and its size has to be read before the pointer is moved away
    // below.
    s->region = {0.0f, 0.0f, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    s->texture = std::move(texture);
    return s;
}

namespace {

// Coverage of a rounded rectangle (or its border ring) at a pixel centre, anti-aliased over one pixel.
float shapeCoverage(glm::vec2 p, glm::vec2 size, float radius, float border) {
    glm::vec2 half = size * 0.5f;
    // By symmetry one corner is enough: q is the offset from the centre of that corner's arc,
    // negative on an axis that has not reached it.
    glm::vec2 q = glm::abs(p - half) - (half - glm::vec2(radius));
    // Signed distance to the outline in pixels, negative inside. In a 64 x 64 shape of radius 8,
    // the pixel centre (0.5, 32.5) gives q = (7.5, -23.5) and a distance of -0.5.
    float outside = glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    // Half covered on the outline itself, full from half a pixel inside, none from half a pixel
    // outside.
    float cover = std::clamp(0.5f - outside, 0.0f, 1.0f);
    // Fades out again on the inner side of the ring: with a border of 2, a distance of -0.5 stays
    // at 1 and -3 drops to 0.
    if (border > 0.0f) cover = std::min(cover, std::clamp(0.5f + outside + border, 0.0f, 1.0f));
    return cover;
}

// The caller has made sure that "shape" is present. Parameters are checked here, so bad data fails
// at load and not when the pixels are painted.
std::shared_ptr<Texture> drawShape(const nlohmann::json& j, const std::string& file) {
    auto num = [&](const char* key, float fallback) {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) throw DataError(file, std::string("/") + key, "a number");
        return j[key].get<float>();
    };
    // A shape that is not a string becomes empty text and fails the check below.
    std::string shape = j["shape"].is_string() ? j["shape"].get<std::string>() : "";
    if (shape != "roundedRect" && shape != "circle" && shape != "rect")
        throw DataError(file, "/shape", "one of rect, roundedRect, circle");
    glm::vec2 size{64.0f, 64.0f};
    if (j.contains("size")) {
        const auto& s = j["size"];
        if (!s.is_array() || s.size() != 2 || !s[0].is_number() || !s[1].is_number() || s[0].get<float>() < 1 ||
            s[1].get<float>() < 1 || s[0].get<float>() > 4096 || s[1].get<float>() > 4096)
            throw DataError(file, "/size", "[width, height] in pixels, 1 to 4096");
        size = {s[0].get<float>(), s[1].get<float>()};
    }
    // A circle takes half the shorter side, so 128 x 64 gives radius 32 and a pill shape. The
    // "radius" key is read for roundedRect only.
    float radius = shape == "circle" ? std::min(size.x, size.y) * 0.5f : shape == "rect" ? 0.0f : num("radius", 8.0f);
    radius = std::clamp(radius, 0.0f, std::min(size.x, size.y) * 0.5f);
    float border = num("border", 0.0f);
    // Opaque white by default; a colour of three numbers leaves alpha at 1.
    float c[4] = {1, 1, 1, 1};
    if (j.contains("color")) {
        const auto& col = j["color"];
        if (!col.is_array() || col.size() < 3 || col.size() > 4) throw DataError(file, "/color", "a colour [r, g, b, a]");
        for (std::size_t i = 0; i < col.size(); ++i) {
            if (!col[i].is_number()) throw DataError(file, "/color/" + std::to_string(i), "a number");
            c[i] = std::clamp(col[i].get<float>(), 0.0f, 1.0f);
        }
    }
    auto tex = std::make_shared<Texture>();
    // Fractions are cut off: a size of 64.5 makes 64 pixels.
    tex->width = static_cast<int>(size.x);
    tex->height = static_cast<int>(size.y);
    // Checked now, painted at the first upload: a headless run never needs the pixels.
    tex->painter = [radius, border, r = c[0], g = c[1], b = c[2], a = c[3]](Texture& t) {
        const float c[4] = {r, g, b, a};
        t.rgba.resize(static_cast<std::size_t>(t.width) * t.height * 4);
        glm::vec2 px(static_cast<float>(t.width), static_cast<float>(t.height));
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                // The half steps sample at the pixel's centre, as the coverage expects.
                float cover = shapeCoverage({x + 0.5f, y + 0.5f}, px, radius, border);
                // Four bytes per pixel, row after row: x 2, y 1 in a texture 64 wide starts at
                // byte 264.
                std::uint8_t* out = &t.rgba[(static_cast<std::size_t>(y) * t.width + x) * 4];
                // Colour is written in full even where nothing is covered, and only alpha carries
                // the shape. Filtering at the edge then does not blend in a dark fringe.
                for (int k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
                out[3] = static_cast<std::uint8_t>(std::lround(cover * c[3] * 255.0f));
            }
    };
    return tex;
}

// The nine-slice insets and their scale, checked against the region they cut.
void readSlice(const nlohmann::json& j, const std::string& file, Sprite& sprite) {
    // Read before the slice check, so it takes effect on sprites without a slice too.
    if (j.contains("pixelsPerUnit")) {
        const auto& p = j["pixelsPerUnit"];
        if (!p.is_number() || !(p.get<float>() >= 0.01f && p.get<float>() <= 100.0f))
            throw DataError(file, "/pixelsPerUnit", "texels per canvas unit, 0.01 to 100");
        sprite.pixelsPerUnit = p.get<float>();
    }
    if (!j.contains("slice")) return;
    const auto& s = j["slice"];
    float v[4];
    if (s.is_number()) {
        // One number sets all four edges.
        v[0] = v[1] = v[2] = v[3] = s.get<float>();
    } else if (s.is_array() && s.size() == 4) {
        for (int i = 0; i < 4; ++i) {
            if (!s[i].is_number()) throw DataError(file, "/slice/" + std::to_string(i), "a number of texels");
            v[i] = s[i].get<float>();
        }
    } else {
        throw DataError(file, "/slice", "texels at each edge: a number or [left, top, right, bottom]");
    }
    for (float x : v)
        if (!(x >= 0.0f)) throw DataError(file, "/slice", "texels of 0 or more");
    // Measured against the region, not the whole texture: left 40 and right 30 add up to 70 and
    // are refused on a region 64 wide.
    if (v[0] + v[2] > sprite.region.width || v[1] + v[3] > sprite.region.height)
        throw DataError(file, "/slice", "edges that fit inside the sprite (left + right <= width, top + bottom <= height)");
    sprite.slice = {v[0], v[1], v[2], v[3]};
}

}  // namespace

std::shared_ptr<Sprite> Sprite::load(const std::string& name) {
    // This path is for error messages; the read below uses the name relative to the assets folder.
    std::string file = "assets/sprites/" + name + ".json";
    nlohmann::json j = readAssetJson("sprites/" + name + ".json");
    if (!j.is_object()) throw DataError(file, "", "a sprite description");
    // A misspelt key is an error rather than a setting that silently does nothing.
    for (auto it = j.begin(); it != j.end(); ++it) {
        static const char* known[] = {"texture", "rect", "shape", "size", "radius", "border", "color", "slice",
                                      "pixelsPerUnit"};
        if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known))
            throw DataError(file, "/" + it.key(), "a sprite key (texture, rect, shape, size, radius, border, color, slice, pixelsPerUnit)");
    }
    auto sprite = std::make_shared<Sprite>();
    // A shape takes precedence: "texture" and "rect" are accepted beside it but not read.
    if (j.contains("shape")) {
        sprite->texture = drawShape(j, file);
        sprite->region = {0.0f, 0.0f, static_cast<float>(sprite->texture->width), static_cast<float>(sprite->texture->height)};
        readSlice(j, file, *sprite);
        return sprite;
    }
    if (!j.contains("texture") || !j["texture"].is_string()) throw DataError(file, "/texture", "the name of a texture");
    sprite->texture = Assets::get<Texture>(j["texture"].get<std::string>());
    if (!sprite->texture) throw DataError(file, "/texture", "no texture named \"" + j["texture"].get<std::string>() + "\"");
    // The whole texture, unless "rect" narrows it below.
    sprite->region = {0.0f, 0.0f, static_cast<float>(sprite->texture->width), static_cast<float>(sprite->texture->height)};
    if (j.contains("rect")) {
        const auto& r = j["rect"];
        if (!r.is_array() || r.size() != 4) throw DataError(file, "/rect", "[x, y, width, height] in pixels");
        float v[4];
        for (int i = 0; i < 4; ++i) {
            if (!r[i].is_number()) throw DataError(file, "/rect/" + std::to_string(i), "a number");
            v[i] = r[i].get<float>();
        }
        // The far edges may touch the texture's border but not pass it: in a texture 256 wide, x
        // 192 with width 64 fits and width 65 does not.
        if (v[0] < 0 || v[1] < 0 || v[2] <= 0 || v[3] <= 0 || v[0] + v[2] > sprite->texture->width ||
            v[1] + v[3] > sprite->texture->height)
            throw DataError(file, "/rect", "a region inside the texture");
        sprite->region = {v[0], v[1], v[2], v[3]};
    }
    // Comes after "rect", because the insets have to fit the final region.
    readSlice(j, file, *sprite);
    return sprite;
}

}  // namespace sk
