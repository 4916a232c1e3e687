/*
 * Builds object trees from JSON in two passes. The first makes objects, sets their transforms,
 * adds components and queues the component fields in pending_; applyFields() then decodes the
 * queue, when the objects a reference may name exist, even those later in the file. A template is
 * built from its own description and then overlaid with the placement that named it. The queue
 * points into the JSON, so the documents must stay alive and unchanged until applyFields()
 * returns.
 */
#include "engine/io/SceneBuilder.h"

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/io/Prefab.h"

namespace sk {
namespace {

using nlohmann::json;

std::string child(const std::string& pointer, const std::string& key) { return pointer + "/" + key; }
std::string child(const std::string& pointer, std::size_t i) { return pointer + "/" + std::to_string(i); }

// Objects below `parent` (which sits this many levels down).
int levelOf(const Object* parent) {
    // Counts parent itself: 0 for null, 1 for a root object, 2 for its child.
    int n = 0;
    for (const Object* o = parent; o; o = o->parent()) ++n;
    return n;
}

// An error raised while decoding a value keeps the file it came from (a template or asset read on the way), and
// says where that file was used; an error in the value itself is reported in this file.
DataError inFile(const DataError& e, const std::string& file) {
    if (e.file().empty()) return DataError(file, e.pointer(), e.expected());
    return e;
}

// Turns the path in a reference field into an object. "/Hud/Score" is sought as Hud/Score from the
// root of scene_, then in the engine's kept scene if there is a current engine. Without the slash
// it is sought under base_ alone or, when base_ is null, in the same two scenes.
class LoadContext : public DecodeContext {
public:
    LoadContext(Scene& scene, Object* base, bool lenient) : scene_(scene), base_(base), lenient_(lenient) {}
    Object* resolveObject(std::string_view path) override {
        Object* o = nullptr;
        if (!path.empty() && path.front() == '/') {
            o = scene_.find(path.substr(1));
            if (!o)
                if (Engine* e = Engine::tryCurrent()) o = e->keptScene().find(path.substr(1));
        } else if (base_) {
            o = base_->find(path);
        } else {
            o = scene_.find(path);
            if (!o)
                if (Engine* e = Engine::tryCurrent()) o = e->keptScene().find(path);
        }
        // Checking a template on its own: what it names outside itself is only known where it is placed.
        if (!o && lenient_ && (!base_ || (!path.empty() && path.front() == '/'))) return nullptr;
        // A relative path that misses under base_ fails even in lenient mode: a template has to
        // contain what it names that way.
        if (!o) fail("no object at \"" + std::string(path) + "\"");
        return o;
    }

private:
    Scene& scene_;
    Object* base_;
    bool lenient_;
};

}  // namespace

SceneBuilder::SceneBuilder(Scene& target, Scene* pathScene) : target_(target), pathScene_(pathScene ? pathScene : &target) {}

// base is handed down unchanged to children, so a whole tree resolves its relative references from
// the same object; null means the scene root.
Object* SceneBuilder::build(const json& j, Object* parent, const std::string& file, const std::string& pointer, Object* base) {
    if (!j.is_object()) throw DataError(file, pointer, "expected an object description");
    if (j.contains("template")) return buildTemplate(j, parent, file, pointer, base);
    return buildPlain(j, parent, file, pointer, base, nullptr);
}

// Keys that are absent leave the transform as it is, so a placement that gives just "position"
// keeps the template's rotation and scale.
void SceneBuilder::applyTransform(Object* o, const json& j, const std::string& file, const std::string& pointer) {
    struct Ctx : DecodeContext {
        Object* resolveObject(std::string_view) override { fail("no references here"); }
    } ctx;
    ctx.pointer = pointer;
    auto& t = o->transform();
    if (j.contains("position")) {
        DecodeContext::Scope s(ctx, "position");
        glm::vec3 p;
        try { Codec<glm::vec3>::decode(p, j["position"], ctx); } catch (const DataError& e) { throw DataError(file, e.pointer(), e.expected()); }
        t.setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        DecodeContext::Scope s(ctx, "rotation");
        glm::quat q;
        try { Codec<glm::quat>::decode(q, j["rotation"], ctx); } catch (const DataError& e) { throw DataError(file, e.pointer(), e.expected()); }
        t.setLocalRotation(q);
    }
    if (j.contains("scale")) {
        DecodeContext::Scope s(ctx, "scale");
        glm::vec3 sc;
        try {
            // A single number scales all three axes: 2 becomes (2, 2, 2).
            if (j["scale"].is_number()) {
                float uniform = 1.0f;
                Codec<float>::decode(uniform, j["scale"], ctx);
                sc = glm::vec3(uniform);
            } else {
                Codec<glm::vec3>::decode(sc, j["scale"], ctx);
            }
        } catch (const DataError& e) { throw DataError(file, e.pointer(), e.expected()); }
        t.setLocalScale(sc);
    }
}

// With existing null, makes a new object under parent. Otherwise lays j over existing: name, tag,
// active and transform replace what is there when given, while components and children are added
// to those it already has.
Object* SceneBuilder::buildPlain(const json& j, Object* parent, const std::string& file, const std::string& pointer, Object* base,
                                 Object* existing) {
    static const char* known[] = {"name", "tag", "active", "position", "rotation", "scale", "components", "children", "template", "set"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok)
            throw DataError(file, child(pointer, it.key()),
                            "an object key (name, tag, active, position, rotation, scale, components, children, template, set)");
    }
    Object* o = existing;
    // levelOf(parent) is the number of objects above the new one. An existing object was checked
    // when buildRoot made it.
    if (!o && levelOf(parent) >= kMaxObjectDepth)
        throw DataError(file, pointer, "objects nested at most " + std::to_string(kMaxObjectDepth) + " deep");
    if (!o) {
        std::string name = "Object";
        if (j.contains("name")) {
            // Paths separate names with '/', so a name containing one could not be found by path.
            if (!j["name"].is_string() || j["name"].get<std::string>().find('/') != std::string::npos)
                throw DataError(file, child(pointer, "name"), "a name (a string without '/')");
            name = j["name"].get<std::string>();
        }
        o = target_.makeObject(name, parent);
    } else if (j.contains("name")) {
        if (!j["name"].is_string() || j["name"].get<std::string>().find('/') != std::string::npos)
            throw DataError(file, child(pointer, "name"), "a name (a string without '/')");
        o->setName(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) throw DataError(file, child(pointer, "tag"), "a tag (a string)");
        o->setTag(j["tag"].get<std::string>());
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) throw DataError(file, child(pointer, "active"), "true or false");
        o->activeSelf_ = j["active"].get<bool>();
    }
    applyTransform(o, j, file, pointer);
    Object* myBase = base;
    if (j.contains("components")) addComponents(o, j["components"], file, child(pointer, "components"), myBase);
    if (auto kidsAt = j.find("children"); kidsAt != j.end()) {
        const json& kids = *kidsAt;
        std::string kp = child(pointer, "children");
        if (!kids.is_array()) throw DataError(file, kp, "a list of objects");
        // One buffer for the children's pointers: build() copies what it keeps.
        kp += '/';
        std::size_t stem = kp.size();
        for (std::size_t i = 0; i < kids.size(); ++i) {
            // Cuts off the last index: ".../children/9" goes back to ".../children/" before "10"
            // is added.
            kp.resize(stem);
            kp += std::to_string(i);
            build(kids[i], o, file, kp, myBase);
        }
    }
    if (j.contains("set") && !existing) throw DataError(file, child(pointer, "set"), "\"set\" only with a \"template\"");
    return o;
}

