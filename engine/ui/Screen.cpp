/*
 * Holds one process-wide set of screen values, which the setters store and the getters read. The
 * safe area is kept as given and fitted to the current size on reading, so size and safe area may
 * be set in either order.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

namespace sk {
namespace {

struct ScreenState {
    int width = 1280, height = 720;
    float dpi = 96.0f;
    bool hasSafeArea = false;
    Rect safeArea;
};

// Created on first use, so it does not depend on the order in which static objects start up.
ScreenState& s() {
    static ScreenState st;
    return st;
}

}  // namespace

int Screen::width() { return s().width; }
int Screen::height() { return s().height; }
float Screen::dpi() { return s().dpi; }

Rect Screen::safeArea() {
    const auto& st = s();
    Rect full{0.0f, 0.0f, static_cast<float>(st.width), static_cast<float>(st.height)};
    if (!st.hasSafeArea) return full;
    // Clipped on every read, so a later resize cannot leave the safe area outside the screen.
    glm::vec2 lo = glm::clamp(st.safeArea.min(), full.min(), full.max());
    glm::vec2 hi = glm::clamp(st.safeArea.max(), full.min(), full.max());
    // A safe area wholly off screen clips to nothing: x from 1300 to 1400 on a 1280 screen becomes
    // 1280 to 1280, and the full screen is returned.
    if (hi.x <= lo.x || hi.y <= lo.y) return full;
    return Rect::fromMinMax(lo, hi);
}

void Screen::setSize(int width, int height) {
    // At least 1 pixel each way, so the full-screen rectangle is never empty.
    s().width = std::max(1, width);
    s().height = std::max(1, height);
}

void Screen::setDpi(float dpi) { s().dpi = dpi > 0.0f ? dpi : 96.0f; }

void Screen::setSafeArea(Rect area) {
    s().hasSafeArea = area.width > 0.0f && area.height > 0.0f;
    s().safeArea = area;
}

void Screen::reset() { s() = ScreenState{}; }

}  // namespace sk
