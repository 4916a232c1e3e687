/*
 * Maintains the tree of scene objects and the components on them. An object with a parent is
 * listed in that parent's children, and one without in its scene's roots; reparenting takes it out
 * of one list before entering the other. These links are plain pointers, while components are
 * owned by their object. Changes that matter to a running game are passed to the engine, but only
 * when one exists and reports the object as live.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace sk {

Object::Object(std::string name) : name_(std::move(name)), transform_(*this) {}

Object::~Object() {
    // Components go first, while their object is still whole.
    for (auto& c : components_) c->kill();
    // Every component's token is already dead here, so a component destructor that follows a Ref
    // to a sibling finds it gone rather than half destroyed. The object's own token is killed
    // last, so Refs to the object still resolve meanwhile.
    components_.clear();
    kill();
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void Object::setActive(bool active) {
    if (activeSelf_ == active) return;
    // The engine is told only when the effective state flips: switching an object on under an
    // inactive parent changes its own flag and nothing else.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    if (was != now)
        if (Engine* e = Engine::tryCurrent(); e && e->isLive(this)) e->activationChanged(this, now);
}

// Walks from this object one name at a time. Empty parts and "." are skipped, ".." climbs to the
// parent, and the first child with a matching name wins. "../Next" therefore finds a sibling, and
// an empty path returns the object itself.
Object* Object::find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Object* next = nullptr;
        for (Object* ch : cur->children_)
            if (ch->name_ == part) { next = ch; break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Object*>(cur);
}

// An object does not count as its own descendant, which is why setParent tests for itself
// separately.
bool Object::isDescendantOf(const Object* ancestor) const {
    for (const Object* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

// Leaves the object in no list but keeps scene_, so the caller can still add it as a root or under
// a new parent.
void Object::detachFromParent() {
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_ = nullptr;
    } else if (scene_) {
        scene_->removeRoot(this);
    }
}

void Object::setParent(Object* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    if (parent == this || (parent && parent->isDescendantOf(this))) return;  // would make a cycle
    // The world pose and active state depend on the parent chain, so they are read before any link
    // changes.
    glm::vec3 pos = transform_.position();
    glm::quat rot = transform_.rotation();
    glm::vec3 scale = transform_.lossyScale();
    bool was = activeInHierarchy();

    if (parent && scene_ && parent->scene_ && parent->scene_ != scene_) {
        // Joining an object of another scene (the kept one): move the subtree there first.
        Scene* target = parent->scene_;
        // A child is first made a root of its present scene, so that moveTo is handed an object
        // without a parent, as it is in keepAcrossLoads.
        if (parent_) {
            detachFromParent();
            scene_->addRoot(this);
        }
        scene_->moveTo(this, *target);
    }
    detachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    else if (scene_) scene_->addRoot(this);
    transform_.markChanged();  // a new parent moves the world pose even when the local one stays

    if (keepWorldPose) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        // World scale is divided by the parent's per axis: 6 under a parent of 2 gives a local 3.
        // A parent axis near zero counts as 1 to avoid dividing by zero.
        glm::vec3 ps = parent ? parent->transform_.lossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) ps[i] = std::abs(ps[i]) < 1e-12f ? 1.0f : ps[i];
        transform_.setLocalScale(scale / ps);
    }
    bool now = activeInHierarchy();
    if (was != now)
        if (Engine* e = Engine::tryCurrent(); e && e->isLive(this)) e->activationChanged(this, now);
}

// Returns -1 for an object that is in neither a parent's nor a scene's list.
int Object::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots() : std::vector<Object*>{});
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void Object::setSiblingIndex(int index) {
    std::vector<Object*>* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    list->erase(std::remove(list->begin(), list->end(), this), list->end());
    // The index counts positions with this object already taken out. Moving A of [A, B, C] to 2
    // gives [B, C, A], and 99 is clamped to the same place.
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, this);
}

std::string Object::path() const {
    std::string p = name_;
    for (const Object* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

Component* Object::attach(std::unique_ptr<Component> c) {
    // The owner is set before the engine hears of the component, so code reached from
    // componentAttached can already use it.
    c->object_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (Engine* e = Engine::tryCurrent(); e && e->isLive(this)) e->componentAttached(raw);
    return raw;
}

// Components already marked for destruction are passed over, as in the template lookups.
Component* Object::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->destroying_ && c->type().isA(type)) return c.get();
    return nullptr;
}

void Object::destroy(Object* object, float delaySeconds) {
    if (!object) return;
    Engine::current().requestDestroy(object, delaySeconds);
}

void Object::destroy(Component* component) {
    if (!component) return;
    Engine::current().requestDestroy(component);
}

void Object::keepAcrossLoads() {
    Engine& e = Engine::current();
    // Does nothing for a child, an object outside a scene, or one already kept.
    if (parent_ || !scene_ || scene_ == &e.keptScene()) return;
    scene_->moveTo(this, e.keptScene());
}

}  // namespace sk
