/*
 * Computes how many screen pixels one canvas unit covers, and from that the canvas size in units.
 * Both read the current screen size on each call, so a resize needs no update here.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Screen.h"

namespace sk {

void Canvas::describe(Builder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("sortOrder", &Canvas::sortOrder)
        .property("scaleFactor", &Canvas::scaleFactor);
}

float Canvas::scaleFactorFor(glm::vec2 screen, glm::vec2 ref, float match) {
    // Written as negated comparisons so that NaN also ends here, before the divisions and
    // logarithms.
    if (!(ref.x > 0.0f) || !(ref.y > 0.0f) || !(screen.x > 0.0f) || !(screen.y > 0.0f)) return 1.0f;
    // Blending in log space keeps a 2x wider and 2x taller screen symmetric around the reference.
    float m = std::clamp(match, 0.0f, 1.0f);
    float logW = std::log2(screen.x / ref.x), logH = std::log2(screen.y / ref.y);
    // For 2560 x 720 against 1280 x 720 at match 0.5, the logs 1 and 0 blend to 0.5, a factor of
    // about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

float Canvas::scaleFactor() const {
    return scaleFactorFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}, referenceResolution,
                          matchWidthOrHeight);
}

glm::vec2 Canvas::size() const {
    return glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / scaleFactor();
}

}  // namespace sk
