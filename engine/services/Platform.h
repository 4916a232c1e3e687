#pragma once
// engine/services: the application itself — quitting (after the store is flushed), the target frame rate and
// keeping the screen awake. A window applies them; headless runs only record them.
#include <functional>

namespace sk {

class Platform {
public:
    // Flushes the preferences store, then asks the program to end after this frame.
    static void quit();
    static bool quitRequested();

    static void setTargetFrameRate(int fps);  // 0 or less: as fast as the display allows
    static int targetFrameRate();
    static void setKeepScreenAwake(bool awake);
    static bool keepScreenAwake();

    // A window installs what ends it and what stops the screen saver.
    static void setQuitHandler(std::function<void()> handler);
    static void setScreenAwakeHandler(std::function<void(bool)> handler);
    static void setFrameRateHandler(std::function<void(int)> handler);
    static void reset();
};

}  // namespace sk
