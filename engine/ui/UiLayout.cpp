#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <functional>

#include "engine/core/Engine.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace sk {

namespace {

template <class T>
T* enabledComponent(const Object& o) {
    T* c = o.getComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// The UI components of an object in one pass. Types are matched by their description (a pointer compare), which
// is much cheaper than a cast per type per object every frame; subclasses fall back to a cast.
struct Parts {
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    Canvas* canvas = nullptr;
};

template <class T>
bool take(Component* c, const TypeInfo* t, T*& slot) {
    if (slot) return false;
    if (t == &typeOf<T>()) slot = static_cast<T*>(c);
    else if (t->base) slot = dynamic_cast<T*>(c);
    return slot != nullptr;
}

Parts partsOf(const Object& o) {
    Parts p;
    for (const auto& cp : o.components()) {
        Component* c = cp.get();
        const TypeInfo* t = &c->type();
        if (take(c, t, p.rect)) continue;
        if (take(c, t, p.image)) continue;
        if (take(c, t, p.text)) continue;
        if (take(c, t, p.button)) continue;
        take(c, t, p.canvas);
    }
    return p;
}

void findCanvases(Object* o, std::vector<std::pair<Object*, Canvas*>>& out) {
    if (!o->activeSelf()) return;
    if (Canvas* c = enabledComponent<Canvas>(*o)) {
        out.emplace_back(o, c);
        return;  // canvases below a canvas lay out as plain rectangles of it
    }
    for (Object* ch : o->children()) findCanvases(ch, out);
}

}  // namespace

void UiLayout::build(Engine& engine) { build({&engine.activeScene(), &engine.keptScene()}); }

void UiLayout::build(const std::vector<const Scene*>& scenes) {
    nodes_.clear();
    buttons_.clear();
    canvases_.clear();
    for (const Scene* s : scenes)
        for (Object* root : s->roots()) findCanvases(root, canvases_);
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const auto& a, const auto& b) { return a.second->sortOrder < b.second->sortOrder; });
    for (auto& [o, canvas] : canvases_) {
        if (!o->activeInHierarchy()) continue;
        visit(o, canvas, RectGeometry::root(canvas->size()), canvas->scaleFactor());
    }
    // Tints: a button colours its target image wherever that image is drawn.
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        Button* b = buttons_[i];
        if (!b) continue;
        Image* img = b->targetGraphic.get();
        if (!img) img = nodes_[i].image;
        if (img == nodes_[i].image && img) {
            nodes_[i].tintedBy = b;
            continue;
        }
        for (UiNode& m : nodes_)
            if (img && m.image == img) m.tintedBy = b;
    }
}

void UiLayout::visit(Object* o, Canvas* canvas, const RectGeometry& parent, float ppu) {
    Parts parts = partsOf(*o);
    UiNode n;
    n.object = o;
    n.canvas = canvas;
    n.pixelsPerUnit = ppu;
    n.geometry = (parts.rect && parts.canvas != canvas) ? parent.child(*parts.rect, o->transform()) : parent;
    n.image = parts.image && parts.image->enabled() ? parts.image : nullptr;
    n.text = parts.text && parts.text->enabled() ? parts.text : nullptr;
    nodes_.push_back(n);
    buttons_.push_back(parts.button && parts.button->enabled() ? parts.button : nullptr);
    RectGeometry g = n.geometry;
    for (Object* ch : o->children())
        if (ch->activeSelf()) visit(ch, canvas, g, ppu);
}

const UiNode* UiLayout::find(const Object* object) const {
    for (const UiNode& n : nodes_)
        if (n.object == object) return &n;
    return nullptr;
}

UiHit UiLayout::hitTest(glm::vec2 screen) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const UiNode& n = *it;
        bool target = (n.image && n.image->raycastTarget) || (n.text && n.text->raycastTarget);
        if (!target || !n.geometry.contains(screen / n.pixelsPerUnit)) continue;
        UiHit hit;
        hit.object = n.object;
        Object* canvasRoot = &n.canvas->object();
        for (Object* p = n.object; p; p = p->parent()) {
            if (Button* b = enabledComponent<Button>(*p)) {
                hit.button = b;
                break;
            }
            if (p == canvasRoot) break;
        }
        return hit;
    }
    return {};
}

