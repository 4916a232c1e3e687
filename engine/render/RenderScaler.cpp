#include "engine/render/RenderScaler.h"

#include <algorithm>
#include <cmath>

namespace sk {

void RenderScaler::setTargetFrameRate(double fps) {
    target_ = fps > 0.0 ? fps : 0.0;
    drop_ = 0.0f;
    sum_ = 0.0;
    count_ = 0;
}

float RenderScaler::scaleFor(float ceiling, float floor) const {
    if (target_ <= 0.0 || ceiling != ceiling_) return ceiling;
    return std::max(std::min(floor, ceiling), ceiling - drop_);
}

void RenderScaler::addFrame(double busySeconds, float ceiling, float floor) {
    if (target_ <= 0.0) return;
    floor = std::min(floor, ceiling);
    if (ceiling != ceiling_) {
        ceiling_ = ceiling;
        drop_ = 0.0f;
        sum_ = 0.0;
        count_ = 0;
    }
    sum_ += std::max(busySeconds, 0.0);
    if (++count_ < kWindow) return;
    double share = sum_ / count_ * target_;
    sum_ = 0.0;
    count_ = 0;
    float room = ceiling - floor;
    if (share > kOver && drop_ < room - 1e-4f) {
        // Far behind, several steps at once: were the frame all pixels, the scale that fits is scale / sqrt(share);
        // half that way, since part of the frame (shadow map, UI, the copy to the window) does not shrink with it.
        float scale = ceiling - drop_;
        float want = 0.5f * scale * (1.0f - 1.0f / static_cast<float>(std::sqrt(share)));
        float steps = std::max(1.0f, std::floor(want / kStep + 1e-3f));
        drop_ = std::min(room, drop_ + steps * kStep);
    }
    else if (share < kHeadroom && drop_ > 0.0f) drop_ = std::max(0.0f, drop_ - kStep);
}

}  // namespace sk
