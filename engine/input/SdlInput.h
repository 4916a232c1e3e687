#pragma once
// engine/input: SDL as the input source — keys, mouse, touch fingers, game controllers and the accelerometer,
// turned into Input's state once per frame.
//
// - Keys go by SDL key name ("W", "Left Shift", "Escape"); Android's back key (AC Back) is "Escape" too. A key
//   pressed and released within one frame still shows as down for that frame.
// - The mouse is the pointer (Input::setMouse, setMouseButton: 0 left, 1 right, 2 middle) and, while its left
//   button is held, also a finger (a touch that begins, moves and ends). SDL's mouse events made up from touches
//   are ignored; the fingers themselves come as touches, each with the lowest free finger id.
// - Game controllers: axes by SDL's names ("leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger";
//   sticks -1..1, triggers 0..1), buttons by SDL's names ("a", "b", "x", "y", "start", "dpup"...).
// - Tilt: a device accelerometer (SDL sensor), in units of standard gravity with gravity's own sign, so a device
//   lying on its back reads (0, 0, -1) and one standing upright (0, -1, 0). A desktop has no accelerometer: there
//   the right stick's x, or the keys Q (tilt left) and E (tilt right) held down, tilt the imagined device about its
//   long axis instead (x from -1 to 1; the keys ease in and out over a third of a second).
#include <SDL.h>
#include <glm/glm.hpp>

namespace sk {

class SdlInput {
public:
    // Opens the accelerometer, if there is one (SDL must be initialised with SDL_INIT_SENSOR and
    // SDL_INIT_GAMECONTROLLER for sensors and controllers). Controllers open as SDL reports them.
    static void open();
    static void close();
    // The window's size in points and its drawable size in pixels: positions become pixels from the lower left.
    static void setSurface(glm::ivec2 windowPoints, glm::ivec2 drawablePixels);
    // One event; call for every event polled.
    static void feed(const SDL_Event& event);
    // After the frame's events: hands keys, buttons and touches to Input and reads the tilt. dt is the last frame's
    // length in seconds (for the keyboard tilt's easing).
    static void endOfEvents(float dt);
    // True while a device accelerometer is open.
    static bool hasAccelerometer();
};

// Feeds one SDL event to the input state (SdlInput::feed).
void feedSdlEvent(const SDL_Event& event);

}  // namespace sk
