#pragma once
// engine/core: reflection. Each component (and each nested record) describes its fields and callable methods once,
// in a `describe` function next to its declaration. That one description loads scene files, binds buttons and
// animation events, runs delayed calls by name and serves the scripted driver's get, set and call.
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace sk {

using json = nlohmann::json;
class Object;
class Component;
class Asset;

// What decoding needs from its surroundings: where in the data it is, and how to find objects and assets by name.
class DecodeContext {
public:
    virtual ~DecodeContext() = default;
    // Resolves an object reference written in data. Throws DataError when nothing matches.
    virtual Object* resolveObject(std::string_view path) = 0;
    // The current JSON pointer, for error messages, and the file being read (empty for driver values).
    std::string pointer;
    std::string file;
    [[noreturn]] void fail(const std::string& expected) const { throw DataError(pointer.empty() ? "/" : pointer, expected); }

    // Appends to the pointer for the duration of a scope.
    class Scope {
    public:
        Scope(DecodeContext& c, std::string_view key) : c_(c), size_(c.pointer.size()) {
            c_.pointer += '/';
            for (char ch : key) {
                if (ch == '~') c_.pointer += "~0";
                else if (ch == '/') c_.pointer += "~1";
                else c_.pointer += ch;
            }
        }
        Scope(DecodeContext& c, std::size_t index) : Scope(c, std::to_string(index)) {}
        ~Scope() { c_.pointer.resize(size_); }

    private:
        DecodeContext& c_;
        std::size_t size_;
    };
};

// What encoding needs: how to name an object so that decoding finds it again.
class EncodeContext {
public:
    virtual ~EncodeContext() = default;
    virtual json pathOf(const Object* object) = 0;
};

// The scene paths of objects, from the root of the active scene (used by the driver and by cloning).
class ScenePathContext : public EncodeContext {
public:
    json pathOf(const Object* object) override;
};

// What a callable method takes. Value: any other argument list (vectors, several arguments), for the driver only.
enum class ArgKind { None, Int, Float, String, Bool, Object, Value };
const char* argKindName(ArgKind kind);

struct FieldInfo {
    std::string name;
    std::string typeName;
    bool readOnly = false;
    bool isStatic = false;
    std::function<json(const void* self, EncodeContext&)> get;
    std::function<void(void* self, const json& value, DecodeContext&)> set;  // empty when read-only
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // The codec name of each parameter ("vector3", "float"); methods of one name differ here.
    std::vector<std::string> params;
    // `arg` is the one argument, or a list of them for a method of several.
    std::function<void(void* self, const json& arg, DecodeContext&)> call;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::function<std::unique_ptr<Component>()> create;  // components only
    std::function<void*(Component*)> self;              // component -> this type's `self` pointer

    const FieldInfo* field(std::string_view n) const;
    // The first method of that name (bindings and delayed calls), or every overload of it.
    const MethodInfo* method(std::string_view n) const;
    std::vector<const MethodInfo*> methodsNamed(std::string_view n) const;
    bool isA(const TypeInfo& other) const;
};

namespace detail {
std::vector<std::string> splitEnumNames(const char* list);
// A number as people write it: 0.001, 250, 3.40282e+38.
std::string plainNumber(double v);
}

// Declares an enum whose values are named in data and by the driver: SK_ENUM(ControlMode, Keyboard, Touch, Tilt).
// The values must be the default 0, 1, 2 ... sequence.
#define SK_ENUM(E, ...)                                                                            \
    enum class E { __VA_ARGS__ };                                                                  \
    [[maybe_unused]] inline const std::vector<std::string>& skEnumNames(E*) {                      \
        static const std::vector<std::string> names = ::sk::detail::splitEnumNames(#__VA_ARGS__); \
        return names;                                                                              \
    }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires { skEnumNames(static_cast<E*>(nullptr)); };

template <class E>
    requires NamedEnum<E>
const char* enumName(E value) {
    const auto& names = skEnumNames(static_cast<E*>(nullptr));
    auto i = static_cast<std::size_t>(value);
    return i < names.size() ? names[i].c_str() : "?";
}

template <class T>
class Builder;

template <class T>
concept Described = requires(Builder<T>& b) { T::describe(b); };

template <class T>
const TypeInfo& typeOf();

// --- codecs: how one C++ type reads from and writes to JSON --------------------------------------------------

template <class T, class = void>
struct Codec;

template <>
struct Codec<bool> {
    static json encode(bool v, EncodeContext&) { return v; }
    static void decode(bool& v, const json& j, DecodeContext& c) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<long long>() == 0 || j.get<long long>() == 1)) v = j.get<long long>() != 0;
        else c.fail("expected true or false");
    }
    static constexpr const char* name = "bool";
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static json encode(T v, EncodeContext&) { return v; }
    static void decode(T& v, const json& j, DecodeContext& c) {
        long double x = 0;
        if (j.is_number_integer()) x = j.is_number_unsigned() ? static_cast<long double>(j.get<unsigned long long>()) : j.get<long long>();
        else if (j.is_number_float() && std::isfinite(j.get<double>()) && j.get<double>() == std::trunc(j.get<double>())) x = j.get<double>();
        else c.fail("expected an integer");
        if (x < static_cast<long double>(std::numeric_limits<T>::min()) || x > static_cast<long double>(std::numeric_limits<T>::max()))
            c.fail("expected an integer from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                   std::to_string(std::numeric_limits<T>::max()));
        v = static_cast<T>(x);
    }
    static constexpr const char* name = "int";
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static json encode(T v, EncodeContext&) {
        if (!std::isfinite(v)) return nullptr;
        return v;
    }
    static void decode(T& v, const json& j, DecodeContext& c) {
        if (!j.is_number()) c.fail("expected a number");
        double x = j.get<double>();
        // Past the type's range the value would become infinity (and read back as null).
        if (!(std::fabs(x) <= static_cast<double>(std::numeric_limits<T>::max())))
            c.fail("expected a number from " + detail::plainNumber(-static_cast<double>(std::numeric_limits<T>::max())) + " to " +
                   detail::plainNumber(static_cast<double>(std::numeric_limits<T>::max())));
        v = static_cast<T>(x);
    }
    static constexpr const char* name = "float";
};

