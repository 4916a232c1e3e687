#pragma once
// engine/core: scene objects — name, tag, active flag, parent and children, transform and components.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace sk {

class Scene;

namespace detail {

// dynamic_cast<T*> of a component, with the answer kept per dynamic type: a type's subobjects sit at fixed offsets,
// so after the first look a lookup by type is a probe of a small table instead of a walk of the class hierarchy
// (which compares type names as strings). Each thread keeps its own tables, so engines on two threads share nothing.
template <class T>
struct ComponentCast {
    static constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
    struct Slot {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = kNotOne;
    };
    static constexpr std::size_t kSlots = 64;  // more component types than this are looked up uncached
    static inline thread_local Slot slots[kSlots];

    static T* of(Component* c) {
        if constexpr (!std::is_base_of_v<Component, T>) {
            return dynamic_cast<T*>(c);
        } else {
            const std::type_info* type = &typeid(*c);
            std::size_t i = (reinterpret_cast<std::uintptr_t>(type) * 0x9E3779B97F4A7C15ull) >> 58;
            for (std::size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) % kSlots) {
                Slot& slot = slots[i];
                if (slot.type == type)
                    return slot.offset == kNotOne ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + slot.offset);
                if (!slot.type) {
                    T* t = dynamic_cast<T*>(c);
                    slot.type = type;
                    slot.offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : kNotOne;
                    return t;
                }
            }
            return dynamic_cast<T*>(c);
        }
    }
};

}  // namespace detail

class Object : public Tracked {
public:
    Object(std::string name = "Object");
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // Own flag, and whether it and all its ancestors are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Object* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // A descendant by a path of names, "Buttons/Next".
    Object* find(std::string_view path) const;
    // Moves under `parent` (nullptr: to the scene root). keepWorldPose keeps the world position, rotation and scale.
    void setParent(Object* parent, bool keepWorldPose = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    bool isDescendantOf(const Object* ancestor) const;
    // The path of names from the scene root.
    std::string path() const;

    Scene* scene() const { return scene_; }

    // Components.
    template <class T, class... A>
    T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c) { return attach(std::move(c)); }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = detail::ComponentCast<T>::of(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroying_)
                if (auto* t = detail::ComponentCast<T>::of(c.get())) out.push_back(t);
        return out;
    }
    Component* getComponent(const TypeInfo& type) const;
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (Object* ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (Object* ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        getComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // Destroys the object (and its children) at the end of this frame, or after a delay of game time.
    static void destroy(Object* object, float delaySeconds = 0.0f);
    // Removes one component at the end of this frame.
    static void destroy(Component* component);
    bool destroyRequested() const { return destroyRequested_; }

    // Keeps the object (it must be a root) when a new scene is loaded.
    void keepAcrossLoads();

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class SceneBuilder;
    Component* attach(std::unique_ptr<Component> c);
    void detachFromParent();
    void propagateActive(bool wasActive);

    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    Transform transform_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
};

template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren(bool includeInactive) const {
    return object_->getComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::getComponentInParent() const { return object_->getComponentInParent<T>(); }
template <class T> std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    return object_->getComponentsInChildren<T>(includeInactive);
}

}  // namespace sk