void SceneBuilder::addComponents(Object* o, const json& list, const std::string& file, const std::string& pointer, Object* base) {
    if (!list.is_array()) throw DataError(file, pointer, "a list of components");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        std::string cp = child(pointer, i);
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            throw DataError(file, cp, "a component: {\"type\": \"Name\", fields...}");
        const std::string& typeName = c["type"].get_ref<const std::string&>();
        const TypeInfo* type = TypeRegistry::global().find(typeName);
        if (!type || !type->create) throw DataError(file, child(cp, "type"), "a known component type, not \"" + typeName + "\"");
        auto comp = type->create();
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) throw DataError(file, child(cp, "enabled"), "true or false");
            comp->setEnabled(c["enabled"].get<bool>());
        }
        Component* raw = o->addComponent(std::move(comp));
        // The fields wait, since a reference may name an object not built yet. The JSON is kept by
        // address, not copied; file and pointer go along for error messages.
        pending_.push_back({Ref<Component>(raw), &c, file, std::move(cp), Ref<Object>(base), base != nullptr});
    }
}

Object* SceneBuilder::buildTemplate(const json& j, Object* parent, const std::string& file, const std::string& pointer, Object* base) {
    if (!j["template"].is_string()) throw DataError(file, child(pointer, "template"), "the name of a template");
    std::string name = j["template"].get<std::string>();
    // Counts templates being expanded inside one another, so one that places itself ends in an
    // error instead of endless recursion.
    if (++depth_ > 16) throw DataError(file, child(pointer, "template"), "templates nested less than 16 deep (is one placing itself?)");
    std::shared_ptr<Prefab> prefab;
    try {
        prefab = Assets::get<Prefab>(name);
    } catch (const DataError& e) {
        --depth_;
        // An error without a file is reported at this placement. One that names a file keeps it
        // and its pointer, and the text gains the place that used the template.
        if (e.file().empty()) throw DataError(file, child(pointer, "template"), e.expected());
        throw DataError(e.file(), e.pointer(), e.expected() + " (used by " + file + " at " + child(pointer, "template") + ")");
    }
    if (!prefab) throw DataError(file, child(pointer, "template"), "a template in assets/templates, not \"" + name + "\"");
    // The template's own description, with references relative to its root.
    Object* root = buildRoot(prefab->data, parent, prefab->file, name);
    // Lowered before the placement is applied, so templates side by side, or added as extra
    // children, do not add up; nesting inside template descriptions does.
    --depth_;
    // The placement: name, tag, transform, extra children and components, and field overrides.
    buildPlain(j, parent, file, pointer, base, root);
    if (j.contains("set")) {
        const json& sets = j["set"];
        std::string sp = child(pointer, "set");
        if (!sets.is_object()) throw DataError(file, sp, "{\"path inside the template\": {\"Component\": {fields}}}");
        for (auto it = sets.begin(); it != sets.end(); ++it) {
            std::string op = child(sp, it.key());
            Object* target = root->find(it.key());
            if (!target) throw DataError(file, op, "a path inside template \"" + name + "\"");
            if (!it.value().is_object()) throw DataError(file, op, "{\"Component\": {fields}}");
            for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
                const TypeInfo* type = TypeRegistry::global().find(ct.key());
                // "set" changes components the object already has; it does not add any.
                Component* comp = type ? target->getComponent(*type) : nullptr;
                if (!comp) throw DataError(file, child(op, ct.key()), "a component that \"" + it.key() + "\" has");
                // Queued behind the template's own fields, so it is decoded later and wins: with a
                // field at 1 in the template and 5 here, 1 is set first, then 5. References start
                // at the placing file's base, not at the template's root.
                pending_.push_back({Ref<Component>(comp), &ct.value(), file, child(op, ct.key()), Ref<Object>(base), base != nullptr});
            }
        }
    }
    return root;
}