namespace {

// The element's box on screen before rotation, and its pivot there.
bool screenBox(const UiNode& n, glm::vec2& lo, glm::vec2& hi, glm::vec2& pivot, bool& flipX, bool& flipY) {
    const RectGeometry& g = n.geometry;
    float k = n.pixelsPerUnit;
    pivot = g.pivotInCanvas() * k;
    glm::vec2 a = pivot + g.localMin() * g.scale * k;
    glm::vec2 b = pivot + g.localMax() * g.scale * k;
    lo = glm::min(a, b);
    hi = glm::max(a, b);
    flipX = g.scale.x < 0.0f;
    flipY = g.scale.y < 0.0f;
    return hi.x - lo.x > 1e-4f && hi.y - lo.y > 1e-4f;
}

// A sliced sprite as up to nine quads: corners keep their size (shrunk together, never squashed, when the box is
// smaller than two of them), edges stretch along their side only, the middle both ways. Mirroring swaps which
// slice lands on which side, so a flipped panel is the same panel mirrored.
void nineSlice(const Sprite& s, const UiQuad& base, glm::vec2 scale, float pixelsPerUnit, bool flipX, bool flipY,
               UiDrawList& out) {
    const float texW = static_cast<float>(s.texture->width), texH = static_cast<float>(s.texture->height);
    // Texels to screen pixels; the element's own scale applies too, so a panel tweened open grows as one piece.
    const float kx = pixelsPerUnit * std::fabs(scale.x) / s.pixelsPerUnit;
    const float ky = pixelsPerUnit * std::fabs(scale.y) / s.pixelsPerUnit;
    float left = s.slice.x, top = s.slice.y, right = s.slice.z, bottom = s.slice.w;
    if (flipX) std::swap(left, right);
    if (flipY) std::swap(top, bottom);
    const glm::vec2 size = base.max - base.min;
    float fit = 1.0f;
    if ((left + right) * kx > size.x) fit = std::min(fit, size.x / ((left + right) * kx));
    if ((top + bottom) * ky > size.y) fit = std::min(fit, size.y / ((top + bottom) * ky));
    const float xs[4] = {base.min.x, base.min.x + left * kx * fit, base.max.x - right * kx * fit, base.max.x};
    const float ys[4] = {base.min.y, base.min.y + bottom * ky * fit, base.max.y - top * ky * fit, base.max.y};
    // Texture coordinates at each screen column edge (left to right) and row edge (bottom to top).
    const glm::vec2 uv0 = s.uvMin(), uv1 = s.uvMax();
    float us[4] = {uv0.x, uv0.x + s.slice.x / texW, uv1.x - s.slice.z / texW, uv1.x};
    float vs[4] = {uv1.y, uv1.y - s.slice.w / texH, uv0.y + s.slice.y / texH, uv0.y};
    if (flipX) std::reverse(std::begin(us), std::end(us));
    if (flipY) std::reverse(std::begin(vs), std::end(vs));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            if (xs[col + 1] - xs[col] <= 1e-4f || ys[row + 1] - ys[row] <= 1e-4f) continue;
            UiQuad q = base;
            q.min = {xs[col], ys[row]};
            q.max = {xs[col + 1], ys[row + 1]};
            q.uvMin = {us[col], vs[row + 1]};
            q.uvMax = {us[col + 1], vs[row]};
            out.quads.push_back(q);
        }
}

}  // namespace

void UiLayout::buildDrawList(UiDrawList& out) const {
    for (const UiNode& n : nodes_) {
        glm::vec2 lo, hi, pivot;
        bool flipX, flipY;
        if (!n.image && !n.text) continue;
        if (!screenBox(n, lo, hi, pivot, flipX, flipY)) continue;
        const RectGeometry& g = n.geometry;
        if (n.image) {
            UiQuad q;
            q.min = lo;
            q.max = hi;
            Color c = n.image->color;
            if (n.tintedBy) c = c * n.tintedBy->tint();
            q.color = c;
            if (const Sprite* s = n.image->sprite.get(); s && s->texture) {
                q.texture = s->texture.get();
                q.uvMin = s->uvMin();
                q.uvMax = s->uvMax();
            }
            q.rotationDegrees = g.rotation;
            q.pivot = pivot;
            if (const Sprite* s = n.image->sprite.get(); s && s->texture && s->sliced()) {
                nineSlice(*s, q, g.scale, n.pixelsPerUnit, flipX, flipY, out);
            } else {
                if (flipX) std::swap(q.uvMin.x, q.uvMax.x);
                if (flipY) std::swap(q.uvMin.y, q.uvMax.y);
                out.quads.push_back(q);
            }
        }
        if (n.text && !n.text->text.empty()) {
            const TextLayout* t = n.text->layout(n.pixelsPerUnit, g.size);
            if (!t) continue;
            // Glyph pixels are laid out at the canvas's scale; the element's own scale applies on top.
            glm::vec2 origin = g.localMin() * n.pixelsPerUnit;
            for (const GlyphQuad& gq : t->quads) {
                glm::vec2 a = pivot + (origin + gq.min) * g.scale;
                glm::vec2 b = pivot + (origin + gq.max) * g.scale;
                UiQuad q;
                q.min = glm::min(a, b);
                q.max = glm::max(a, b);
                q.uvMin = gq.uvMin;
                q.uvMax = gq.uvMax;
                if (flipX) std::swap(q.uvMin.x, q.uvMax.x);
                if (flipY) std::swap(q.uvMin.y, q.uvMax.y);
                q.color = n.text->color;
                q.texture = t->atlas->texture.get();
                q.rotationDegrees = g.rotation;
                q.pivot = pivot;
                out.quads.push_back(q);
            }
        }
    }
}

}  // namespace sk
