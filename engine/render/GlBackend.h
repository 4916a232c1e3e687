#pragma once
// engine/render: the OpenGL backend — OpenGL 3.3 core, kept to what OpenGL ES 3.0 also has, with its entry points
// loaded through the window layer's loader (engine/render/GlFunctions.h). It draws into the GL context that is current
// when it is made; the context must stay current, and alive, until the backend is destroyed.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/GlFunctions.h"
#include "engine/render/RendererBackend.h"

namespace sk {

class GlBackend : public RendererBackend {
public:
    // Loads the GL entry points through `load` (SDL_GL_GetProcAddress). Throws std::runtime_error when there is no
    // usable context (older than GL 3.3 / GLES 3.0, an entry point missing, a shader refused).
    explicit GlBackend(GlProcLoader load);
    ~GlBackend() override;

    const char* name() const override { return "gl"; }
    bool drawsFrames() const override { return true; }
    void drawFrame(const RenderFrame& frame) override;
    void submitUi(const UiDrawList& list) override;
    void finishFrame(int width, int height) override;
    bool readPixels(const RenderFrame& frame, int& width, int& height, std::vector<std::uint8_t>& rgba) override;

    // Runs before anything is drawn into the window's own framebuffer: the window shows the frame it holds back
    // there (software GL draws the last passes of one frame while the next is worked out).
    void setBeforeWindowDraw(std::function<void()> f);

    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe ..." — for the log.
    static std::string describeContext();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace sk
