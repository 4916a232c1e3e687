#include "app/Window.h"

#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <stdexcept>
#include <thread>

#include <SDL.h>

#include "app/GlWindow.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Module.h"
#include "engine/services/Platform.h"
#include "engine/ui/Screen.h"

namespace sk {
namespace {

int g_targetFps = 60;
double g_fixedFrameTime = 0.0;
// The window whose last frame is drawn but not yet swapped in (see showHeldFrame).
GlWindow* g_heldWindow = nullptr;
// Frames shown since the last scene change; at kSettledFrames the heap's free pages go back to the system.
int g_framesSinceLoad = 0;
constexpr int kSettledFrames = 30;

// Loading a scene and compiling its first programs leave megabytes of freed heap that later frames do not reuse
// (parsed scene text, the GL driver's compiler scratch); half a second into a scene, give them back.
void releaseFreeHeap() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

class SdlSession {
public:
    SdlSession() {
        ok = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
        if (!ok) return;
        // Controllers and sensors are welcome but not needed.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) Log::warn("No game controller support: {}", SDL_GetError());
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) Log::debug("No sensor support: {}", SDL_GetError());
    }
    ~SdlSession() {
        if (ok) SDL_Quit();
    }
    bool ok = false;
};

void applySize(const GlWindow& w, Renderer& r) {
    glm::ivec2 d = w.drawableSize();
    Screen::setSize(d.x, d.y);
    Screen::setDpi(w.dpi());
    r.setViewportSize(d.x, d.y);
    SdlInput::setSurface(w.windowSize(), d);
}

}  // namespace

bool windowAvailable() {
    // The answer is kept, and so is the video subsystem it started: connecting to the display again for the window
    // would cost the start as much once more.
    static int known = -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (known < 0) known = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : 0;
    return known == 1;
}

void showHeldFrame() {
    if (GlWindow* w = g_heldWindow) {
        g_heldWindow = nullptr;
        w->swap();
    }
}

void setTargetFrameRate(int framesPerSecond) { g_targetFps = framesPerSecond; }
int targetFrameRate() { return g_targetFps; }
void setFixedFrameTime(double seconds) { g_fixedFrameTime = seconds; }

int runWindowed(Engine& engine, const AppOptions& options, std::function<bool()> perFrame) {
    return runWindowed(engine, options, nullptr, std::move(perFrame));
}

int runWindowed(Engine& engine, const AppOptions& options, std::function<bool()> beside, std::function<bool()> perFrame) {
    // What the caller does beside the window's opening (loading the first scene) runs on a thread of its own; the
    // display's connection, the driver's loading and the GL context stay on this one.
    bool besideOk = true;
    std::thread besideThread;
    if (beside)
        besideThread = std::thread([&] {
            try {
                besideOk = beside();
            } catch (const std::exception& e) {
                Log::error("{}", e.what());
                besideOk = false;
            }
        });
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{besideThread};

    SdlSession sdl;
    if (!sdl.ok) {
        Log::error("SDL cannot start: {}", SDL_GetError());
        return 1;
    }
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<GlBackend> backend;
    try {
        GlWindow::Options wo;
        wo.width = options.width;
        wo.height = options.height;
        wo.fullscreen = options.fullscreen;
        window = std::make_unique<GlWindow>(wo);
        backend = std::make_unique<GlBackend>(SDL_GL_GetProcAddress);
    } catch (const std::exception& e) {
        Log::error("No window: {}", e.what());
        return 1;
    }
    if (besideThread.joinable()) besideThread.join();
    if (!besideOk) {
        backend.reset();
        return 1;
    }
    // A frame is swapped in when the next one first draws into the window: until then software GL draws its last
    // passes while the next frame's update and first passes are worked out beside it.
    backend->setBeforeWindowDraw(showHeldFrame);
    Renderer* renderer = &installRenderer(engine, std::move(backend));
    // Asked for by the scene as it loaded, applied now that there is a window (and on this thread).
    Platform::setScreenAwakeHandler([](bool awake) { awake ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });
    Log::info("Window {}x{} pixels, {}{}", window->drawableSize().x, window->drawableSize().y, GlBackend::describeContext(),
              window->vsync() ? ", vsync" : "");
    SdlInput::open();
    applySize(*window, *renderer);
    g_framesSinceLoad = 0;
    engine.onSceneChange([] { g_framesSinceLoad = 0; });

    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    float lastDt = 0.0f;
    bool running = true;
    while (running) {
        Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            if (e.type == SDL_WINDOWEVENT &&
                (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
                applySize(*window, *renderer);
            if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.sym == SDLK_F11) window->toggleFullscreen();
            // Another window in front, or the game minimised: play stops until the player comes back and resumes.
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    Input::setFocus(false);
                else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                    Input::setFocus(true);
            }
            SdlInput::feed(e);
        }
        if (!running) break;
        SdlInput::endOfEvents(lastDt);
        if (!perFrame()) break;

        bool away = window->minimisedOrHidden();
        renderer->setSuspended(away);
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = g_fixedFrameTime > 0.0 ? g_fixedFrameTime : static_cast<double>(now - last) / freq;
        last = now;
        lastDt = static_cast<float>(dt);
        engine.runFrame(dt);
        if (!away) g_heldWindow = window.get();
        else showHeldFrame();

        // Hold the target frame rate when vsync does not (or cannot: a hidden window is never synced). With time to
        // spare the frame is shown before the wait rather than after it.
        int fps = away && g_targetFps <= 0 ? 30 : g_targetFps;
        auto spent = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq; };
        if (fps > 0 && 1.0 / fps - spent() > 0.001) showHeldFrame();
        // From the frame's start to its swap, or to the wait: what the driver waits on between frames does not count.
        if (!away) renderer->noteFrameBusy(static_cast<double>(SDL_GetPerformanceCounter() - now) / freq, g_targetFps);
        if (++g_framesSinceLoad == kSettledFrames) releaseFreeHeap();
        if (fps > 0) {
            double wait = 1.0 / fps - spent();
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    g_heldWindow = nullptr;

    // GL objects go while their context is still current.
    renderer->setBackend(nullptr);
    Platform::setScreenAwakeHandler(nullptr);
    SdlInput::close();
    window.reset();
    return 0;
}

}  // namespace sk
