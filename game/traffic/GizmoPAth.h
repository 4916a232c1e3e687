#pragma once
// game/traffic: a debug overlay of a waypoint path — a line from node to node round the loop and a ball at each.
// Off by default; the G key or the driver (the class-wide `show`, or TogglePaths) turns every path's overlay on
// and off together.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace sk {

class Material;

class GizmoPAth : public Component {
    SK_COMPONENT(GizmoPAth)
public:
    Color gizmoColor = Color::white();
    std::vector<Ref<Object>> node;       // the path's nodes as last gathered, depth first
    static inline bool show = false;     // every path's overlay is drawn while set

    static void describe(Builder<GizmoPAth>& t);

    void onFrame() override;
    void onDestroy() override;

    void TogglePaths();
    // Every active object below the path (the path itself excluded), depth first.
    void gatherNodes();
    // Segment i runs from segmentStart(i) to node i: the previous node, for the first one the last node (with at
    // least two) or the world origin.
    glm::vec3 segmentStart(std::size_t i) const;
    Ref<Object> overlayObject() const { return overlay; }

    static constexpr float kSphereRadius = 0.6f;
    static constexpr float kLineWidth = 0.15f;
    static constexpr const char* kToggleKey = "G";

private:
    void draw();

    Ref<Object> overlay;  // a root object holding one line and one ball per node
    std::shared_ptr<Material> material;
    static inline std::int64_t toggledFrame = -1;  // one key press flips the flag once, however many paths
};

}  // namespace sk
