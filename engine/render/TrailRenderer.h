#pragma once
// engine/render: trails — a ribbon left behind the moving object while it emits (tyre marks, streaks). Every mark of
// a trail is drawn with its shared material, so changing that material's colour or alpha changes them all at once.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/EnabledList.h"
#include "engine/render/Material.h"

namespace sk {

// View: the ribbon turns to face the camera. Flat: it lies in the plane across the object's up axis (marks on the
// road, when the object's up is the ground normal).
SK_ENUM(TrailAlignment, View, Flat)

class TrailRenderer : public Component {
    SK_COMPONENT(TrailRenderer)
public:
    bool emitting = true;                  // lays new points while set
    float time = 5.0f;                     // seconds a point lives
    float width = 0.25f;                   // metres
    float minVertexDistance = 0.1f;        // metres the object moves before a new point is laid
    TrailAlignment alignment = TrailAlignment::View;
    std::shared_ptr<Material> material;

    struct Point {
        glm::vec3 position{0.0f};
        glm::vec3 up{0.0f, 1.0f, 0.0f};  // the object's up when the point was laid (Flat alignment)
        float age = 0.0f;                // seconds
        bool startsSegment = false;      // not joined to the point before: emitting was off in between
    };

    static void describe(Builder<TrailRenderer>& t);
    void onEnable() override;
    void onDisable() override;
    ~TrailRenderer() override;

    // Removes every point.
    void clear();
    std::size_t positionCount() const { return points_.size(); }
    const std::vector<Point>& points() const { return points_; }
    // Ages the points by dt, drops the old ones and, while emitting, lays a point where the object is. The renderer
    // runs this each frame after the frame's callbacks.
    void step(float dt);

    static const std::vector<TrailRenderer*>& allEnabled() { return EnabledList<TrailRenderer>::items(); }

private:
    friend class EnabledList<TrailRenderer>;
    int enabledSlot_ = -1;
    std::vector<Point> points_;  // oldest first
    bool wasEmitting_ = false;   // the newest point is a head that follows the object
};

}  // namespace sk