template <>
struct Codec<std::string> {
    static json encode(const std::string& v, EncodeContext&) { return v; }
    static void decode(std::string& v, const json& j, DecodeContext& c) {
        if (!j.is_string()) c.fail("expected a string");
        v = j.get<std::string>();
    }
    static constexpr const char* name = "string";
};

template <class E>
struct Codec<E, std::enable_if_t<NamedEnum<E>>> {
    static json encode(E v, EncodeContext&) { return enumName(v); }
    static void decode(E& v, const json& j, DecodeContext& c) {
        const auto& names = skEnumNames(static_cast<E*>(nullptr));
        if (j.is_string()) {
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == j.get<std::string>()) { v = static_cast<E>(i); return; }
        } else if (j.is_number_integer()) {
            auto i = j.get<long long>();
            if (i >= 0 && static_cast<std::size_t>(i) < names.size()) { v = static_cast<E>(i); return; }
        }
        std::string all;
        for (const auto& n : names) all += (all.empty() ? "" : ", ") + n;
        c.fail("expected one of " + all);
    }
    static constexpr const char* name = "enum";
};

namespace detail {
void decodeFloats(float* out, std::size_t n, std::size_t minN, const json& j, DecodeContext& c, const char* what);
}

template <glm::length_t N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static json encode(const V& v, EncodeContext&) {
        json a = json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void decode(V& v, const json& j, DecodeContext& c) { detail::decodeFloats(&v[0], N, N, j, c, "vector"); }
    static constexpr const char* name = N == 2 ? "vector2" : N == 3 ? "vector3" : "vector4";
};

// Quaternions are [x, y, z, w]; data may also give Euler angles in degrees as [x, y, z].
template <>
struct Codec<glm::quat> {
    static json encode(const glm::quat& q, EncodeContext&) { return json::array({q.x, q.y, q.z, q.w}); }
    static void decode(glm::quat& q, const json& j, DecodeContext& c);
    static constexpr const char* name = "quaternion";
};

// Colours are [r, g, b, a] (a may be left out).
template <>
struct Codec<Color> {
    static json encode(const Color& v, EncodeContext&) { return json::array({v.r, v.g, v.b, v.a}); }
    static void decode(Color& v, const json& j, DecodeContext& c);
    static constexpr const char* name = "colour";
};

