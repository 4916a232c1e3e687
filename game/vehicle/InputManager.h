#pragma once
// game/vehicle: the car's input collector — throttle, steering, handbrake and boost from keys, buttons or tilt.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class Controller;
class PauseMenu;

// Keyboard = 1, Touch = 2, tilt = 3. Value 0 (the code default) has no name and behaves as Touch.
enum class ControlMode { Keyboard = 1, Touch = 2, tilt = 3 };

template <>
struct Codec<ControlMode> {
    static json encode(ControlMode v, EncodeContext&);
    static void decode(ControlMode& v, const json& j, DecodeContext& c);
    static constexpr const char* name = "enum";
};

class InputManager : public Component {
    SK_COMPONENT(InputManager)
public:
    ControlMode control = static_cast<ControlMode>(0);  // Keyboard is turned into Touch at set-up
    float Accel = 0.0f;   // throttle axis, -1..1: positive drives, negative brakes or reverses
    float Steer = 0.0f;   // -1..1, positive steers right
    float Brake = 0.0f;   // handbrake, 0..1: anything above 0 locks the rear wheels
    float Boost = 0.0f;   // 0..1: anything above 0 pushes the car forward (keyboard only)
    Ref<Object> TiltCanvas;  // the tilt scheme's HUD
    // On a device without a touch screen the first driving key or stick push picks the keyboard, as K does, and
    // a touch brings the on-screen controls back; they hide while the keyboard drives.
    bool autoKeyboard = true;
    // Tilt steering: (x - tiltNeutral) x frame time x 12 x tiltSensitivity. Kept in the store (TiltSensitivity
    // in hundredths, TiltNeutral in thousandths of g) and read at set-up.
    float tiltSensitivity = 1.0f;
    float tiltNeutral = 0.0f;   // g

    static void describe(Builder<InputManager>& t);

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

    // Bound to the touch and tilt HUDs' buttons (press and release pass their values).
    void AccelInput(float input) { Accel = input; }
    void SteerInput(float input) { Steer = input; }
    void BrakeInput(float input) { Brake = input; }
    // Bound to a UI or animation event: one tilt reading.
    void TiltControl();
    // Tilt settings: the device's present lean becomes straight ahead; the sensitivity is clamped to 0.25..4.
    void CalibrateTilt();
    void SetTiltSensitivity(float sensitivity);

    // What the HUD shows of the scheme: "KEYS", "TOUCH" or "TILT".
    std::string schemeName() const;

    Ref<PauseMenu> pauseMenu() const { return pausemenu; }
    Ref<Controller> car() const { return Car; }

private:
    float tiltSteer() const;
    void pickSchemeByDevice();
    void showTouchControls();

    bool choseTouch_ = false;             // the player pressed T: no more switching by the first key
    ControlMode shownFor_ = ControlMode{};  // the mode the on-screen controls were last shown or hidden for

    Ref<PauseMenu> pausemenu;
    Ref<Controller> Car;

public:
    // The pause panel's control-scheme buttons: switch the scheme and resume play (InputManagerSchemes.cpp).
    void tiltpause();
    void uipause();
};

}  // namespace sk
