#pragma once
// engine/ui: canvases, anchored rectangles, images and sprites, text labels, buttons, multi-touch hit testing, safe area.
namespace sk {

class Engine;

// Registers Canvas, RectTransform, Image, Text and Button, and the sprite loader (assets/sprites/<name>.json).
void registerUiTypes();
// Adds the UI system. Install it after the input system, so each frame's touches are read the frame they arrive.
void installUi(Engine& engine);

}  // namespace sk