namespace detail {
json encodeObjectRef(const Object* o, EncodeContext& c);
Object* decodeObjectRef(const json& j, DecodeContext& c);
Component* findComponentOn(Object* o, const std::function<bool(Component*)>& match, int index);
int componentIndexOn(const Component* target, const std::function<bool(Component*)>& match);
const Object* objectOf(const Component* c);
std::shared_ptr<Asset> findAsset(std::type_index type, const std::string& name);
// findAsset for a value being decoded: an error in the asset's own file is reported in that file, saying where it
// was used.
std::shared_ptr<Asset> findAssetFor(std::type_index type, const std::string& name, const DecodeContext& c);
std::string assetKindName(std::type_index type);
const std::string& assetName(const Asset& a);
}  // namespace detail

template <>
struct Codec<Ref<Object>> {
    static json encode(const Ref<Object>& r, EncodeContext& c) { return detail::encodeObjectRef(r.get(), c); }
    static void decode(Ref<Object>& r, const json& j, DecodeContext& c) { r.reset(detail::decodeObjectRef(j, c)); }
    static constexpr const char* name = "object";
};

// A reference to a component: the path of its object, or {"path": P, "index": i} for the i-th of that type there.
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static bool match(Component* x) { return dynamic_cast<T*>(x) != nullptr; }
    static json encode(const Ref<T>& r, EncodeContext& c) {
        T* t = r.get();
        if (!t) return nullptr;
        json path = detail::encodeObjectRef(detail::objectOf(t), c);
        int index = detail::componentIndexOn(t, &match);
        if (index <= 0) return path;
        return json{{"path", path}, {"index", index}};
    }
    static void decode(Ref<T>& r, const json& j, DecodeContext& c) {
        if (j.is_null()) { r.reset(); return; }
        int index = 0;
        const json* pathJ = &j;
        if (j.is_object()) {
            if (!j.contains("path")) c.fail("expected {\"path\": ..., \"index\": n}");
            pathJ = &j["path"];
            if (j.contains("index")) Codec<int>::decode(index, j["index"], c);
        }
        Object* o = detail::decodeObjectRef(*pathJ, c);
        if (!o) { r.reset(); return; }
        Component* found = detail::findComponentOn(o, &match, index);
        if (!found) c.fail("the object has no component of the referenced type");
        r.reset(dynamic_cast<T*>(found));
    }
    static constexpr const char* name = "component";
};

// Shared assets (materials, meshes, clips, sprites, templates) are named.
template <class T>
struct Codec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static json encode(const std::shared_ptr<T>& a, EncodeContext&) {
        if (!a) return nullptr;
        return detail::assetName(*a);
    }
    static void decode(std::shared_ptr<T>& a, const json& j, DecodeContext& c) {
        if (j.is_null()) { a.reset(); return; }
        if (!j.is_string()) c.fail("expected the name of a " + detail::assetKindName(typeid(T)));
        auto found = std::dynamic_pointer_cast<T>(detail::findAssetFor(typeid(T), j.get<std::string>(), c));
        if (!found) c.fail("no " + detail::assetKindName(typeid(T)) + " named \"" + j.get<std::string>() + "\"");
        a = std::move(found);
    }
    static constexpr const char* name = "asset";
};

template <class T>
struct Codec<std::vector<T>> {
    static json encode(const std::vector<T>& v, EncodeContext& c) {
        json a = json::array();
        for (const auto& x : v) a.push_back(Codec<T>::encode(x, c));
        return a;
    }
    static void decode(std::vector<T>& v, const json& j, DecodeContext& c) {
        if (!j.is_array()) c.fail("expected a list");
        std::vector<T> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            DecodeContext::Scope s(c, i);
            Codec<T>::decode(out[i], j[i], c);
        }
        v = std::move(out);
    }
    static constexpr const char* name = "list";
};

// Nested records: plain structs with their own describe function.
json encodeRecord(const TypeInfo& type, const void* self, EncodeContext& c);
void decodeRecord(const TypeInfo& type, void* self, const json& j, DecodeContext& c);

template <class T>
struct Codec<T, std::enable_if_t<Described<T> && !std::is_base_of_v<Component, T>>> {
    static json encode(const T& v, EncodeContext& c) { return encodeRecord(typeOf<T>(), &v, c); }
    static void decode(T& v, const json& j, DecodeContext& c) { decodeRecord(typeOf<T>(), &v, j, c); }
    static constexpr const char* name = "record";
};

// --- limits on numbers that data may set ----------------------------------------------------------------------

