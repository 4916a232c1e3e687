#pragma once
// engine/core: a scene — the tree of objects that is loaded, played and unloaded as one.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace sk {

class Scene {
public:
    explicit Scene(std::string name = "Untitled", int buildIndex = -1) : name_(std::move(name)), buildIndex_(buildIndex) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    void setIdentity(std::string name, int buildIndex) { name_ = std::move(name); buildIndex_ = buildIndex; }

    // Makes an object owned by this scene, under `parent` or at the root. No lifecycle runs here: the engine does
    // that when the object joins the running game (Engine::createObject, instantiate, scene loads).
    Object* makeObject(std::string name, Object* parent = nullptr);
    const std::vector<Object*>& roots() const { return roots_; }
    std::size_t objectCount() const { return pool_.size(); }

    // An object by a path of names from a root: "Garage/Buttons/Next". The first match in scene order wins.
    Object* find(std::string_view path) const;
    // Visits every object depth first, parents before children, roots in order.
    void forEach(const std::function<void(Object&)>& fn) const;
    template <class T> T* findFirst(bool includeInactive = false) const {
        T* found = nullptr;
        visitUntil([&](Object& o) {
            if (!includeInactive && !o.activeInHierarchy()) return false;
            found = o.getComponent<T>();
            return found != nullptr;
        });
        return found;
    }
    template <class T> std::vector<T*> findAll(bool includeInactive = false) const {
        std::vector<T*> out;
        forEach([&](Object& o) {
            if (!includeInactive && !o.activeInHierarchy()) return;
            for (T* t : o.getComponents<T>()) out.push_back(t);
        });
        return out;
    }
    Component* findFirst(const TypeInfo& type, bool includeInactive = false) const;
    std::vector<Object*> findWithTag(std::string_view tag) const;  // active objects only

    // Moves an object (and its subtree) from this scene into another one, as a root there.
    void moveTo(Object* root, Scene& other);
    // Deletes an object and its subtree now. The engine runs their callbacks first.
    void erase(Object* root);

private:
    friend class Object;
    bool visitUntil(const std::function<bool(Object&)>& fn) const;
    void removeRoot(Object* o);
    void addRoot(Object* o, int index = -1);
    std::unique_ptr<Object> take(Object* o);

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Object>> pool_;
    std::vector<Object*> roots_;
};

}  // namespace sk
