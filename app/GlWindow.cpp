/*
 * Opens an SDL window with an OpenGL context, trying desktop GL first and GLES second, and owns
 * both until the destructor releases them. The constructor either finishes with both handles set
 * or throws, so the other methods use the window without a null check. Sizes come in two units,
 * window points and drawable pixels, which differ on high-DPI displays.
 */
#include "app/GlWindow.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sk {

GlWindow::GlWindow(const Options& o) {
    // SDL counts the initialisations of a subsystem, so this one pairs with the quit in the
    // destructor, and video started elsewhere stays up after this window goes.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("no video: ") + SDL_GetError());
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    // Desktop GL 3.3 core first; then GLES 3.0, which is what phones (and some desktops' drivers) offer.
    struct Attempt { int profile, major, minor; bool es; };
    const Attempt attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
    // SKIDLINE_GL=es tries only GLES, to check the phone path on a desktop.
    const char* forced = std::getenv("SKIDLINE_GL");
    bool onlyEs = forced && std::strcmp(forced, "es") == 0;
    std::string errors;
    for (const Attempt& a : attempts) {
        if (onlyEs && !a.es) continue;
        // SDL reads these attributes when it makes the window and the context, and they persist
        // between attempts, so they are cleared and set again before each SDL_CreateWindow.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // The 3D view has its own depth buffer; the window's framebuffer only receives the finished picture.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
        if (!window_) {
            errors += std::string(" window: ") + SDL_GetError() + ";";
            continue;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_) {
            gles_ = a.es;
            break;
        }
        errors += std::string(a.es ? " GLES 3.0: " : " GL 3.3 core: ") + SDL_GetError() + ";";
        // This window was made for the failed attempt's attributes, so the next attempt needs a
        // new one.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (!context_) {
        // The destructor does not run when a constructor throws, so video is released here.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open an OpenGL window:" + errors);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Adaptive sync (-1) is tried first, then plain vsync (1); vsync_ stays false when the driver
    // refuses both or the options ask for none.
    if (o.vsync) vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else SDL_GL_SetSwapInterval(0);
}

GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 GlWindow::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

glm::ivec2 GlWindow::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
}

float GlWindow::dpi() const {
    float ddpi = 0.0f;
    int display = SDL_GetWindowDisplayIndex(window_);
    // The negated comparison also catches NaN, so the result is above zero whatever the display
    // reports.
    if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) != 0 || !(ddpi > 0.0f)) ddpi = 96.0f;
    return ddpi;
}

bool GlWindow::minimisedOrHidden() const { return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0; }

void GlWindow::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

}  // namespace sk
