#pragma once
// app: the game in a window — SDL2 with OpenGL, the frame loop around Engine::runFrame, input from SDL events.
#include <functional>

#include "app/AppOptions.h"
#include "engine/core/Engine.h"

namespace sk {

// True when a window can be opened here (a display is reachable); asked once, and the display stays open.
bool windowAvailable();

// Opens the window (options.width x height points, resizable, options.fullscreen; F11 toggles fullscreen), puts
// the GL backend into the engine's renderer (installing one when there is none) and runs frames until the window
// is closed or perFrame returns false. perFrame runs before each frame, after the frame's events. Each frame is
// Engine::runFrame with the real time since the last one; the picture is swapped in with vsync, and frames are
// held to the target frame rate. A minimised or hidden window draws nothing while the game runs on. Returns the
// exit code: 0, or 1 when no window or GL context could be made. The store is flushed by the caller.
int runWindowed(Engine& engine, const AppOptions& options, std::function<bool()> perFrame);
// The same, with `beside` run on another thread while the window and its context are made (the first scene's
// load); no frame runs before it has returned, and when it returns false the window closes and 1 is returned.
// It must not touch SDL or GL.
int runWindowed(Engine& engine, const AppOptions& options, std::function<bool()> beside, std::function<bool()> perFrame);

// Shows the frame the window holds back, if any. A finished frame goes to the screen only when the next one first
// draws into the window (or the loop is about to wait, or this is called): working out the next frame overlaps
// software GL's drawing of this one. Anything that answers "this frame is shown" calls this first.
void showHeldFrame();

// Frames per second the loop holds to (vsync may hold it lower); 0 or less: only vsync limits it. 60 at start.
void setTargetFrameRate(int framesPerSecond);
int targetFrameRate();

// A frame time in seconds that the coming frames run at instead of the real time since the last one (scripts that
// need a window's frames to step like a headless run's); 0 or less: real time. 0 at start.
void setFixedFrameTime(double seconds);

}  // namespace sk
