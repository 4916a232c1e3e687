#pragma once
// engine/render: what draws a frame. The null backend draws nothing (headless runs and tests); the GL backend draws
// with OpenGL 3.3 core / OpenGL ES 3.0 into the current context.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"
#include "engine/render/UiDrawList.h"

namespace sk {

class RendererBackend {
public:
    virtual ~RendererBackend() = default;
    virtual const char* name() const = 0;
    // False: the renderer need not gather draws for it (a null backend).
    virtual bool drawsFrames() const { return false; }
    // Draws the 3D view of a frame.
    virtual void drawFrame(const RenderFrame&) {}
    // Takes the frame's UI; it is drawn over the 3D view by finishFrame. The backend copies what it needs now.
    virtual void submitUi(const UiDrawList&) {}
    // Puts the UI over the 3D view and shows the result in the window's framebuffer (width x height pixels).
    virtual void finishFrame(int /*width*/, int /*height*/) {}
    // A screenshot: the frame (the scene as it stands) with the last finished frame's UI over it, drawn offscreen,
    // RGBA with the first row at the top. False before the first finished frame, or headless.
    virtual bool readPixels(const RenderFrame& /*frame*/, int& /*width*/, int& /*height*/, std::vector<std::uint8_t>& /*rgba*/) {
        return false;
    }
};

}  // namespace sk
