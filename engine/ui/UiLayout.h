#pragma once
// engine/ui: one pass over the running scenes' canvases — every shown UI object with its laid-out rectangle, in
// drawing order (canvases by sort order, then parents before children, siblings in order). Hit testing walks it
// from the top; the draw list is built from it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/RectGeometry.h"

namespace sk {

class Button;
class Canvas;
class Engine;
class Image;
class Object;
class Scene;
class Text;
struct UiDrawList;

struct UiNode {
    Object* object = nullptr;
    Canvas* canvas = nullptr;    // the root canvas it is drawn on
    RectGeometry geometry;       // canvas units
    float pixelsPerUnit = 1.0f;  // the canvas's scale factor
    Image* image = nullptr;      // enabled components only
    Text* text = nullptr;
    Button* tintedBy = nullptr;  // the button whose target graphic is this node's image
};

struct UiHit {
    Object* object = nullptr;  // the topmost raycast target under the point
    Button* button = nullptr;  // the nearest enabled button on it or above it, if any
};

class UiLayout {
public:
    // Lays out every active canvas of the active and kept scenes at the current screen size.
    void build(Engine& engine);
    void build(const std::vector<const Scene*>& scenes);

    const std::vector<UiNode>& nodes() const { return nodes_; }
    const UiNode* find(const Object* object) const;
    // The topmost image (or text) that takes hits at a screen point, pixels from the lower-left corner.
    UiHit hitTest(glm::vec2 screen) const;
    // Appends the quads of every node, in order.
    void buildDrawList(UiDrawList& out) const;

private:
    void visit(Object* o, Canvas* canvas, const RectGeometry& parent, float ppu);
    std::vector<UiNode> nodes_;
    std::vector<Button*> buttons_;  // per node: its enabled button
    std::vector<std::pair<Object*, Canvas*>> canvases_;
};

}  // namespace sk
