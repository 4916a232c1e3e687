/*
 * Builds a material from JSON: each key is checked and written over the default, so a key left out
 * keeps its default. The first bad value throws a DataError with the file and the path inside it,
 * and the caller never receives a half-read material. Loading by name only finds the asset and
 * hands it to the same parser.
 */
#include "engine/render/Material.h"

#include <algorithm>

#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/Texture.h"

namespace sk {
namespace {

using json = nlohmann::json;

// Alpha stays 1 when only three numbers are given. Numbers are not held to 0 to 1. A bad entry is
// named by its index, such as "/color/2" for the third.
Color readColor(const json& j, const std::string& file, const std::string& key, bool allowAlpha) {
    std::size_t maxN = allowAlpha ? 4 : 3;
    const char* expected = allowAlpha ? "a colour [r, g, b] or [r, g, b, a], each a number" : "a colour [r, g, b], each a number";
    if (!j.is_array() || j.size() < 3 || j.size() > maxN) throw DataError(file, "/" + key, expected);
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throw DataError(file, "/" + key + "/" + std::to_string(i), "a number");
        c[i] = j[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

// Both limits are accepted, so 0 and 1 pass.
float readUnit(const json& j, const std::string& file, const std::string& key) {
    if (!j.is_number() || j.get<double>() < 0.0 || j.get<double>() > 1.0) throw DataError(file, "/" + key, "a number from 0 to 1");
    return j.get<float>();
}

}  // namespace

std::shared_ptr<Material> Material::fromJson(const nlohmann::json& j, const std::string& file) {
    if (!j.is_object()) throw DataError(file, "", "a material: an object with color, emission, keywords, shader, texture, textureScale, smoothness, metallic");
    auto m = std::make_shared<Material>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "color") {
            m->color = readColor(v, file, k, true);
        } else if (k == "emission") {
            m->emissionColor = readColor(v, file, k, false);
            m->emissionColor.a = 1.0f;
        } else if (k == "keywords") {
            if (!v.is_array()) throw DataError(file, "/keywords", "a list of keyword names");
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_string() || v[i].get<std::string>().empty())
                    throw DataError(file, "/keywords/" + std::to_string(i), "a keyword name such as \"_EMISSION\"");
                m->keywords_.insert(v[i].get<std::string>());
            }
        } else if (k == "shader") {
            // The match is exact, so "Lit" is refused. The error text below repeats these names
            // and must change with them.
            static const char* shaders[] = {"lit", "unlit", "transparent", "particle", "additive", "ui"};
            if (!v.is_string() || std::none_of(std::begin(shaders), std::end(shaders), [&](const char* s) { return v.get<std::string>() == s; }))
                throw DataError(file, "/shader", "one of lit, unlit, transparent, particle, additive, ui");
            m->shader = v.get<std::string>();
        } else if (k == "texture") {
            if (!v.is_string()) throw DataError(file, "/texture", "the name of a texture (assets/textures/<name>.png)");
            std::shared_ptr<Texture> tex;
            // A loader error is thrown again under this material's file and key, with the original
            // message kept as its text, so the reader is led to the reference that caused it.
            try {
                tex = Assets::get<Texture>(v.get<std::string>());
            } catch (const DataError& e) {
                throw DataError(file, "/texture", e.what());
            }
            // This has to come before the general null check, which would otherwise hide the list
            // of valid names. Names a and b are listed as "proc:a, proc:b".
            if (!tex && ProceduralTextures::isProcedural(v.get<std::string>())) {
                std::string known;
                for (const std::string& n : ProceduralTextures::names()) known += (known.empty() ? "proc:" : ", proc:") + n;
                throw DataError(file, "/texture", "one of the game's own textures (" + known + ")");
            }
            if (!tex) throw DataError(file, "/texture", "no texture named \"" + v.get<std::string>() + "\"");
            m->texture = std::move(tex);
        } else if (k == "smoothness") {
            m->smoothness = readUnit(v, file, k);
        } else if (k == "metallic") {
            m->metallic = readUnit(v, file, k);
        } else if (k == "textureScale") {
            // The range is tested as a double, before narrowing: 0.01 as a float is slightly below
            // 0.01, and would fail its own lower limit. The negated form also refuses a NaN.
            if (!v.is_number() || !(v.get<double>() >= 0.01 && v.get<double>() <= 1000.0))
                throw DataError(file, "/textureScale", "metres per repeat of the texture, from 0.01 to 1000");
            m->textureScale = v.get<float>();
        } else {
            // Unknown keys are errors, so a misspelt one does not silently leave its default in
            // place.
            throw DataError(file, "/" + k, "a material key (color, emission, keywords, shader, texture, textureScale, smoothness, metallic)");
        }
    }
    return m;
}

// The name goes in without folder or extension: "x" reads materials/x.json, and errors in its
// contents name assets/materials/x.json.
std::shared_ptr<Material> Material::load(const std::string& name) {
    std::string rel = "materials/" + name + ".json";
    return fromJson(readAssetJson(rel), "assets/" + rel);
}

}  // namespace sk
