#pragma once
// engine/ui: a call of a described method set up in data — a button's press, release or click, an animation
// event. Written as {"target": "Path/To/Object", "component": "InputManager", "method": "Accelerate", "arg": 1};
// "arg" is left out for methods without one and is an object path for methods that take an object. The target,
// the component type, the method and the argument's kind are checked when the data is read. A target written
// "@Type" is looked up when the binding fires: the first object in the running scenes with a component of that
// type (for objects that are made at run time, such as the player's car).
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflect.h"

namespace sk {

class Component;

struct MethodBinding {
    Ref<Object> target;
    std::string component;   // type name of the component on target
    std::string method;
    json arg;                // null, or the argument (an object argument lives in objectArg)
    Ref<Object> objectArg;
    std::string targetType;  // "@Type" targets: the type to look for when the binding fires

    // A checked binding made in code; throws DataError when the target lacks the component or method, or the
    // argument does not suit the method.
    static MethodBinding make(Object* target, std::string component, std::string method, json arg = nullptr);

    // Calls the method. A missing target or component, or an error inside the method, is logged and ends only
    // this call.
    void invoke() const;
    // The component it would call now, or nullptr.
    Component* resolve() const;
};

template <>
struct Codec<MethodBinding> {
    static json encode(const MethodBinding& b, EncodeContext& c);
    static void decode(MethodBinding& b, const json& j, DecodeContext& c);
    static constexpr const char* name = "method binding";
};

}  // namespace sk
