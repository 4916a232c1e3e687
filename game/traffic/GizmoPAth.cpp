/*
 * Redraws the path every frame while the shared flag is set: the nodes are gathered again, then
 * reusable line and ball pieces are placed over them. The pieces hang under a separate root made
 * at the first draw, so they are not gathered as nodes. Clearing the flag hides that root and
 * keeps its pieces for the next time.
 */
#include "game/traffic/GizmoPAth.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshShapes.h"

namespace sk {

namespace {

// A parent comes before its children, and an inactive child is skipped with everything below it.
void gather(const Object& o, std::vector<Ref<Object>>& out) {
    for (Object* c : o.children()) {
        if (!c->activeInHierarchy()) continue;
        out.emplace_back(c);
        gather(*c, out);
    }
}

Object* piece(Engine& e, Object* parent, const std::string& name, const std::shared_ptr<Mesh>& mesh,
              const std::shared_ptr<Material>& mat) {
    Object* o = e.createObject(name, parent);
    o->addComponent<MeshFilter>()->setSharedMesh(mesh);
    auto* r = o->addComponent<MeshRenderer>();
    r->material = mat;
    r->castShadows = false;
    return o;
}

}  // namespace

void GizmoPAth::describe(Builder<GizmoPAth>& t) {
    t.field("gizmoColor", &GizmoPAth::gizmoColor)
        .field("node", &GizmoPAth::node)
        .staticField("show", &GizmoPAth::show)
        .method("TogglePaths", &GizmoPAth::TogglePaths)
        .property("overlay", &GizmoPAth::overlayObject);
}

void GizmoPAth::onFrame() {
    // The first path to see the key in a frame records the frame; otherwise two paths would flip
    // the flag twice and leave it unchanged.
    if (Input::getKeyDown(kToggleKey) && toggledFrame != Time::frameCount()) {
        toggledFrame = Time::frameCount();
        show = !show;
    }
    if (show) {
        draw();
    } else if (Object* o = overlay.get()) {
        o->setActive(false);
    }
}

void GizmoPAth::onDestroy() {
    // The overlay is not a child of the path, so it has to be destroyed separately.
    if (Object* o = overlay.get()) Object::destroy(o);
}

void GizmoPAth::TogglePaths() { show = !show; }

void GizmoPAth::gatherNodes() {
    node.clear();
    gather(object(), node);
}

glm::vec3 GizmoPAth::segmentStart(std::size_t i) const {
    if (i > 0) return node[i - 1]->transform().position();
    if (node.size() >= 2) return node.back()->transform().position();
    return glm::vec3(0.0f);
}

void GizmoPAth::draw() {
    gatherNodes();
    Engine& e = Engine::current();
    if (!overlay.get()) {
        material = std::make_shared<Material>();
        material->name = object().name() + " overlay";
        material->shader = "unlit";
        overlay.reset(e.createObject(object().name() + " (Path Overlay)"));
    }
    if (material->color != gizmoColor) material->setColor(gizmoColor);
    Object& root = *overlay;
    root.setActive(true);
    static const std::shared_ptr<Mesh> line = MeshShapes::box();
    static const std::shared_ptr<Mesh> ball = MeshShapes::sphere();
    // Two pieces per node; the nodes may come and go (an inactive node drops out of the loop).
    while (root.childCount() < node.size() * 2) {
        std::size_t n = root.childCount() / 2;
        piece(e, &root, "Line " + std::to_string(n), line, material);
        piece(e, &root, "Node " + std::to_string(n), ball, material);
    }
    // Spare pieces are hidden, not removed: after a drop from 5 nodes to 3, children 6 to 9 go
    // inactive until the nodes return.
    for (std::size_t i = 0; i < root.childCount(); ++i) root.child(i)->setActive(i < node.size() * 2);
    for (std::size_t i = 0; i < node.size(); ++i) {
        glm::vec3 to = node[i]->transform().position(), from = segmentStart(i);
        // Pieces are made in pairs, so node 3 owns children 6 and 7.
        Transform& l = root.child(2 * i)->transform();
        glm::vec3 d = to - from;
        float len = glm::length(d);
        l.setPosition((from + to) * 0.5f);
        l.setRotation(len > 0.0f ? lookRotation(d) : glm::quat(1, 0, 0, 0));
        // The length goes on z, the axis lookRotation turns along d; the minimum keeps that scale
        // above zero when both ends coincide.
        l.setLocalScale({kLineWidth, kLineWidth, std::max(len, 1e-3f)});
        Transform& b = root.child(2 * i + 1)->transform();
        b.setPosition(to);
        b.setLocalScale(glm::vec3(kSphereRadius * 2.0f));
    }
}

}  // namespace sk
