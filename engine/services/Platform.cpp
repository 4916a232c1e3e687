/*
 * Records what the game asks of its window (quit, frame rate, screen awake) in globals and passes
 * each request to a handler if one is installed. The value is stored before the handler runs, so a
 * handler that reads it back sees the new one.
 */
#include "engine/services/Platform.h"

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

namespace sk {

namespace {
bool g_quit = false;
int g_fps = 0;
bool g_awake = false;
std::function<void()> g_quitHandler;
std::function<void(bool)> g_awakeHandler;
std::function<void(int)> g_fpsHandler;
}  // namespace

void Platform::quit() {
    try {
        // Prefs::current() throws when no store is installed; catching that here lets the quit go
        // ahead anyway.
        Prefs::current().flush();
    } catch (const std::exception& e) {
        Log::warn("Quitting without a store to flush: {}", e.what());
    }
    g_quit = true;
    Log::info("Quit asked for");
    if (g_quitHandler) g_quitHandler();
}

bool Platform::quitRequested() { return g_quit; }
void Platform::setTargetFrameRate(int fps) {
    g_fps = fps;
    if (g_fpsHandler) g_fpsHandler(fps);
}
int Platform::targetFrameRate() { return g_fps; }

void Platform::setKeepScreenAwake(bool awake) {
    g_awake = awake;
    if (g_awakeHandler) g_awakeHandler(awake);
}
bool Platform::keepScreenAwake() { return g_awake; }
void Platform::setQuitHandler(std::function<void()> handler) { g_quitHandler = std::move(handler); }
void Platform::setScreenAwakeHandler(std::function<void(bool)> handler) {
    g_awakeHandler = std::move(handler);
    // The game may have asked before the window existed, so a new handler is told the stored wish
    // at once.
    if (g_awakeHandler) g_awakeHandler(g_awake);
}

void Platform::setFrameRateHandler(std::function<void(int)> handler) { g_fpsHandler = std::move(handler); }

// Handlers are dropped without being called, so a window is not told that the values went back to
// their defaults.
void Platform::reset() {
    g_fpsHandler = nullptr;
    g_quit = false;
    g_fps = 0;
    g_awake = false;
    g_quitHandler = nullptr;
    g_awakeHandler = nullptr;
}

}  // namespace sk
