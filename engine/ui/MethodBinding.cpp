/*
 * Turns a method call written in data or code into a checked MethodBinding, and performs that call
 * later. Codec decode and make() both end in fill(), which checks the component type, the target,
 * the method and the argument before it stores the target and argument. When the binding fires,
 * invoke() asks resolve() for the component and calls the method through its reflected
 * description. An object argument travels as a reference rather than a path, and BoundObject hands
 * it to the method in place of a path lookup.
 */
#include "engine/ui/MethodBinding.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace sk {

namespace {

// Resolves the one object argument a binding carries, whatever path it was written with.
class BoundObject : public DecodeContext {
public:
    explicit BoundObject(Object* o) : object_(o) {}
    // The path is ignored: invoke() passes a placeholder string, and whatever the method asks for
    // it gets the bound object.
    Object* resolveObject(std::string_view) override { return object_; }

private:
    Object* object_;
};

// Paths written in code resolve from the running scenes.
class LivePaths : public DecodeContext {
public:
    Object* resolveObject(std::string_view path) override {
        if (Engine* e = Engine::tryCurrent())
            if (Object* o = e->findObject(path)) return o;
        // fail() leaves by throwing, which is why no return follows it.
        fail("no object at \"" + std::string(path) + "\"");
    }
};

// A null argument passes for each kind but Value, and for None it is the only thing that passes.
void checkArg(const MethodInfo& m, const json& arg, DecodeContext& c) {
    DecodeContext::Scope s(c, "arg");
    bool ok = true;
    switch (m.arg) {
        case ArgKind::None: ok = arg.is_null(); break;
        // A float passes when it survives the trip through long long unchanged: 2.0 is accepted,
        // while 2.5 comes back as 2 and is refused.
        case ArgKind::Int: ok = arg.is_null() || arg.is_number_integer() || (arg.is_number_float() && arg.get<double>() == static_cast<double>(static_cast<long long>(arg.get<double>()))); break;
        case ArgKind::Float: ok = arg.is_null() || arg.is_number(); break;
        case ArgKind::String: ok = arg.is_null() || arg.is_string(); break;
        // The numbers 0 and 1 are taken as well as false and true.
        case ArgKind::Bool: ok = arg.is_null() || arg.is_boolean() || arg == 0 || arg == 1; break;
        case ArgKind::Object: ok = arg.is_null() || arg.is_string(); break;
        case ArgKind::Value: ok = false; break;  // vectors and argument lists are for the driver
    }
    if (!ok) {
        if (m.arg == ArgKind::None) c.fail("no argument: " + m.name + " takes none");
        c.fail(std::string("an argument of kind ") + argKindName(m.arg) + " for " + m.name);
    }
}

// Expects b.component, b.method and b.targetType to be set already. The target is null for "@Type"
// bindings, which have no object to check yet. Nothing is stored in target, arg or objectArg until
// the checks before them have passed.
void fill(MethodBinding& b, Object* target, const json& arg, DecodeContext& c) {
    const TypeInfo* type = TypeRegistry::global().find(b.component);
    if (!type) {
        DecodeContext::Scope s(c, "component");
        c.fail("a registered component type, not \"" + b.component + "\"");
    }
    // For "@Type" this check is skipped, so a found object that lacks the component shows up only
    // when the binding fires.
    if (target && !target->getComponent(*type)) {
        DecodeContext::Scope s(c, "component");
        c.fail("a component the target has: " + target->path() + " has no " + b.component);
    }
    const MethodInfo* m = type->method(b.method);
    if (!m) {
        DecodeContext::Scope s(c, "method");
        c.fail(b.component + " has no method \"" + b.method + "\"");
    }
    checkArg(*m, arg, c);
    // Goes by the method's kind, not the value, so such a binding is refused even when its
    // argument is null.
    if (!b.targetType.empty() && m->arg == ArgKind::Object) {
        DecodeContext::Scope s(c, "arg");
        c.fail("a method without an object argument: \"@Type\" targets are found when they fire");
    }
    b.target.reset(target);
    if (m->arg == ArgKind::Object) {
        DecodeContext::Scope s(c, "arg");
        // The path is resolved once, here. Only one of arg and objectArg is filled, and encode()
        // relies on that to pick which to write.
        b.objectArg.reset(detail::decodeObjectRef(arg, c));
        b.arg = nullptr;
    } else {
        b.arg = arg;
        b.objectArg.reset();
    }
}

}  // namespace

MethodBinding MethodBinding::make(Object* target, std::string component, std::string method, json arg) {
    // An object argument given as a path is looked up in the running engine; without an engine, or
    // without a match, the lookup throws.
    LivePaths c;
    MethodBinding b;
    b.component = std::move(component);
    b.method = std::move(method);
    if (!target) c.fail("a target object");
    fill(b, target, arg, c);
    return b;
}