namespace detail {
[[noreturn]] void failRange(double lo, double hi, DecodeContext& c);
template <class F>
void checkRange(const F& v, double lo, double hi, DecodeContext& c) {
    if constexpr (std::is_arithmetic_v<F>) {
        if (!(static_cast<double>(v) >= lo && static_cast<double>(v) <= hi)) failRange(lo, hi, c);
    } else if constexpr (requires { v.length(); v[0]; }) {
        for (decltype(v.length()) i = 0; i < v.length(); ++i) {
            if (!(static_cast<double>(v[i]) >= lo && static_cast<double>(v[i]) <= hi)) {
                DecodeContext::Scope s(c, static_cast<std::size_t>(i));
                failRange(lo, hi, c);
            }
        }
    } else if constexpr (requires { v.size(); v.begin(); }) {
        std::size_t i = 0;
        for (const auto& x : v) {
            DecodeContext::Scope s(c, i++);
            checkRange(x, lo, hi, c);
        }
    } else {
        static_assert(sizeof(F) == 0, "a range applies to numbers, vectors and lists of them");
    }
}
}  // namespace detail

// --- the builder used by describe functions ----------------------------------------------------------------

template <class A>
constexpr ArgKind argKindOf() {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_same_v<D, Object*> || std::is_same_v<D, Ref<Object>>) return ArgKind::Object;
    else return ArgKind::Value;  // vectors, colours, records: reachable by the driver, not by bindings
}

template <class A>
std::remove_cvref_t<A> decodeArg(const json& j, DecodeContext& c) {
    using D = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<D, Object*>) {
        return detail::decodeObjectRef(j, c);
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        static_assert(sizeof(D) == 0, "take std::string, not std::string_view");
    } else {
        D v{};
        if (!j.is_null()) Codec<D>::decode(v, j, c);
        return v;
    }
}

template <class T>
class Builder {
public:
    explicit Builder(TypeInfo& info) : info_(info) {}

    // A settable field.
    template <class F>
    Builder& field(std::string name, F T::*member) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<F>::name;
        f.get = [member](const void* self, EncodeContext& c) { return Codec<F>::encode(static_cast<const T*>(self)->*member, c); };
        f.set = [member](void* self, const json& j, DecodeContext& c) { Codec<F>::decode(static_cast<T*>(self)->*member, j, c); };
        add(std::move(f));
        return *this;
    }
    // A settable field whose numbers (each one, for a vector or list) must lie in [lo, hi]: the counts and sizes
    // that would exhaust memory or time, and the physical values a simulation cannot take.
    template <class F>
    Builder& field(std::string name, F T::*member, double lo, double hi) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<F>::name;
        f.get = [member](const void* self, EncodeContext& c) { return Codec<F>::encode(static_cast<const T*>(self)->*member, c); };
        f.set = [member, lo, hi](void* self, const json& j, DecodeContext& c) {
            F v{};
            Codec<F>::decode(v, j, c);
            detail::checkRange(v, lo, hi, c);
            static_cast<T*>(self)->*member = std::move(v);
        };
        add(std::move(f));
        return *this;
    }
    // A read-only property computed by a const method.
    template <class R>
    Builder& property(std::string name, R (T::*getter)() const) {
        using D = std::remove_cvref_t<R>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<D>::name;
        f.readOnly = true;
        f.get = [getter](const void* self, EncodeContext& c) { return Codec<D>::encode((static_cast<const T*>(self)->*getter)(), c); };
        add(std::move(f));
        return *this;
    }
    // A property with a getter and a setter.
    template <class R, class A>
    Builder& property(std::string name, R (T::*getter)() const, void (T::*setter)(A)) {
        using D = std::remove_cvref_t<R>;
        property(name, getter);
        FieldInfo& f = info_.fields.back();
        f.readOnly = false;
        f.set = [setter](void* self, const json& j, DecodeContext& c) {
            D v{};
            Codec<D>::decode(v, j, c);
            (static_cast<T*>(self)->*setter)(v);
        };
        return *this;
    }
    // A class-wide value shared by every instance.
    template <class F>
    Builder& staticField(std::string name, F* variable) {
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec<F>::name;
        f.isStatic = true;
        f.get = [variable](const void*, EncodeContext& c) { return Codec<F>::encode(*variable, c); };
        f.set = [variable](void*, const json& j, DecodeContext& c) { Codec<F>::decode(*variable, j, c); };
        add(std::move(f));
        return *this;
    }
    // A method with no argument.
    template <class R>
    Builder& method(std::string name, R (T::*fn)()) {
        MethodInfo m;
        m.name = std::move(name);
        m.call = [fn](void* self, const json&, DecodeContext&) { (static_cast<T*>(self)->*fn)(); };
        addMethod(std::move(m));
        return *this;
    }
    // A method with one argument.
    template <class R, class A>
    Builder& method(std::string name, R (T::*fn)(A)) {
        MethodInfo m;
        m.name = std::move(name);
        m.arg = argKindOf<A>();
        m.params = {paramName<A>()};
        m.call = [fn](void* self, const json& j, DecodeContext& c) { (static_cast<T*>(self)->*fn)(decodeArg<A>(j, c)); };
        addMethod(std::move(m));
        return *this;
    }
    // A method with two or more arguments, given as a list.
    template <class R, class A, class B, class... More>
    Builder& method(std::string name, R (T::*fn)(A, B, More...)) {
        MethodInfo m;
        m.name = std::move(name);
        m.arg = ArgKind::Value;
        m.params = {paramName<A>(), paramName<B>(), paramName<More>()...};
        m.call = [fn](void* self, const json& j, DecodeContext& c) {
            constexpr std::size_t n = 2 + sizeof...(More);
            if (!j.is_array() || j.size() != n) c.fail("expected a list of " + std::to_string(n) + " arguments");
            callList(fn, static_cast<T*>(self), j, c, std::make_index_sequence<n>{});
        };
        addMethod(std::move(m));
        return *this;
    }
    // Takes over every field and method of a base class that is described too.
    template <class B>
    Builder& base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& b = typeOf<B>();
        info_.base = &b;
        for (const FieldInfo& bf : b.fields) {
            FieldInfo f = bf;
            if (bf.get) f.get = [g = bf.get](const void* self, EncodeContext& c) { return g(static_cast<const B*>(static_cast<const T*>(self)), c); };
            if (bf.set) f.set = [s = bf.set](void* self, const json& j, DecodeContext& c) { s(static_cast<B*>(static_cast<T*>(self)), j, c); };
            add(std::move(f));
        }
        for (const MethodInfo& bm : b.methods) {
            MethodInfo m = bm;
            m.call = [call = bm.call](void* self, const json& j, DecodeContext& c) { call(static_cast<B*>(static_cast<T*>(self)), j, c); };
            addMethod(std::move(m));
        }
        return *this;
    }

