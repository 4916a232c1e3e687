#pragma once
// engine/ui: the screen — its size in pixels, its density and the safe area left free by notches and rounded
// corners. The window (or the command line, for headless runs) sets them; UI layout reads them.
#include "engine/core/Object.h"
#include "engine/ui/Rect.h"

namespace sk {

class Screen {
public:
    static int width();    // pixels
    static int height();   // pixels
    static float dpi();    // dots per inch
    // The part of the screen that is not covered by a notch, in pixels from the lower-left corner. The whole
    // screen unless a safe area was set.
    static Rect safeArea();

    static void setSize(int width, int height);
    static void setDpi(float dpi);
    // Simulates (or reports) a notch. The rectangle is clipped to the screen; an empty one means the whole screen.
    static void setSafeArea(Rect area);
    // Back to 1280 x 720 at 96 dpi with no notch.
    static void reset();
};

}  // namespace sk
