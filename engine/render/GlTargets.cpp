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
    offscreen_ = sized_ = false;
}

bool GlTargets::ensure(int width, int height, float renderScale, int samples, bool edgeFilter) {
    width = std::max(1, width);
    height = std::max(1, height);
    renderScale = std::clamp(renderScale, 0.25f, 2.0f);
    samples = std::clamp(samples, 1, maxSamples_);
    if (sized_ && width == width_ && height == height_ && renderScale == scale_ && samples == samples_ && edgeFilter == edge_)
        return true;
    const bool resizing = sized_;
    releaseSized();
    if (resizing) {
        // Software GL frees the old buffers only once no queued frame and no bound framebuffer state holds them:
        // draw once into the window's own buffer (the final picture covers it later) and wait, so a change of render
        // scale does not hold both sizes at once.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    width_ = width;
    height_ = height;
    scale_ = renderScale;
    samples_ = samples;
    edge_ = edgeFilter;
    sceneW_ = std::max(1, static_cast<int>(std::lround(width * renderScale)));
    sceneH_ = std::max(1, static_cast<int>(std::lround(height * renderScale)));

    sceneDepth_ = depthBuffer(sceneW_, sceneH_, samples_);
    if (edge_ && samples_ == 1) {
        sceneTex_ = colorTexture(sceneW_, sceneH_);
        sceneFbo_ = textureFramebuffer(sceneTex_, sceneDepth_);
    } else {
        sceneColor_ = colorBuffer(sceneW_, sceneH_, samples_);
        sceneFbo_ = framebuffer(sceneColor_, sceneDepth_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A multisampled view cannot be scaled or filtered while it is resolved: resolve at its own size first.
    if (samples_ > 1 && (edge_ || sceneW_ != width_ || sceneH_ != height_)) {
        if (edge_) {
            resolveTex_ = colorTexture(sceneW_, sceneH_);
            resolveFbo_ = textureFramebuffer(resolveTex_, 0);
        } else {
            resolveColor_ = colorBuffer(sceneW_, sceneH_, 1);
            resolveFbo_ = framebuffer(resolveColor_, 0);
        }
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (edge_ && (sceneW_ != width_ || sceneH_ != height_)) {
        filteredColor_ = colorBuffer(sceneW_, sceneH_, 1);
        filteredFbo_ = framebuffer(filteredColor_, 0);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sized_ = ok;
    if (!ok) {
        Log::error("The renderer cannot make its {}x{} framebuffers ({} samples)", width_, height_, samples_);
        releaseSized();
        width_ = height_ = 0;
    }
    return ok;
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
    if (resolveFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        from = resolveFbo_;
    }
    if (edge_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    bool scaled = sceneW_ != width_ || sceneH_ != height_;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output());
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlTargets::scaleFiltered() {
    if (!filteredFbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, filteredFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output());
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace sk
