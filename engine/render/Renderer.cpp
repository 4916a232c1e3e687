/*
 * Steps trails and particles, builds the frame's draw data and passes it to the backend. render()
 * fills frame_ and draws it, then frameEnd() has the backend put the UI taken by submitUi() over
 * it. Busy times given to noteFrameBusy() feed the scaler, whose answer sets the scale of the next
 * drawn frame and of screenshots. While suspended, UI, drawing and finishing are skipped, but
 * animate() still runs.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/ImageFile.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/TrailRenderer.h"

namespace sk {

Renderer::Renderer(std::unique_ptr<RendererBackend> backend) : backend_(backend ? std::move(backend) : std::make_unique<NullBackend>()) {}

Renderer::~Renderer() = default;

Renderer* Renderer::tryCurrent() {
    Engine* e = Engine::tryCurrent();
    return e ? e->system<Renderer>() : nullptr;
}

Renderer& Renderer::current() {
    Renderer* r = tryCurrent();
    if (!r) throw MissingReferenceError("no renderer is installed (installRenderer in engine/render/Module.h)");
    return *r;
}

// A null pointer becomes a NullBackend, as in the constructor, so the other methods use backend_
// without a check.
void Renderer::setBackend(std::unique_ptr<RendererBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void Renderer::setViewportSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Renderer::noteFrameBusy(double seconds, double targetFramesPerSecond) {
    if (!adaptive_) return;
    // setTargetFrameRate() throws away the running average and the drop, so it is called only on a
    // change; called every frame, the 20-frame window would never fill. The scaler stores a
    // negative target as 0, hence the max: for -1 coming in, 0 is compared with 0.
    if (scaler_.targetFrameRate() != std::max(targetFramesPerSecond, 0.0)) scaler_.setTargetFrameRate(targetFramesPerSecond);
    auto q = QualitySettings::renderQuality();
    if (q) scaler_.addFrame(seconds, q->renderScale, q->renderScaleFloor);
}

void Renderer::setAdaptiveScale(bool on) {
    adaptive_ = on;
    // Clears the target whether on is true or false, so scaleFor() returns the full ceiling again.
    // Once adaptive, the next noteFrameBusy() with a target above 0 sees a difference and starts
    // measuring afresh.
    scaler_.setTargetFrameRate(0.0);
}

float Renderer::renderScale() const {
    auto q = QualitySettings::renderQuality();
    return q ? scaler_.scaleFor(q->renderScale, q->renderScaleFloor) : 1.0f;
}

void Renderer::submitUi(const UiDrawList& list) {
    stats_.uiQuads = list.quads.size();
    if (suspended_) return;
    backend_->submitUi(list);
}

bool Renderer::screenshot(const std::string& pngPath) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    // The window shows its picture and keeps none: the scene is drawn again for the file. Between frames it stands
    // as it was drawn, bar what the end of the frame destroyed.
    bool drawn = false;
    if (backend_->drawsFrames()) {
        // The build counts into a copy, so taking a screenshot leaves stats() as it was.
        RenderStats scratch = stats_;
        FrameBuilder::build(frame_, width_, height_, scratch);
        frame_.renderScale = renderScale();
        drawn = backend_->readPixels(frame_, w, h, rgba);
    }
    if (!drawn) {
        Log::warn("Screenshot {}: there is no picture to save (headless runs draw nothing)", pngPath);
        return false;
    }
    if (!ImageFile::writePng(pngPath, w, h, rgba)) {
        Log::error("Screenshot {}: the file cannot be written", pngPath);
        return false;
    }
    return true;
}

void Renderer::gather(RenderFrame& frame) const {
    RenderStats scratch = stats_;
    FrameBuilder::build(frame, width_, height_, scratch);
}

void Renderer::animate(float deltaTime, float /*unscaledDeltaTime*/) {
    Engine* e = Engine::tryCurrent();
    auto live = [e](const Component* c) { return c->isActiveAndEnabled() && (!e || e->isLive(&c->object())); };
    stats_.trailPoints = stats_.particles = 0;
    for (TrailRenderer* t : TrailRenderer::allEnabled())
        if (live(t)) {
            t->step(deltaTime);
            stats_.trailPoints += static_cast<int>(t->positionCount());
        }
    for (ParticleSystem* p : ParticleSystem::allEnabled())
        if (live(p)) {
            p->step(deltaTime);
            stats_.particles += p->particleCount();
        }
}

void Renderer::render() {
    if (suspended_ || !backend_->drawsFrames()) return;
    FrameBuilder::build(frame_, width_, height_, stats_);
    frame_.renderScale = renderScale();
    backend_->drawFrame(frame_);
}

void Renderer::frameEnd() {
    if (suspended_ || !backend_->drawsFrames()) return;
    backend_->finishFrame(width_, height_);
}

}  // namespace sk
