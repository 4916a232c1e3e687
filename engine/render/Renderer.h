#pragma once
// engine/render: the renderer — the engine system that runs particle systems and trails each frame and hands the
// displayed camera's view, culled and sorted, to its backend (null when headless, GL in a window).
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/System.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RendererBackend.h"
#include "engine/render/RenderScaler.h"
#include "engine/render/UiDrawList.h"

namespace sk {

class Engine;

struct RenderStats {
    int meshDraws = 0;        // mesh draws handed to the backend
    int culled = 0;           // renderers outside the view
    int particles = 0;        // live particles
    int trailPoints = 0;
    std::size_t uiQuads = 0;  // in the last UI list submitted
};

class Renderer : public System {
public:
    explicit Renderer(std::unique_ptr<RendererBackend> backend);
    ~Renderer() override;

    // The running engine's renderer; current() throws MissingReferenceError when none is installed.
    static Renderer* tryCurrent();
    static Renderer& current();

    // Swaps the backend (the window puts the GL one in, and the null one back before its context goes).
    void setBackend(std::unique_ptr<RendererBackend> backend);
    RendererBackend& backend() { return *backend_; }
    bool headless() const { return !backend_->drawsFrames(); }

    // The drawable size in pixels (the window reports it; headless runs keep 1280 x 720).
    void setViewportSize(int width, int height);
    glm::ivec2 viewportSize() const { return {width_, height_}; }
    // While suspended (a minimised or hidden window) nothing is drawn; particles and trails still run.
    void setSuspended(bool suspended) { suspended_ = suspended; }
    bool suspended() const { return suspended_; }

    // The window reports how long each shown frame kept the machine busy and the frame rate it aims for; while
    // frames run late the 3D view is drawn smaller, down to the quality's floor (see RenderScaler).
    void noteFrameBusy(double seconds, double targetFramesPerSecond);
    // Off: the view is always drawn at the quality's own scale (screenshots that must not depend on the machine).
    void setAdaptiveScale(bool on);
    bool adaptiveScale() const { return adaptive_; }
    // The scale the next frame is drawn at.
    float renderScale() const;

    // The UI of this frame, drawn over the 3D view at the end of the frame.
    void submitUi(const UiDrawList& list);
    // Writes the last finished frame to a PNG file. False headless, or when the file cannot be written.
    bool screenshot(const std::string& pngPath);

    // Fills a frame for the displayed camera: visible meshes (culled, sorted), trail and particle geometry, light,
    // fog and sky. The GL backend draws exactly this; tests read it.
    void gather(RenderFrame& frame) const;
    const RenderStats& stats() const { return stats_; }

    // --- the frame loop ---
    void animate(float deltaTime, float unscaledDeltaTime) override;
    void render() override;
    void frameEnd() override;

private:
    std::unique_ptr<RendererBackend> backend_;
    RenderFrame frame_;
    RenderStats stats_;
    int width_ = 1280, height_ = 720;
    bool suspended_ = false;
    bool adaptive_ = true;
    RenderScaler scaler_;
};

}  // namespace sk
