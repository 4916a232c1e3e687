/*
 * Answers layout questions by walking the object tree at the time of the call. canvas() and
 * geometry() both climb to the topmost canvas, and geometry() then lays out each rectangle from
 * there down to this one. rect(), screenRect() and size() build on that result. Nothing is cached,
 * so a caller that asks every frame pays for the walk every frame.
 */
#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"

namespace sk {

void RectTransform::describe(Builder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .property("localScale", &RectTransform::localScale, &RectTransform::setLocalScale);
}

glm::vec3 RectTransform::localScale() const { return transform().localScale(); }
void RectTransform::setLocalScale(glm::vec3 s) { transform().setLocalScale(s); }

namespace {
// The topmost enabled canvas above (or on) an object; nested canvases lay out as plain rectangles.
Object* rootCanvasObject(Object* o, Canvas** canvasOut) {
    // The climb does not stop at the first canvas; later finds overwrite earlier ones, which
    // leaves the topmost.
    Object* found = nullptr;
    for (Object* p = o; p; p = p->parent())
        if (Canvas* c = p->getComponent<Canvas>()) {
            found = p;
            *canvasOut = c;
        }
    return found;
}
}  // namespace

Canvas* RectTransform::canvas() const {
    Canvas* c = nullptr;
    rootCanvasObject(&object(), &c);
    return c;
}

RectGeometry RectTransform::geometry() const {
    Canvas* c = nullptr;
    Object* root = rootCanvasObject(&object(), &c);
    if (!root) return RectGeometry{};
    // Collected from this object upward and read in reverse, because each rectangle needs its
    // parent's geometry first. The root is left out: its rectangle is the canvas size.
    std::vector<Object*> chain;
    for (Object* p = &object(); p != root; p = p->parent()) chain.push_back(p);
    RectGeometry g = RectGeometry::root(c->size());
    // An object without a RectTransform is passed over, so its scale and rotation do not count.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto* r = (*it)->getComponent<RectTransform>()) g = g.child(*r, (*it)->transform());
    return g;
}

Rect RectTransform::rect() const { return geometry().canvasRect(); }

Rect RectTransform::screenRect() const {
    Canvas* c = canvas();
    Rect r = rect();
    float k = c ? c->scaleFactor() : 1.0f;
    // With a scale factor of 2, a rectangle at (10, 20) sized 100 x 50 becomes (20, 40) sized 200
    // x 100.
    return {r.x * k, r.y * k, r.width * k, r.height * k};
}

glm::vec2 RectTransform::size() const { return geometry().size; }

}  // namespace sk
