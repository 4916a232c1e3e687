/*
 * Turns templates and live objects into placed copies, with JSON descriptions as the form they
 * share. A description is built in a staging scene, then moved to its destination, parented,
 * positioned and finally brought to life. Cloning first describes the original and then takes the
 * same path, so a copy carries just what describe() writes.
 */
#include "engine/io/Prefab.h"

#include <algorithm>
#include <vector>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"
#include "engine/io/SceneBuilder.h"

namespace sk {

using nlohmann::json;

std::shared_ptr<Prefab> Prefab::load(const std::string& name) {
    auto p = std::make_shared<Prefab>();
    p->file = "assets/templates/" + name + ".json";
    p->data = readAssetJson("templates/" + name + ".json");
    if (!p->data.is_object()) throw DataError(p->file, "", "an object description");
    // Build it once, off stage, so that a bad template fails the load of the scene that names it (with its own file
    // in the message) instead of failing later, when a copy is placed in a running scene. A template that names
    // itself on the way is read without this check the second time; its nesting limit catches the loop.
    static thread_local std::vector<std::string> checking;
    if (std::find(checking.begin(), checking.end(), name) != checking.end()) return p;
    checking.push_back(name);
    // Drops the name on a throw too; left behind, it would make later loads of this template on
    // this thread skip the check.
    struct Pop {
        ~Pop() { checking.pop_back(); }
    } pop;
    Scene staging("Staging", -1);
    SceneBuilder b(staging);
    b.setLenientOutside(true);
    b.buildRoot(p->data, nullptr, p->file, name);
    // Field and reference errors show up in this pass, so building the objects alone would let
    // them through.
    b.applyFields();
    return p;
}

namespace {

// Names objects relative to the root being described; anything outside is named from the scene root.
class RelativePaths : public EncodeContext {
public:
    explicit RelativePaths(const Object& root) : root_(root) {}
    // o must not be null. For a root Car, the wheel at Car/Body/Wheel becomes "Body/Wheel", which
    // resolves inside the copy when it is built; an object outside gets a leading slash and is
    // sought from the scene root.
    json pathOf(const Object* o) override {
        if (o == &root_) return ".";
        if (o->isDescendantOf(&root_)) {
            std::string p = o->name();
            for (const Object* a = o->parent(); a && a != &root_; a = a->parent()) p = a->name() + "/" + p;
            return p;
        }
        return "/" + o->path();
    }

private:
    const Object& root_;
};

json describe(const Object& o, EncodeContext& ctx) {
    json j;
    j["name"] = o.name();
    j["tag"] = o.tag();
    j["active"] = o.activeSelf();
    auto& t = o.transform();
    glm::vec3 p = t.localPosition(), s = t.localScale();
    glm::quat q = t.localRotation();
    j["position"] = {p.x, p.y, p.z};
    j["rotation"] = {q.x, q.y, q.z, q.w};
    j["scale"] = {s.x, s.y, s.z};
    json comps = json::array();
    for (auto& c : o.components()) {
        const TypeInfo& type = c->type();
        // SceneBuilder makes components through create, so a type without it could not be read
        // back.
        if (!type.create) continue;
        json cj;
        cj["type"] = type.name;
        cj["enabled"] = c->enabled();
        const void* self = type.self(const_cast<Component*>(c.get()));
        // applyFields() rejects a field without a setter, so writing one would make the
        // description unreadable.
        for (const auto& f : type.fields)
            if (!f.readOnly && !f.isStatic && f.set) cj[f.name] = f.get(self, ctx);
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    json kids = json::array();
    for (Object* ch : o.children()) kids.push_back(describe(*ch, ctx));
    j["children"] = std::move(kids);
    return j;
}

Object* place(const json& data, const std::string& file, Object* parent, const glm::vec3* position, const glm::quat* rotation) {
    Engine& e = Engine::current();
    // A failed build dies here with its half-made tree, leaving the destination scene untouched.
    Scene staging("Staging", -1);
    Object* root = nullptr;
    try {
        // References that leave the copy are looked up in the active scene, since staging holds
        // nothing but the copy.
        SceneBuilder b(staging, &e.activeScene());
        root = b.buildRoot(data, nullptr, file, "Object");
        b.applyFields();
    } catch (const DataError& err) {
        Log::error("Cannot copy template: {}", err.what());
        return nullptr;
    }
    Scene& dest = parent && parent->scene() ? *parent->scene() : e.activeScene();
    staging.moveTo(root, dest);
    if (parent) root->setParent(parent, false);
    // World placement comes after parenting, since a later change of parent could shift it.
    if (position) root->transform().setPosition(*position);
    if (rotation) root->transform().setRotation(*rotation);
    e.bringToLife(root);
    return root;
}

}  // namespace

json describeObject(const Object& root) {
    RelativePaths ctx(root);
    return describe(root, ctx);
}

Object* instantiate(const Prefab& prefab, glm::vec3 position, glm::quat rotation, Object* parent) {
    return place(prefab.data, prefab.file, parent, &position, &rotation);
}

Object* instantiate(const Prefab& prefab, Object* parent) { return place(prefab.data, prefab.file, parent, nullptr, nullptr); }

Object* instantiate(const json& description, const std::string& file, Object* parent) {
    return place(description, file, parent, nullptr, nullptr);
}

Object* cloneObject(Object& original, glm::vec3 position, glm::quat rotation, Object* parent) {
    json data = describeObject(original);
    // Renaming does not break references inside the copy, as relative paths leave out the root's
    // name.
    data["name"] = original.name() + "(Clone)";
    return place(data, "copy of " + original.path(), parent, &position, &rotation);
}

}  // namespace sk
