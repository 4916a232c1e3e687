// engine/input: SDL is opened on its first call, not when the program starts. Linked directly, SDL and the fifty
// libraries it needs (X11, Wayland, sound servers) cost every run several milliseconds before main; a headless run
// never calls it.
#include <SDL.h>

#include "engine/core/LazyLibrary.h"

namespace {

// The one library object behind every wrapper below. As a local static it is constructed when a
// wrapper or SDL_GetError first asks for it, not during program start-up, which is what keeps a
// run without SDL calls free of its cost.
sk::LazyLibrary& sdl() {
    static sk::LazyLibrary lib("libSDL2-2.0.so.0");
    return lib;
}

// Without the library, start-up calls fail as SDL's do (SDL_Init's -1) and the rest do nothing.
template <class R> R missing() { return sk::lazyMissing<R>(); }
// Applies to each wrapper declared as returning plain int, counts included. SDL_NumSensors then
// gives -1, so the sensor loop in SdlInput::open does not run, and SDL_GetNumTouchDevices gives
// -1, which its test for more than 0 takes as no touch screen. Other return types, such as
// pointers, SDL_bool and Uint32, use the general template above. The specialisation has to stand
// before the list, since it must be declared before missing<int> is first used.
template <> int missing<int>() { return -1; }

}  // namespace

// Supplies the parts that are the same for each entry: the library, SDL's calling convention and
// the fallback, which is picked by the return type. params is the typed parameter list and args
// the same names in the same order for passing on. Both are written in their own parentheses so
// that their commas do not split them into several macro arguments; a function without parameters
// takes (void) and ().
#define SK_SDL(ret, name, params, args) SK_LAZY_FUNCTION(sdl(), SDLCALL, ret, name, params, args, missing<ret>())

// SDL_GetError answers even when the library is missing: it says why.
extern "C" const char* SDLCALL SDL_GetError(void) {
    // Written by hand because its fallback is a message rather than a fixed value from missing.
    // The lookup runs once and its result is kept, a null one too. Inside decltype the function's
    // name only supplies its type, so this neither calls the function being defined nor needs SDL
    // at link time.
    static const auto f = sdl().find<decltype(&::SDL_GetError)>("SDL_GetError");
    // Code that logs SDL_GetError after a failed call, as openPad does, prints the library's
    // loading error when SDL itself is not there to answer.
    return f ? f() : sdl().error().c_str();
}

// One entry for each SDL function the program may call without linking SDL; a call to one that is
// not listed would fail at link time. The return type matters beyond the signature, as it selects
// the fallback: SDL_Init returns int and so reports -1, while SDL_WasInit returns Uint32 and takes
// the general one. SDL_GetError must stay out of the list, being defined above.
SK_SDL(SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
SK_SDL(void, SDL_Delay, (Uint32 ms), (ms))
SK_SDL(void, SDL_DestroyWindow, (SDL_Window * window), (window))
SK_SDL(void, SDL_DisableScreenSaver, (void), ())
SK_SDL(void, SDL_EnableScreenSaver, (void), ())
SK_SDL(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window))
SK_SDL(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
SK_SDL(int, SDL_GL_GetAttribute, (SDL_GLattr attr, int *value), (attr, value))
SK_SDL(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int *w, int *h), (window, w, h))
SK_SDL(void *, SDL_GL_GetProcAddress, (const char *proc), (proc))
SK_SDL(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context))
SK_SDL(void, SDL_GL_ResetAttributes, (void), ())
SK_SDL(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
SK_SDL(int, SDL_GL_SetSwapInterval, (int interval), (interval))
SK_SDL(void, SDL_GL_SwapWindow, (SDL_Window * window), (window))
SK_SDL(void, SDL_GameControllerClose, (SDL_GameController *gamecontroller), (gamecontroller))
SK_SDL(SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController *gamecontroller), (gamecontroller))
SK_SDL(const char*, SDL_GameControllerGetStringForAxis, (SDL_GameControllerAxis axis), (axis))
SK_SDL(const char*, SDL_GameControllerGetStringForButton, (SDL_GameControllerButton button), (button))
SK_SDL(const char *, SDL_GameControllerName, (SDL_GameController *gamecontroller), (gamecontroller))
SK_SDL(SDL_GameController *, SDL_GameControllerOpen, (int joystick_index), (joystick_index))
SK_SDL(int, SDL_GameControllerRumble, (SDL_GameController *gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble, Uint32 duration_ms), (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms))
SK_SDL(char *, SDL_GetClipboardText, (void), ())
SK_SDL(const char *, SDL_GetCurrentVideoDriver, (void), ())
SK_SDL(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode * mode), (displayIndex, mode))
SK_SDL(int, SDL_GetDisplayDPI, (int displayIndex, float * ddpi, float * hdpi, float * vdpi), (displayIndex, ddpi, hdpi, vdpi))
SK_SDL(const char *, SDL_GetKeyName, (SDL_Keycode key), (key))
SK_SDL(int, SDL_GetNumTouchDevices, (void), ())
SK_SDL(Uint64, SDL_GetPerformanceCounter, (void), ())
SK_SDL(Uint64, SDL_GetPerformanceFrequency, (void), ())
SK_SDL(Uint32, SDL_GetTicks, (void), ())
SK_SDL(Uint64, SDL_GetTicks64, (void), ())
SK_SDL(void, SDL_GetVersion, (SDL_version * ver), (ver))
SK_SDL(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window))
SK_SDL(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window))
SK_SDL(void, SDL_GetWindowPosition, (SDL_Window * window, int *x, int *y), (window, x, y))
SK_SDL(void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), (window, w, h))
SK_SDL(SDL_bool, SDL_HasClipboardText, (void), ())
SK_SDL(void, SDL_HideWindow, (SDL_Window * window), (window))
SK_SDL(int, SDL_Init, (Uint32 flags), (flags))
SK_SDL(int, SDL_InitSubSystem, (Uint32 flags), (flags))
SK_SDL(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index))
SK_SDL(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick *joystick), (joystick))
SK_SDL(int, SDL_NumSensors, (void), ())
SK_SDL(int, SDL_OpenURL, (const char *url), (url))
SK_SDL(int, SDL_PollEvent, (SDL_Event * event), (event))
SK_SDL(int, SDL_PushEvent, (SDL_Event * event), (event))
SK_SDL(void, SDL_Quit, (void), ())
SK_SDL(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
SK_SDL(void, SDL_SensorClose, (SDL_Sensor *sensor), (sensor))
SK_SDL(int, SDL_SensorGetData, (SDL_Sensor *sensor, float *data, int num_values), (sensor, data, num_values))
SK_SDL(const char *, SDL_SensorGetDeviceName, (int device_index), (device_index))
SK_SDL(SDL_SensorType, SDL_SensorGetDeviceType, (int device_index), (device_index))
SK_SDL(SDL_Sensor *, SDL_SensorOpen, (int device_index), (device_index))
SK_SDL(int, SDL_SetClipboardText, (const char *text), (text))
SK_SDL(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value))
SK_SDL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags))
SK_SDL(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
SK_SDL(void, SDL_SetWindowTitle, (SDL_Window * window, const char *title), (window, title))
SK_SDL(int, SDL_ShowCursor, (int toggle), (toggle))
SK_SDL(void, SDL_ShowWindow, (SDL_Window * window), (window))
SK_SDL(void, SDL_StartTextInput, (void), ())
SK_SDL(void, SDL_StopTextInput, (void), ())
SK_SDL(Uint32, SDL_WasInit, (Uint32 flags), (flags))
SK_SDL(void, SDL_free, (void *mem), (mem))
