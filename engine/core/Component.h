#pragma once
// engine/core: the base of every behaviour attached to an object, with its lifecycle callbacks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Reflect.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace sk {

class Object;
class Transform;

struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};  // points from the other collider toward this one
    float separation = 0.0f;
};

// A collision as one side sees it.
struct Collision {
    Ref<Object> other;              // the other collider's object
    Ref<Component> otherCollider;   // the other collider
    Ref<Object> otherBody;          // the object of the other rigid body, when there is one
    Ref<Component> thisCollider;    // this side's collider
    std::vector<ContactPoint> contacts;
    glm::vec3 relativeVelocity{0.0f};  // this side's velocity minus the other's, at the first contact, before impact
    glm::vec3 impulse{0.0f};
};

// Puts the standard members of a component into its class: its type name and its description.
#define SK_COMPONENT(T)                                                                    \
public:                                                                                    \
    static constexpr const char* kTypeName = #T;                                           \
    const ::sk::TypeInfo& type() const override { return ::sk::typeOf<T>(); }

class Component : public Tracked {
public:
    static constexpr const char* kTypeName = "Component";
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const TypeInfo& type() const { return typeOf<Component>(); }

    Object& object() const { return *object_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Finding partners.
    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const;
    template <class T> T* getComponentInParent() const;
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    // Delayed calls by method name, in game (scaled) time.
    void invoke(std::string_view method, float delaySeconds);
    void invokeRepeating(std::string_view method, float delaySeconds, float periodSeconds);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;
    // Calls a described method by name now; false when the type has none of that name.
    bool callMethod(std::string_view method, const json& arg = nullptr);

    // Waiting routines, stopped with the component or when its object goes inactive.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    // Lifecycle. Order within a frame: physics steps (onPhysicsStep, then contacts), onFrame, delayed calls and
    // routines, onLateFrame.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    // The per-step and per-frame callbacks left as they are here note that, and the engine calls them no more
    // (most components have none; hundreds of empty calls a frame add up in a fast headless run).
    virtual void onPhysicsStep() { unused_ |= kNoPhysicsStep; }
    virtual void onFrame() { unused_ |= kNoFrame; }
    virtual void onLateFrame() { unused_ |= kNoLateFrame; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Contact events the same way: a resting pile of scenery makes one every step that nobody reads.
    virtual void onCollisionEnter(const Collision&) { unused_ |= kNoCollisionEnter; }
    virtual void onCollisionStay(const Collision&) { unused_ |= kNoCollisionStay; }
    virtual void onCollisionExit(const Collision&) { unused_ |= kNoCollisionExit; }
    virtual void onTriggerEnter(Component& /*otherCollider*/) { unused_ |= kNoTriggerEnter; }
    virtual void onTriggerStay(Component& /*otherCollider*/) { unused_ |= kNoTriggerStay; }
    virtual void onTriggerExit(Component& /*otherCollider*/) { unused_ |= kNoTriggerExit; }

    // Bits of the callbacks above that are left empty (learnt at their first call).
    static constexpr std::uint16_t kNoPhysicsStep = 1, kNoFrame = 2, kNoLateFrame = 4, kNoCollisionEnter = 8,
                                   kNoCollisionStay = 16, kNoCollisionExit = 32, kNoTriggerEnter = 64,
                                   kNoTriggerStay = 128, kNoTriggerExit = 256;

private:
    friend class Object;
    friend class Scene;
    friend class Engine;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    std::uint16_t unused_ = 0;  // callbacks that are the empty ones above
    bool enableCalled_ = false;  // onEnable ran and onDisable has not
    bool destroying_ = false;
    int liveIndex_ = -1;  // slot in the engine's list of components that get frame callbacks
};

}  // namespace sk

// Components and objects are used together; including either gives both.
#include "engine/core/Object.h"
