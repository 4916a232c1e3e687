/*
 * Turns the safe area from pixels into anchors, which are fractions of the screen.
 */
#include "game/garage/SafeAreaMob.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace sk {

void SafeAreaMob::onCreate() {
    recttransform.reset(getComponent<RectTransform>());
    safeArea = Screen::safeArea();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (w <= 0 || h <= 0) return;
    minAnchor = {safeArea.x / w, safeArea.y / h};
    // On a 1000 by 2000 screen, y 100 and height 1800 give anchors 0.05 to 0.95.
    maxAnchor = {(safeArea.x + safeArea.width) / w, (safeArea.y + safeArea.height) / h};
    recttransform->anchorMin = minAnchor;
    recttransform->anchorMax = maxAnchor;
}

}  // namespace sk
