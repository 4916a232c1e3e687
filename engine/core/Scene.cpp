/*
 * Owns a scene's objects and edits and searches their tree. Ownership sits in pool_, while roots_
 * and the parent and child links are plain pointers, so a change to one has to be matched in the
 * other. Searches go through visitUntil, which walks down from roots_. Moving or erasing a subtree
 * first unlinks its top, then lists its objects, then passes them one by one through take.
 */
#include "engine/core/Scene.h"

#include <algorithm>

namespace sk {

Scene::~Scene() {
    // Children before parents, so no object outlives the list its parent keeps of it.
    roots_.clear();
    while (!pool_.empty()) pool_.pop_back();
}

Object* Scene::makeObject(std::string name, Object* parent) {
    auto o = std::make_unique<Object>(std::move(name));
    Object* raw = o.get();
    raw->scene_ = this;
    pool_.push_back(std::move(o));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    } else {
        roots_.push_back(raw);
    }
    return raw;
}

Object* Scene::find(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // "Garage/Buttons/Next" looks for "Buttons/Next" under a root named "Garage"; if that fails,
    // later roots of the same name are tried.
    for (Object* r : roots_) {
        if (r->name() != first) continue;
        if (Object* o = r->find(rest)) return o;
    }
    return nullptr;
}

bool Scene::visitUntil(const std::function<bool(Object&)>& fn) const {
    // Pushed in reverse so the first comes off first: roots A, B with children C, D under A give
    // A, C, D, B. Children are read after fn returns, so fn must not delete the object it gets.
    std::vector<Object*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (fn(*o)) return true;
        const auto& ch = o->children();
        for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

void Scene::forEach(const std::function<void(Object&)>& fn) const {
    visitUntil([&](Object& o) {
        fn(o);
        return false;
    });
}

Component* Scene::findFirst(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    visitUntil([&](Object& o) {
        // Skips only this object; the walk still goes on to its children.
        if (!includeInactive && !o.activeInHierarchy()) return false;
        found = o.getComponent(type);
        return found != nullptr;
    });
    return found;
}

std::vector<Object*> Scene::findWithTag(std::string_view tag) const {
    std::vector<Object*> out;
    forEach([&](Object& o) {
        if (o.tag() == tag && o.activeInHierarchy() && !o.destroyRequested()) out.push_back(&o);
    });
    return out;
}

void Scene::removeRoot(Object* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

void Scene::addRoot(Object* o, int index) {
    // The default -1, or an index past the end, appends.
    if (index < 0 || index >= static_cast<int>(roots_.size())) roots_.push_back(o);
    else roots_.insert(roots_.begin() + index, o);
}

std::unique_ptr<Object> Scene::take(Object* o) {
    auto it = std::find_if(pool_.begin(), pool_.end(), [o](const auto& p) { return p.get() == o; });
    if (it == pool_.end()) return nullptr;
    // Emptying the slot first lets the last entry fill it: taking B from A, B, C, D leaves A, D,
    // C.
    std::unique_ptr<Object> out = std::move(*it);
    *it = std::move(pool_.back());
    pool_.pop_back();
    return out;
}

void Scene::moveTo(Object* root, Scene& other) {
    if (&other == this) return;
    if (!root->parent()) removeRoot(root);
    else root->detachFromParent();
    std::vector<Object*> subtree{root};
    // Indexed because the list grows, and may reallocate, during the loop.
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Object* ch : subtree[i]->children()) subtree.push_back(ch);
    for (Object* o : subtree) {
        auto owned = take(o);
        o->scene_ = &other;
        if (owned) other.pool_.push_back(std::move(owned));
    }
    other.addRoot(root);
}

void Scene::erase(Object* root) {
    root->detachFromParent();
    std::vector<Object*> subtree{root};
    for (std::size_t i = 0; i < subtree.size(); ++i)
        for (Object* ch : subtree[i]->children()) subtree.push_back(ch);
    // Deepest first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        (*it)->children_.clear();
        // The object is deleted as owned leaves scope, on each pass.
        auto owned = take(*it);
    }
}

}  // namespace sk
