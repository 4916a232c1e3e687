#include "engine/render/GlTargets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace sk {
namespace {

GLuint colorBuffer(int w, int h, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    return rb;
}

GLuint depthBuffer(int w, int h, int samples) {
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    return rb;
}

GLuint colorTexture(int w, int h) {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return tex;
}

GLuint textureFramebuffer(GLuint tex, GLuint depth) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return fb;
}

void deleteTex(GLuint& tex) {
    if (tex) glDeleteTextures(1, &tex);
    tex = 0;
}

GLuint framebuffer(GLuint color, GLuint depth) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return fb;
}

void deleteFb(GLuint& fb) {
    if (fb) glDeleteFramebuffers(1, &fb);
    fb = 0;
}

void deleteRb(GLuint& rb) {
    if (rb) glDeleteRenderbuffers(1, &rb);
    rb = 0;
}

}  // namespace

GlTargets::GlTargets() {
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    maxSamples_ = std::max(1, maxSamples_);
    ensureShadowMap(1);  // a stand-in, so the lit shader always has a shadow map bound
}

GlTargets::~GlTargets() {
    releaseSized();
    deleteFb(shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

void GlTargets::releaseSized() {
    deleteFb(sceneFbo_);
    deleteRb(sceneColor_);
    deleteRb(sceneDepth_);
    deleteTex(sceneTex_);
    deleteFb(resolveFbo_);
    deleteRb(resolveColor_);
    deleteTex(resolveTex_);
    deleteFb(filteredFbo_);
    deleteRb(filteredColor_);
    deleteFb(finalFbo_);
    deleteRb(finalColor_);
    offscreen_ = sized_ = scaledMade_ = false;
}

bool GlTargets::ensure(int width, int height, float renderScale, int samples, bool edgeFilter, float maxScale) {
    width = std::max(1, width);
    height = std::max(1, height);
    renderScale = std::clamp(renderScale, 0.25f, 2.0f);
    maxScale = std::clamp(std::max(maxScale, renderScale), 0.25f, 2.0f);
    samples = std::clamp(samples, 1, maxSamples_);
    auto viewSize = [](int n, float scale) { return std::max(1, static_cast<int>(std::lround(n * scale))); };
    if (sized_ && width == width_ && height == height_ && samples == samples_ && edgeFilter == edge_ && renderScale <= capScale_) {
        // A new scale within what the targets hold: only the corner the view is drawn into changes.
        if (renderScale == scale_) return true;
        scale_ = renderScale;
        sceneW_ = std::min(capW_, viewSize(width, renderScale));
        sceneH_ = std::min(capH_, viewSize(height, renderScale));
        return !scaledView() || scaledMade_ || makeScaledTargets();
    }
    const bool resizing = sized_;
    releaseSized();
    if (resizing) {
        // Software GL frees the old buffers only once no queued frame and no bound framebuffer state holds them:
        // draw once into the window's own buffer (the final picture covers it later) and wait, so a change of window
        // size does not hold both sizes at once.
        if (beforeWindowDraw_) beforeWindowDraw_();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    width_ = width;
    height_ = height;
    scale_ = renderScale;
    capScale_ = maxScale;
    samples_ = samples;
    edge_ = edgeFilter;
    capW_ = viewSize(width, maxScale);
    capH_ = viewSize(height, maxScale);
    sceneW_ = std::min(capW_, viewSize(width, renderScale));
    sceneH_ = std::min(capH_, viewSize(height, renderScale));

    sceneDepth_ = depthBuffer(capW_, capH_, samples_);
    if (edge_ && samples_ == 1) {
        sceneTex_ = colorTexture(capW_, capH_);
        sceneFbo_ = textureFramebuffer(sceneTex_, sceneDepth_);
    } else {
        sceneColor_ = colorBuffer(capW_, capH_, samples_);
        sceneFbo_ = framebuffer(sceneColor_, sceneDepth_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled view cannot be filtered while it is resolved: resolve at its own size first.
    if (samples_ > 1 && edge_) {
        resolveTex_ = colorTexture(capW_, capH_);
        resolveFbo_ = textureFramebuffer(resolveTex_, 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sized_ = ok;
    if (ok && (scaledView() || capW_ != width_ || capH_ != height_)) ok = makeScaledTargets();
    if (!ok) {
        Log::error("The renderer cannot make its {}x{} framebuffers ({} samples)", width_, height_, samples_);
        releaseSized();
        width_ = height_ = 0;
    }
    return ok;
}

// What a view drawn at another size than the window needs on top, made at the targets' full size the first time the
// view is scaled and kept with them: a multisampled view cannot be scaled while it is resolved, so it is resolved at
// its own size first; a filtered one is filtered at its own size and scaled up afterwards.
bool GlTargets::makeScaledTargets() {
    scaledMade_ = true;
    bool ok = true;
    if (samples_ > 1 && !edge_) {
        resolveColor_ = colorBuffer(capW_, capH_, 1);
        resolveFbo_ = framebuffer(resolveColor_, 0);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (edge_) {
        filteredColor_ = colorBuffer(capW_, capH_, 1);
        filteredFbo_ = framebuffer(filteredColor_, 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::error("The renderer cannot make its {}x{} framebuffers for a scaled view", capW_, capH_);
        releaseSized();
        width_ = height_ = 0;
    }
    return ok;
}

// A filtered read for the scale-up near the corner's right or top edge takes in the texel beyond it, which holds
// whatever a bigger frame left there: copy the view's last column and row out over it, so the edge reads as its own
// colour, as clamping at a texture's edge would.
void GlTargets::padCorner(GLuint fbo) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    if (sceneW_ < capW_) glBlitFramebuffer(sceneW_ - 1, 0, sceneW_, sceneH_, sceneW_, 0, sceneW_ + 1, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (sceneH_ < capH_) {
        const int w = std::min(sceneW_ + 1, capW_);
        glBlitFramebuffer(0, sceneH_ - 1, w, sceneH_, 0, sceneH_, w, sceneH_ + 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
}

bool GlTargets::setOffscreen(bool on) {
    offscreen_ = false;
    if (!on) return true;
    if (!sized_) return false;
    if (!finalFbo_) {
        finalColor_ = colorBuffer(width_, height_, 1);
        finalFbo_ = framebuffer(finalColor_, 0);
        bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!ok) {
            Log::error("The renderer cannot make a {}x{} picture for a screenshot", width_, height_);
            deleteFb(finalFbo_);
            deleteRb(finalColor_);
            return false;
        }
    }
    offscreen_ = true;
    return true;
}

void GlTargets::ensureShadowMap(int resolution) {
    if (shadowTex_ && resolution == shadowRes_) return;
    deleteFb(shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    shadowRes_ = resolution;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    // Two cascades side by side. 16 bits over the sun's depth range is a few millimetres a step, far inside the
    // shadow bias, at half the memory of 24 (which software GL keeps in 32).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 2 * resolution, resolution, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlTargets::resolveScene() {
    GLuint from = sceneFbo_;
    const bool scaled = scaledView();
    if (resolveFbo_ && (edge_ || scaled)) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolveFbo_;
    }
    if (edge_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (scaled) padCorner(from);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawOutput());
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlTargets::scaleFiltered() {
    if (!scaledView()) return;
    padCorner(filteredFbo_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, filteredFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawOutput());
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace sk
