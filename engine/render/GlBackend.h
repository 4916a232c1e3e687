#pragma once
// engine/render: the OpenGL backend — OpenGL 3.3 core, kept to what OpenGL ES 3.0 also has, loaded through
// libepoxy. It draws into the GL context that is current when it is made; the context must stay current, and alive,
// until the backend is destroyed.
#include <memory>
#include <string>

#include "engine/render/RendererBackend.h"

namespace sk {

class GlBackend : public RendererBackend {
public:
    // Throws std::runtime_error when there is no usable context (older than GL 3.3 / GLES 3.0, a shader refused).
    GlBackend();
    ~GlBackend() override;

    const char* name() const override { return "gl"; }
    bool drawsFrames() const override { return true; }
    void drawFrame(const RenderFrame& frame) override;
    void submitUi(const UiDrawList& list) override;
    void finishFrame(int width, int height) override;
    bool readPixels(const RenderFrame& frame, int& width, int& height, std::vector<std::uint8_t>& rgba) override;

    // "OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe ..." — for the log.
    static std::string describeContext();

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace sk
