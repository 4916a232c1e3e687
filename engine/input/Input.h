#pragma once
// engine/input: named axes, keys gone down this frame, touches with phase and movement, the accelerometer and
// gamepads — fed by the platform (SDL events) or by the scripted driver, read by game code.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace sk {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // pixels, origin at the bottom left
    glm::vec2 deltaPosition{0.0f};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// One named axis of the input configuration (assets/input.json).
struct AxisConfig {
    std::string name;
    std::vector<std::string> positiveKeys, negativeKeys;  // SDL key names ("W", "Up", "Left Shift")
    std::vector<std::string> gamepadButtons;              // SDL game controller button names ("a", "x"), positive
    std::string gamepadAxis;                              // SDL game controller axis name ("leftx", "lefty")
    bool invertGamepadAxis = false;
    // Two SDL game controller triggers (0..1 each): the first pushes the axis up, the second down, by how far
    // they are pressed, when the stick and the keys leave it at 0.
    std::vector<std::string> gamepadTriggers;
    float deadZone = 0.2f;
};

// A named axis for code that reads it every frame: the name is looked up once, and again only after the input
// configuration or the driver's overrides change.
class AxisName {
public:
    explicit AxisName(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    friend class Input;
    std::string name_;
    mutable std::uint64_t seen_ = 0;          // the input map's version it was resolved against; 0: never
    mutable const float* override_ = nullptr;  // the driver's override for it, if any
    mutable int index_ = -1;                  // its entry in the configuration; -1: none
};

class Input {
public:
    // --- reading (game code) ------------------------------------------------------------------------------
    // The raw value of a named axis: -1, 0 or 1 from keys; the stick's value from a gamepad; an override set by
    // the scripted driver wins. Unknown names read 0 and log one error.
    static float getAxisRaw(std::string_view name);
    static float getAxisRaw(const AxisName& axis);
    static float getAxis(std::string_view name) { return getAxisRaw(name); }
    static bool getButton(std::string_view axisName) { return getAxisRaw(axisName) != 0.0f; }
    // Keys by SDL key name ("K", "Escape", "Space"); case-insensitive.
    static bool getKey(std::string_view key);
    static bool getKeyDown(std::string_view key);  // went down this frame
    static bool getKeyUp(std::string_view key);    // went up this frame
    static std::size_t touchCount();
    static Touch touch(std::size_t index);
    static const std::vector<Touch>& touches();
    // The device's acceleration in units of standard gravity (x right, y up the screen, z out of it).
    static glm::vec3 acceleration();
    static bool mousePresent();
    static glm::vec2 mousePosition();
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);

    // Whether the window has the player's attention (focused and not minimised). Going away is an edge of its
    // own, seen for one frame like a key going down.
    static bool hasFocus();
    // Whether the device has a touch screen (phones, tablets); a desktop has none.
    static bool hasTouchScreen();
    static bool focusLostThisFrame();

    // --- feedback ------------------------------------------------------------------------------------------
    // Shakes the gamepads' motors (0..1 each) for a while; a new request replaces the one running. Without a
    // platform that rumbles it is only remembered, for the driver and tests.
    struct Rumble {
        float low = 0.0f, high = 0.0f, seconds = 0.0f;
        int count = 0;  // requests since the start (or the last reset)
    };
    static void rumble(float low, float high, float seconds);
    static Rumble lastRumble();
    static void setRumbleHandler(std::function<void(float low, float high, float seconds)> handler);

    // --- feeding (platform and driver) ----------------------------------------------------------------------
    static void setKey(std::string_view key, bool down);
    // Holds a key down for exactly one frame.
    static void tapKey(std::string_view key);
    static void setAxisOverride(std::string_view name, std::optional<float> value);
    static void setGamepadAxis(std::string_view axis, float value);   // -1..1
    static void setGamepadButton(std::string_view button, bool down);
    static void setAcceleration(glm::vec3 a);
    static void setTouch(int fingerId, TouchPhase phase, glm::vec2 position, glm::vec2 delta);
    static void setMouse(glm::vec2 position, bool present = true);
    static void setMouseButton(int button, bool down);
    static void setFocus(bool focused);
    static void setTouchScreen(bool present);
    // Start of a frame: what went down or up since the last frame becomes this frame's edges; ended touches drop.
    static void beginFrame();
    static void reset();

    // The input configuration; loaded from assets/input.json by the engine at start-up.
    static void configure(std::vector<AxisConfig> axes);
    static void loadConfig(const std::string& assetName = "input.json");
    static const std::vector<AxisConfig>& axes();
    static bool hasAxis(std::string_view name);
};

const char* touchPhaseName(TouchPhase p);
std::optional<TouchPhase> touchPhaseFromName(std::string_view name);
// Normalises a key name for comparison ("left shift" -> "left shift", "Escape" -> "escape").
std::string normaliseKeyName(std::string_view key);

}  // namespace sk