// Looks everything up again on each call, so the result can change between calls. For "@Type" the
// searched type and the called component may differ: "@Canvas" with component "Button" finds the
// first object with a Canvas, then asks that object for its Button. If it has none, no second
// object is tried.
Component* MethodBinding::resolve() const {
    Object* o = target.get();
    if (!targetType.empty()) {
        Engine* e = Engine::tryCurrent();
        const TypeInfo* t = TypeRegistry::global().find(targetType);
        if (!e || !t) return nullptr;
        Component* found = e->activeScene().findFirst(*t);
        // The active scene goes first; the kept scene is searched only when it has no match.
        if (!found) found = e->keptScene().findFirst(*t);
        o = found ? &found->object() : nullptr;
    }
    if (!o) return nullptr;
    const TypeInfo* type = TypeRegistry::global().find(component);
    return type ? o->getComponent(*type) : nullptr;
}

void MethodBinding::invoke() const {
    Component* comp = resolve();
    if (!comp) {
        // The message follows the way the lookup failed: no object of the wanted type, a target
        // without the component, or no target left.
        Log::error("Binding {}.{}: {}", component, method,
                   !targetType.empty() ? "no object with a " + targetType + " is running"
                   : target          ? target->path() + " has no " + component
                                     : std::string("its target object is gone"));
        return;
    }
    const TypeInfo& t = comp->type();
    const MethodInfo* m = t.method(method);
    if (!m) {
        Log::error("Binding {}.{}: {} has no such method", component, method, t.name);
        return;
    }
    // The lookups above stay outside the guard; only the method's own call runs inside it, charged
    // to this component and method name.
    Engine::guard(comp, method.c_str(), [&] {
        if (m->arg == ArgKind::Object) {
            Object* o = objectArg.get();
            BoundObject ctx(o);
            // The text "bound" only marks the argument as present, since BoundObject ignores it.
            // An empty reference is passed as null.
            m->call(t.self(comp), o ? json("bound") : json(nullptr), ctx);
        } else {
            BoundObject ctx(nullptr);
            m->call(t.self(comp), arg, ctx);
        }
    });
}

// Writes the form decode() reads: "@" goes back in front of a target type, and "arg" is left out
// when there is none.
json Codec<MethodBinding>::encode(const MethodBinding& b, EncodeContext& c) {
    json j = {{"target", b.targetType.empty() ? detail::encodeObjectRef(b.target.get(), c) : json("@" + b.targetType)},
              {"component", b.component},
              {"method", b.method}};
    if (b.objectArg) j["arg"] = detail::encodeObjectRef(b.objectArg.get(), c);
    else if (!b.arg.is_null()) j["arg"] = b.arg;
    return j;
}

void Codec<MethodBinding>::decode(MethodBinding& b, const json& j, DecodeContext& c) {
    if (!j.is_object()) c.fail("a binding {\"target\": path, \"component\": type, \"method\": name, \"arg\": value}");
    // Unknown keys are refused, so a misspelt "args" is reported instead of quietly dropping the
    // argument.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "component" && it.key() != "method" && it.key() != "arg") {
            DecodeContext::Scope s(c, it.key());
            c.fail("a binding key (target, component, method, arg)");
        }
    auto str = [&](const char* key) {
        DecodeContext::Scope s(c, key);
        if (!j.contains(key) || !j[key].is_string()) c.fail("a name");
        return j[key].get<std::string>();
    };
    // Built in a local binding, so b keeps its old value when a check below throws.
    MethodBinding out;
    out.component = str("component");
    out.method = str("method");
    Object* target = nullptr;
    {
        DecodeContext::Scope s(c, "target");
        if (!j.contains("target") || !j["target"].is_string()) c.fail("the path of the target object");
        const std::string& t = j["target"].get_ref<const std::string&>();
        if (!t.empty() && t.front() == '@') {
            // "@Canvas" is stored as "Canvas". Only the type has to be registered; no object needs
            // to carry it yet.
            out.targetType = t.substr(1);
            if (!TypeRegistry::global().find(out.targetType)) c.fail("\"@Type\" with a registered component type, not \"" + t + "\"");
        } else {
            target = detail::decodeObjectRef(j["target"], c);
            // With a null result refused too, a decoded binding starts with either a target object
            // or a target type.
            if (!target) c.fail("the path of the target object");
        }
    }
    fill(out, target, j.contains("arg") ? j["arg"] : json(nullptr), c);
    b = std::move(out);
}

}  // namespace sk
