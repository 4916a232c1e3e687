#pragma once
// engine/core: engine-wide services (physics world, renderer, tweens, audio...) that the frame loop steps.
namespace sk {

class Scene;

class System {
public:
    virtual ~System() = default;
    // Before anything else in a frame (input is read here).
    virtual void frameBegin() {}
    // Once per physics step, after every component's onPhysicsStep: step the world, then send contacts.
    virtual void physicsTick(float /*stepSeconds*/) {}
    // After onLateFrame: tweens and animation controllers.
    virtual void animate(float /*deltaTime*/, float /*unscaledDeltaTime*/) {}
    // Draw the frame.
    virtual void render() {}
    // After this frame's destructions and scene load.
    virtual void frameEnd() {}
    // The active scene is about to be unloaded, and a new one has just become active.
    virtual void sceneUnloading(Scene&) {}
    virtual void sceneLoaded(Scene&) {}
};

}  // namespace sk