// Builds a description that stands by itself, such as a template's. A plain root becomes its own
// base, so relative references stay inside the tree and each copy points to its own parts.
Object* SceneBuilder::buildRoot(const json& j, Object* parent, const std::string& file, const std::string& fallbackName) {
    if (!j.is_object()) throw DataError(file, "", "an object description");
    if (j.contains("template")) return build(j, parent, file, "", nullptr);
    std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : fallbackName;
    // buildPlain skips this check for an object that already exists, so it is made here.
    if (levelOf(parent) >= kMaxObjectDepth)
        throw DataError(file, "", "objects nested at most " + std::to_string(kMaxObjectDepth) + " deep (with the objects it is placed under)");
    Object* root = target_.makeObject(name, parent);
    buildPlain(j, parent, file, "", root, root);
    return root;
}

// Must run after the last build call, as objects made later could not be found. After a throw,
// earlier fields stay set and the queue is partly used up, so the pass cannot simply be repeated.
void SceneBuilder::applyFields() {
    for (auto& p : pending_) {
        Component* c = p.component.get();
        if (!c) continue;
        Object* base = p.hasBase ? p.base.get() : nullptr;
        LoadContext ctx(*pathScene_, base, lenientOutside_);
        // Each record is read once (the list is dropped after this pass, or with the builder when it throws).
        ctx.pointer = std::move(p.pointer);
        ctx.file = std::move(p.file);
        const TypeInfo& type = c->type();
        void* self = type.self(c);
        try {
            // nlohmann::json keeps keys sorted by default, so setters run in name order, whatever
            // the order in the file.
            for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
                if (it.key() == "type" || it.key() == "enabled") continue;
                DecodeContext::Scope s(ctx, it.key());
                const FieldInfo* f = type.field(it.key());
                if (!f) ctx.fail(type.name + " has no field \"" + it.key() + "\"");
                if (!f->set) ctx.fail("\"" + it.key() + "\" of " + type.name + " is read-only");
                f->set(self, it.value(), ctx);
            }
        } catch (const DataError& e) {
            throw inFile(e, ctx.file);
        }
    }
    pending_.clear();
}

std::unique_ptr<Scene> buildScene(const json& doc, const std::string& file, const std::string& name, int buildIndex) {
    auto scene = std::make_unique<Scene>(name, buildIndex);
    if (!doc.is_object()) throw DataError(file, "", "a scene: {\"objects\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects") throw DataError(file, "/" + it.key(), "a scene key (objects)");
    if (!doc.contains("objects") || !doc["objects"].is_array()) throw DataError(file, "/objects", "a list of objects");
    SceneBuilder b(*scene);
    const json& objs = doc["objects"];
    // The null base makes relative references in a scene file start at the scene root. All objects
    // are built before applyFields(), so the first may refer to the last.
    for (std::size_t i = 0; i < objs.size(); ++i) b.build(objs[i], nullptr, file, "/objects/" + std::to_string(i), nullptr);
    b.applyFields();
    return scene;
}

}  // namespace sk
