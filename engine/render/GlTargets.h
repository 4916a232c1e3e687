#pragma once
// engine/render: the GL backend's framebuffers — the 3D view at the quality's render scale and sample count, the
// output the finished picture (3D view plus UI) goes to, and the sun's shadow map (two square cascades side by
// side, 16-bit depth: the light's boxes are a few hundred metres deep at most). The output is the window's own
// framebuffer, so no pass copies the picture once more; a screenshot draws the frame again into a full-size
// offscreen picture (setOffscreen) and reads that. With the edge filter the view ends in a texture, and the filter's
// pass draws it into the output (a smaller view is filtered at its own size, then scaled up: the filter's reads cost
// per pixel it writes). The view's targets are made once at the largest scale asked for, and a smaller view is drawn
// into their lower left corner: software GL keeps the memory of deleted buffers, so remaking them at every step of
// the adaptive scale would hold every size it ever used.
#include <functional>

#include "engine/render/GlFunctions.h"

namespace sk {

class GlTargets {
public:
    GlTargets();
    GlTargets(const GlTargets&) = delete;
    GlTargets& operator=(const GlTargets&) = delete;
    ~GlTargets();

    // Sizes the view at renderScale of the window. The targets are remade only when the window, sample count or edge
    // filter changed or the scale goes above what they hold; they are made big enough for maxScale too (the
    // quality's own scale, which the adaptive scale comes back up to). False when the driver refuses the framebuffer
    // (then the caller draws nothing).
    bool ensure(int width, int height, float renderScale, int samples, bool edgeFilter = false, float maxScale = 0.0f);
    void ensureShadowMap(int resolution);

    // Copies the 3D view into the output (resolving samples, scaling up); with the edge filter only resolves the
    // samples into filterSource(), and the filter's pass makes the picture.
    void resolveScene();
    bool edgeFilter() const { return edge_; }
    GLuint filterSource() const { return sceneTex_ ? sceneTex_ : resolveTex_; }
    // Where the filter's pass draws, at filterWidth() x filterHeight(): the output, or for a view drawn smaller the
    // corner of a target that scaleFiltered() then scales up into the output. The filter reads filterSource() no
    // further than its texel filterLast() (the view's own last column and row, not the texture's).
    GLuint filterTarget() { return scaledView() ? filteredFbo_ : drawOutput(); }
    int filterWidth() const { return scaledView() ? sceneW_ : width_; }
    int filterHeight() const { return scaledView() ? sceneH_ : height_; }
    int filterLastX() const { return sceneW_ - 1; }
    int filterLastY() const { return sceneH_ - 1; }
    void scaleFiltered();
    // Where the picture goes: the window's framebuffer (0), or while offscreen the full-size picture screenshots
    // read. setOffscreen(true) makes that picture when there is none; false when the driver refuses it.
    GLuint output() const { return offscreen_ ? finalFbo_ : 0; }
    bool setOffscreen(bool on);
    // output() for drawing into: the window's buffer may still hold the last frame, shown only once the next one
    // is under way (see app/Window.cpp), so beforeWindowDraw runs first and shows it.
    GLuint drawOutput() {
        if (!offscreen_ && beforeWindowDraw_) beforeWindowDraw_();
        return output();
    }
    void setBeforeWindowDraw(std::function<void()> f) { beforeWindowDraw_ = std::move(f); }

    GLuint sceneFbo() const { return sceneFbo_; }
    int sceneWidth() const { return sceneW_; }
    int sceneHeight() const { return sceneH_; }
    // True when the view is only a corner of its targets: what is drawn into them must keep inside it.
    bool sceneCornered() const { return sceneW_ != capW_ || sceneH_ != capH_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }
    GLuint shadowFbo() const { return shadowFbo_; }
    GLuint shadowMap() const { return shadowTex_; }
    int shadowResolution() const { return shadowRes_; }  // of one cascade; the map is twice as wide

private:
    void releaseSized();
    bool makeScaledTargets();
    void padCorner(GLuint fbo) const;
    bool scaledView() const { return sceneW_ != width_ || sceneH_ != height_; }
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    GLuint sceneTex_ = 0;                       // the view's colour when it is filtered and has one sample
    GLuint resolveFbo_ = 0, resolveColor_ = 0;  // only for a scaled or filtered, multisampled view
    GLuint resolveTex_ = 0;                     // the resolved colour when it is filtered
    GLuint filteredFbo_ = 0, filteredColor_ = 0;  // only for a filtered view drawn smaller than the window
    bool scaledMade_ = false;                   // the two above are made once the view is first drawn smaller
    GLuint finalFbo_ = 0, finalColor_ = 0;      // the offscreen picture, made for the first screenshot
    bool offscreen_ = false;
    bool sized_ = false;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int width_ = 0, height_ = 0, sceneW_ = 0, sceneH_ = 0, samples_ = 0, shadowRes_ = 0;
    int capW_ = 0, capH_ = 0;                   // what the view's targets hold; the view is their lower left corner
    float scale_ = 0.0f, capScale_ = 0.0f;
    bool edge_ = false;
    int maxSamples_ = 1;
    std::function<void()> beforeWindowDraw_;
};

}  // namespace sk
