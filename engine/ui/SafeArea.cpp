#include "engine/ui/SafeArea.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace sk {

void SafeArea::describe(Builder<SafeArea>& t) { t.method("Apply", &SafeArea::Apply); }

void SafeArea::onEnable() { Apply(); }

void SafeArea::onLateFrame() { Apply(); }

bool SafeArea::sameChain() const {
    std::size_t k = 0;
    for (const Object* p = object().parent(); p; p = p->parent(), ++k)
        if (k >= chain_.size() || chain_[k] != p) return false;
    return k == chain_.size();
}

bool SafeArea::lookUp() {
    rect_.reset(getComponent<RectTransform>());
    canvas_.reset(rect_ ? rect_->canvas() : nullptr);
    chain_.clear();
    for (const Object* p = object().parent(); p; p = p->parent()) chain_.push_back(p);
    seenValid_ = false;
    return canvas_.get() != nullptr;
}

void SafeArea::Apply() {
    // Runs every frame on every safe rectangle: the common case (nothing moved) reads each reference once.
    RectTransform* rt = rect_.get();
    const Canvas* canvas = canvas_.get();
    if (!rt || !canvas || !sameChain()) {
        if (!lookUp()) return;
        rt = rect_.get();
        canvas = canvas_.get();
    }
    const Inputs now{Screen::width(), Screen::height(), Screen::safeArea(), rt->anchorMin, rt->anchorMax,
                     canvas->referenceResolution, canvas->matchWidthOrHeight};
    if (seenValid_ && now == seen_) return;
    const float ppu = canvas->scaleFactor();
    if (!(ppu > 0.0f)) return;
    seen_ = now;
    seenValid_ = true;
    const Rect& safe = now.safe;
    const glm::vec2 screen(static_cast<float>(now.width), static_cast<float>(now.height));
    const glm::vec2 lo = safe.min() / ppu;             // left and bottom insets, canvas units
    const glm::vec2 hi = (screen - safe.max()) / ppu;  // right and top
    // Each anchor point moves into the safe rectangle in proportion to where it sits on the canvas.
    const glm::vec2 wantMin = lo * (glm::vec2(1.0f) - rt->anchorMin) - hi * rt->anchorMin;
    const glm::vec2 wantMax = lo * (glm::vec2(1.0f) - rt->anchorMax) - hi * rt->anchorMax;
    const glm::vec2 dMin = wantMin - appliedMin_, dMax = wantMax - appliedMax_;
    if (dMin == glm::vec2(0.0f) && dMax == glm::vec2(0.0f)) return;
    const glm::vec2 dSize = dMax - dMin;
    rt->sizeDelta += dSize;
    rt->anchoredPosition += dMin + dSize * rt->pivot;
    appliedMin_ = wantMin;
    appliedMax_ = wantMax;
}

}  // namespace sk
