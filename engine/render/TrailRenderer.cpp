#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace sk {

void TrailRenderer::describe(Builder<TrailRenderer>& t) {
    t.field("emitting", &TrailRenderer::emitting)
        .field("time", &TrailRenderer::time, 0, 600)  // seconds: bounds the points kept
        .field("width", &TrailRenderer::width)
        .field("minVertexDistance", &TrailRenderer::minVertexDistance, 0, 1e5)
        .field("alignment", &TrailRenderer::alignment)
        .field("material", &TrailRenderer::material)
        .property("positionCount", &TrailRenderer::positionCount)
        .method("Clear", &TrailRenderer::clear);
}

void TrailRenderer::onEnable() { EnabledList<TrailRenderer>::add(this); }
void TrailRenderer::onDisable() { EnabledList<TrailRenderer>::remove(this); }
TrailRenderer::~TrailRenderer() { EnabledList<TrailRenderer>::remove(this); }

void TrailRenderer::clear() {
    points_.clear();
    wasEmitting_ = false;
}

void TrailRenderer::step(float dt) {
    for (auto& p : points_) p.age += dt;
    // Points are laid in order, so the old ones are at the front.
    auto keep = std::find_if(points_.begin(), points_.end(), [this](const Point& p) { return p.age < time; });
    points_.erase(points_.begin(), keep);
    if (!points_.empty()) points_.front().startsSegment = true;

    if (!emitting) {
        // The next emission starts a new segment instead of bridging the gap with one long mark.
        wasEmitting_ = false;
        return;
    }
    const Transform& t = transform();
    Point here{t.position(), t.up(), 0.0f, false};
    if (!wasEmitting_ || points_.size() < 2 || points_.back().startsSegment) {
        // A segment starts with two points: the one that stays, and a head that follows the object.
        here.startsSegment = true;
        points_.push_back(here);
        here.startsSegment = false;
        points_.push_back(here);
        wasEmitting_ = true;
        return;
    }
    Point& head = points_.back();
    head = here;
    // Once the head is far enough from the point before it, it stays and a new head starts there.
    if (glm::distance(head.position, points_[points_.size() - 2].position) >= std::max(minVertexDistance, 1e-4f))
        points_.push_back(here);
}

}  // namespace sk
