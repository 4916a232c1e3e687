/*
 * Adds a driver command that finds a material by name or through a renderer component, changes its
 * colours and keywords if asked, and replies with its resulting state. A request passes through
 * four steps: find the material, parse the optional keys into locals, apply them, report. The
 * helpers turn JSON into typed values and throw on bad input, which is why they run before the
 * first change. With no optional keys the request only reads.
 */
#include "app/MaterialRequest.h"

#include <optional>
#include <stdexcept>

#include "app/Driver.h"
#include "engine/core/Asset.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

namespace sk {

namespace {

using nlohmann::json;

// The material a renderer draws with: its own pointer, so a per-object copy is the one changed, never a namesake.
std::shared_ptr<Material> materialOf(Component* c, const json& r) {
    std::size_t slot = 0;
    if (r.contains("slot")) {
        // Only unsigned integers pass, so -1 and 1.5 are refused, and the cap is tested before the
        // value is narrowed to size_t.
        if (!r["slot"].is_number_unsigned() || r["slot"].get<unsigned long long>() > 1000)
            throw std::invalid_argument("\"slot\" must be a material slot, 0 or more");
        slot = r["slot"].get<std::size_t>();
    }
    if (auto* m = dynamic_cast<MeshRenderer*>(c)) {
        // The single material counts as slot 0 only while the list is empty. With three materials
        // in the list, slots 0 to 2 are valid and slot 3 throws.
        if (m->materials.empty()) {
            if (slot != 0) throw std::invalid_argument("the renderer has one material (slot 0)");
            return m->material;
        }
        if (slot >= m->materials.size())
            throw std::invalid_argument("the renderer has " + std::to_string(m->materials.size()) + " materials, no slot " + std::to_string(slot));
        return m->materials[slot];
    }
    if (slot != 0) throw std::invalid_argument("only a mesh renderer has material slots");
    if (auto* p = dynamic_cast<ParticleSystem*>(c)) return p->material;
    if (auto* t = dynamic_cast<TrailRenderer*>(c)) return t->material;
    throw std::invalid_argument(c->type().name + " draws with no material");
}

// The key must be present: the request is const, and indexing a const JSON object with a missing
// key is undefined. The pointer, such as "/color", tells the decoder which part of the request it
// is reading.
Color colourOf(const json& r, const char* key) {
    struct Ctx : DecodeContext {
        Object* resolveObject(std::string_view) override { fail("no references here"); }
    } ctx;
    ctx.pointer = std::string("/") + key;
    Color c;
    Codec<Color>::decode(c, r[key], ctx);
    return c;
}

// "A" and ["A"] give the same one-element list, and an empty array gives an empty list that
// changes nothing. The length limit counts bytes, not letters.
std::vector<std::string> keywordsOf(const json& r, const char* key) {
    const json& v = r[key];
    std::vector<std::string> out;
    if (v.is_string()) out.push_back(v.get<std::string>());
    else if (v.is_array())
        for (const json& k : v) {
            if (!k.is_string()) throw std::invalid_argument(std::string("\"") + key + "\" must be a keyword or a list of keywords");
            out.push_back(k.get<std::string>());
        }
    else throw std::invalid_argument(std::string("\"") + key + "\" must be a keyword or a list of keywords");
    for (const auto& k : out)
        if (k.empty() || k.size() > 64) throw std::invalid_argument("a keyword is a name of 1 to 64 characters");
    return out;
}

json colourJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

}  // namespace

void addMaterialRequest(Driver& driver, Engine& engine) {
    driver.addCommand("material", [&engine](const json& r) -> json {
        std::shared_ptr<Material> m;
        // A name takes precedence: with "name" present, the object and component keys are not
        // read.
        if (r.contains("name")) {
            if (!r["name"].is_string()) throw std::invalid_argument("\"name\" must be the name of a material");
            m = Assets::get<Material>(r["name"].get<std::string>());
            if (!m) throw std::invalid_argument("no material named \"" + r["name"].get<std::string>() + "\"");
        } else {
            m = materialOf(selectComponent(engine, r), r);
            // A renderer without a material is a valid answer, not an error; the optional keys are
            // then left unread.
            if (!m) return {{"ok", true}, {"material", nullptr}};
        }
        // Everything is checked before anything changes: a bad request leaves the material as it was.
        std::optional<Color> colour, emission;
        std::vector<std::string> enable, disable;
        if (r.contains("color")) colour = colourOf(r, "color");
        if (r.contains("emissionColor")) emission = colourOf(r, "emissionColor");
        if (r.contains("enable")) enable = keywordsOf(r, "enable");
        if (r.contains("disable")) disable = keywordsOf(r, "disable");
        // Stored before the setter call below, so both values are in place when it runs; with
        // emission alone the setter gets the current colour back.
        if (emission) m->emissionColor = *emission;
        // Through the setter, so a renderer that caches per material sees either change.
        if (colour || emission) m->setColor(colour ? *colour : m->color);
        for (const auto& k : enable) m->enableKeyword(k);
        // Disabling comes second, so a keyword given in both lists ends up disabled.
        for (const auto& k : disable) m->disableKeyword(k);
        json keywords = json::array();
        for (const auto& k : m->keywords()) keywords.push_back(k);
        return {{"ok", true},
                {"material", m->name},
                {"color", colourJson(m->color)},
                {"emissionColor", colourJson(m->emissionColor)},
                {"keywords", keywords},
                {"shader", m->shader}};
    });
}

}  // namespace sk
