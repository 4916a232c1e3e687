#pragma once
// app: an SDL window with an OpenGL 3.3 core context (OpenGL ES 3.0 when that is all there is), high-DPI aware.
// Setting SKIDLINE_GL=es in the environment asks for OpenGL ES 3.0 only (to try the phone path on a desktop).
#include <string>

#include <SDL.h>
#include <glm/glm.hpp>

namespace sk {

class GlWindow {
public:
    struct Options {
        std::string title = "Skidline";
        int width = 1280, height = 720;  // points
        bool fullscreen = false;
        bool hidden = false;             // benchmarks draw without showing anything
        bool vsync = true;
    };
    // Initialises SDL's video; throws std::runtime_error with SDL's reason when no window or context can be made.
    explicit GlWindow(const Options& options);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    glm::ivec2 windowSize() const;    // points
    glm::ivec2 drawableSize() const;  // pixels
    float dpi() const;
    bool minimisedOrHidden() const;
    bool vsync() const { return vsync_; }
    bool gles() const { return gles_; }
    void toggleFullscreen();
    void swap();

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool vsync_ = false;
    bool gles_ = false;
};

}  // namespace sk
