#pragma once
// engine/anim: tweens of UI rectangles (scale, height, anchored position) and animation controllers driven by parameters.
namespace sk {

class Engine;

// Registers Animator and the animation controller loader (assets/animators/<name>.json).
void registerAnimTypes();
// Adds the animation system, which steps tweens and animators after onLateFrame.
void installAnim(Engine& engine);

}  // namespace sk
