/*
 * Does the part of reflection that needs no templates: looking up fields, methods and types by
 * name, and reading and writing JSON for the codecs and for described records. Decoding recurses
 * through the codecs, while each nested step extends the context's pointer with a Scope. Bad data
 * leaves as a thrown DataError naming that place, so the code after a fail call can rely on the
 * check having passed.
 */
#include "engine/core/Reflect.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace sk {

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Bool: return "bool";
        case ArgKind::Object: return "object";
        case ArgKind::Value: return "value";
    }
    return "none";
}

// Base fields were copied into this list by Builder::base, so the base chain needs no search.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// With overloads, the one described first is returned; methodsNamed gives them all.
const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

std::vector<const MethodInfo*> TypeInfo::methodsNamed(std::string_view n) const {
    std::vector<const MethodInfo*> out;
    for (const auto& m : methods)
        if (m.name == n) out.push_back(&m);
    return out;
}

bool TypeInfo::isA(const TypeInfo& other) const {
    // The name test also accepts a second description of the same type held at another address.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other || t->name == other.name) return true;
    return false;
}

namespace detail {

std::vector<std::string> splitEnumNames(const char* list) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = list;; ++p) {
        // The terminating zero flushes the last name before the loop ends. " Touch" is trimmed to
        // "Touch", and a blank piece, such as one after a trailing comma, is skipped.
        if (*p == ',' || *p == '\0') {
            std::size_t b = cur.find_first_not_of(" \t\n"), e = cur.find_last_not_of(" \t\n");
            if (b != std::string::npos) out.push_back(cur.substr(b, e - b + 1));
            cur.clear();
            if (*p == '\0') break;
        } else {
            cur += *p;
        }
    }
    return out;
}

std::string plainNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

void failRange(double lo, double hi, DecodeContext& c) { c.fail("expected a number from " + plainNumber(lo) + " to " + plainNumber(hi)); }

// Accepts from minN to n numbers and writes only those given, so the caller must preset the
// optional ones. Numbers are stored one by one, and an error midway leaves the earlier ones
// written.
void decodeFloats(float* out, std::size_t n, std::size_t minN, const json& j, DecodeContext& c, const char* what) {
    if (!j.is_array() || j.size() < minN || j.size() > n)
        c.fail("expected a " + std::string(what) + " of " + std::to_string(n) + " numbers");
    for (std::size_t i = 0; i < j.size(); ++i) {
        DecodeContext::Scope s(c, i);
        Codec<float>::decode(out[i], j[i], c);
    }
}

json encodeObjectRef(const Object* o, EncodeContext& c) { return o ? c.pathOf(o) : json(nullptr); }

Object* decodeObjectRef(const json& j, DecodeContext& c) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) c.fail("expected the path of an object, or null");
    return c.resolveObject(j.get<std::string>());
}

// Finds the index-th matching component, counting from zero and only over matches: among a Light
// and two Doors, index 1 for Door is the second Door. Returns null when there are too few.
Component* findComponentOn(Object* o, const std::function<bool(Component*)>& match, int index) {
    int seen = 0;
    for (auto& comp : o->components())
        if (match(comp.get()) && seen++ == index) return comp.get();
    return nullptr;
}

// The inverse of findComponentOn: counts the matches ahead of the target. Both must be given the
// same predicate, or a saved index would lead to another component.
int componentIndexOn(const Component* target, const std::function<bool(Component*)>& match) {
    int seen = 0;
    for (auto& comp : target->object().components()) {
        if (comp.get() == target) return seen;
        if (match(comp.get())) ++seen;
    }
    return 0;
}

const Object* objectOf(const Component* c) { return &c->object(); }

std::shared_ptr<Asset> findAsset(std::type_index type, const std::string& name) { return Assets::getAny(type, name); }
std::shared_ptr<Asset> findAssetFor(std::type_index type, const std::string& name, const DecodeContext& c) {
    try {
        return Assets::getAny(type, name);
    } catch (const DataError& e) {
        // An error without a file belongs to the value being decoded, so it is reported at the
        // current pointer. One from inside an asset's file keeps its own place and gains a note of
        // where the asset was used.
        if (e.file().empty()) c.fail(e.expected());
        std::string where = c.file.empty() ? c.pointer : c.file + " at " + c.pointer;
        throw DataError(e.file(), e.pointer(), e.expected() + " (used by " + where + ")");
    }
}
std::string assetKindName(std::type_index type) { return Assets::kindName(type); }
const std::string& assetName(const Asset& a) { return a.name; }

}  // namespace detail

json ScenePathContext::pathOf(const Object* object) { return object->path(); }

void Codec<glm::quat>::decode(glm::quat& q, const json& j, DecodeContext& c) {
    // The length of the list decides the form: three numbers are Euler angles, otherwise four are
    // required.
    if (j.is_array() && j.size() == 3) {
        glm::vec3 e;
        detail::decodeFloats(&e[0], 3, 3, j, c, "rotation");
        q = eulerToQuat(e);
        return;
    }
    float v[4];
    detail::decodeFloats(v, 4, 4, j, c, "quaternion [x, y, z, w] or Euler angles [x, y, z]");
    // glm's constructor takes w first, while the data holds it last.
    glm::quat r(v[3], v[0], v[1], v[2]);
    float len = glm::length(r);
    // Written as a negated comparison so that NaN fails too; isfinite catches a length that
    // overflowed. [0, 0, 0, 2] passes and is scaled to [0, 0, 0, 1].
    if (!(len > 1e-6f) || !std::isfinite(len)) c.fail("expected a quaternion of non-zero length");
    q = r / len;
}

void Codec<Color>::decode(Color& v, const json& j, DecodeContext& c) {
    // Alpha stays 1 when only three numbers are given.
    float f[4] = {1, 1, 1, 1};
    detail::decodeFloats(f, 4, 3, j, c, "colour [r, g, b, a]");
    v = Color{f[0], f[1], f[2], f[3]};
}

json encodeRecord(const TypeInfo& type, const void* self, EncodeContext& c) {
    json o = json::object();
    for (const auto& f : type.fields)
        if (!f.isStatic) o[f.name] = f.get(self, c);
    return o;
}

// Sets only the fields present in the data; the others keep their values. nlohmann::json iterates
// keys in sorted order, so setters run alphabetically, not as written in the file. An error stops
// the loop with the earlier fields already set.
void decodeRecord(const TypeInfo& type, void* self, const json& j, DecodeContext& c) {
    if (!j.is_object()) c.fail("expected an object with the fields of " + type.name);
    for (auto it = j.begin(); it != j.end(); ++it) {
        DecodeContext::Scope s(c, it.key());
        const FieldInfo* f = type.field(it.key());
        if (!f) c.fail(type.name + " has no field \"" + it.key() + "\"");
        if (!f->set) c.fail("\"" + it.key() + "\" of " + type.name + " is read-only");
        f->set(self, it.value(), c);
    }
}

TypeRegistry& TypeRegistry::global() {
    static TypeRegistry r;
    return r;
}

// Only the address is stored, so the description must outlive the registry, as the static inside
// typeOf does. Adding a name again replaces its entry.
void TypeRegistry::addInfo(const TypeInfo& info) { types_[info.name] = &info; }

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

// Names come out sorted, following the map's order.
std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : types_) out.push_back(n);
    return out;
}

}  // namespace sk