private:
    template <class A>
    static std::string paramName() {
        using D = std::remove_cvref_t<A>;
        if constexpr (std::is_same_v<D, Object*>) return "object";
        else return Codec<D>::name;
    }
    template <class R, class... Args, std::size_t... I>
    static void callList(R (T::*fn)(Args...), T* self, const json& j, DecodeContext& c, std::index_sequence<I...>) {
        // Decoded left to right, each with its place in the pointer.
        std::tuple<std::remove_cvref_t<Args>...> values;
        (decodeInto(std::get<I>(values), j[I], c, I), ...);
        (self->*fn)(std::get<I>(values)...);
    }
    template <class D>
    static void decodeInto(D& out, const json& j, DecodeContext& c, std::size_t index) {
        DecodeContext::Scope s(c, index);
        if (j.is_null()) c.fail("expected an argument, not null");
        out = decodeArg<D>(j, c);
    }
    void add(FieldInfo f) {
        for (auto& existing : info_.fields)
            if (existing.name == f.name) { existing = std::move(f); return; }
        info_.fields.push_back(std::move(f));
    }
    void addMethod(MethodInfo m) {
        // Same name and parameters: a derived class's own version replaces the base's; other parameters overload.
        for (auto& existing : info_.methods)
            if (existing.name == m.name && existing.params == m.params) { existing = std::move(m); return; }
        info_.methods.push_back(std::move(m));
    }
    TypeInfo& info_;
};

template <class T>
constexpr const char* typeNameOf() {
    if constexpr (requires { T::kTypeName; }) return T::kTypeName;
    else return typeid(T).name();
}

// The description of T, built once from T::describe.
template <class T>
const TypeInfo& typeOf() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = typeNameOf<T>();
        if constexpr (std::is_base_of_v<Component, T>) {
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
                t.create = [] { return std::unique_ptr<Component>(new T()); };
            t.self = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        }
        Builder<T> b(t);
        if constexpr (Described<T>) T::describe(b);
        return t;
    }();
    return info;
}

// The registry of component types by name, filled at start-up (the engine's own, then the game's).
class TypeRegistry {
public:
    static TypeRegistry& global();
    template <class T>
    void add() { addInfo(typeOf<T>()); }
    void addInfo(const TypeInfo& info);
    const TypeInfo* find(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
};

}  // namespace sk
