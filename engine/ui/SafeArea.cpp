#include "engine/ui/SafeArea.h"

#include "engine/core/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace sk {

void SafeArea::describe(Builder<SafeArea>& t) { t.method("Apply", &SafeArea::Apply); }

void SafeArea::onEnable() { Apply(); }

void SafeArea::onLateFrame() { Apply(); }

void SafeArea::Apply() {
    RectTransform* rt = getComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!canvas) return;
    const float ppu = canvas->scaleFactor();
    if (!(ppu > 0.0f)) return;
    const Rect safe = Screen::safeArea();
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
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
