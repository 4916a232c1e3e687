#include "game/vehicle/InputManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/storage/Prefs.h"
#include "game/play/PauseMenu.h"
#include "game/vehicle/Controller.h"

namespace sk {

namespace {
const char* const kModeNames[] = {nullptr, "Keyboard", "Touch", "tilt"};
constexpr const char* kTiltSensitivityKey = "TiltSensitivity";  // hundredths
constexpr const char* kTiltNeutralKey = "TiltNeutral";          // thousandths of g
}

json Codec<ControlMode>::encode(ControlMode v, EncodeContext&) {
    int i = static_cast<int>(v);
    if (i >= 1 && i <= 3) return kModeNames[i];
    return i;
}

void Codec<ControlMode>::decode(ControlMode& v, const json& j, DecodeContext& c) {
    if (j.is_string())
        for (int i = 1; i <= 3; ++i)
            if (j.get<std::string>() == kModeNames[i]) { v = static_cast<ControlMode>(i); return; }
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<long long>() <= 3) {
        v = static_cast<ControlMode>(j.get<int>());
        return;
    }
    c.fail("expected one of Keyboard, Touch, tilt (or 0)");
}

void InputManager::describe(Builder<InputManager>& t) {
    t.field("control", &InputManager::control)
        .field("Accel", &InputManager::Accel)
        .field("Steer", &InputManager::Steer)
        .field("Brake", &InputManager::Brake)
        .field("Boost", &InputManager::Boost)
        .field("TiltCanvas", &InputManager::TiltCanvas)
        .field("autoKeyboard", &InputManager::autoKeyboard)
        .field("tiltSensitivity", &InputManager::tiltSensitivity)
        .field("tiltNeutral", &InputManager::tiltNeutral)
        .property("scheme", &InputManager::schemeName)
        .property("pausemenu", &InputManager::pauseMenu)
        .property("Car", &InputManager::car)
        .method("AccelInput", &InputManager::AccelInput)
        .method("SteerInput", &InputManager::SteerInput)
        .method("BrakeInput", &InputManager::BrakeInput)
        .method("CalibrateTilt", &InputManager::CalibrateTilt)
        .method("SetTiltSensitivity", &InputManager::SetTiltSensitivity)
        .method("TiltControl", &InputManager::TiltControl)
        .method("tiltpause", &InputManager::tiltpause)
        .method("uipause", &InputManager::uipause);
}

void InputManager::onStart() {
    pausemenu.reset(Engine::current().findFirst<PauseMenu>());
    // Every play scene starts on the on-screen controls; K brings the keyboard back.
    if (control == ControlMode::Keyboard) control = ControlMode::Touch;
    Car.reset(getComponent<Controller>());
    Prefs& prefs = Prefs::current();
    tiltSensitivity = static_cast<float>(prefs.getInt(kTiltSensitivityKey, 100)) / 100.0f;
    tiltNeutral = static_cast<float>(prefs.getInt(kTiltNeutralKey, 0)) / 1000.0f;
}

void InputManager::onFrame() {
    pickSchemeByDevice();
    if (Input::getKeyDown("K")) control = ControlMode::Keyboard;
    if (Input::getKeyDown("T")) {
        control = ControlMode::Touch;
        choseTouch_ = true;
        showTouchControls();
        return;
    }
    showTouchControls();
    if (control == ControlMode::Keyboard) {
        // Read every frame: the names are resolved once, not searched for each time.
        static const AxisName vertical("Vertical"), horizontal("Horizontal"), jump("Jump"), fire3("Fire3");
        Accel = Input::getAxisRaw(vertical);
        Steer = Input::getAxisRaw(horizontal);
        Brake = Input::getAxisRaw(jump);
        Boost = Input::getAxisRaw(fire3);
    }
    if (control == ControlMode::tilt) Steer = tiltSteer();
}

void InputManager::onPhysicsStep() { Car->Move(Steer, Accel, Accel, Brake, Boost); }

void InputManager::TiltControl() { Steer = tiltSteer(); }

// Scaled by the frame time, so the same tilt steers less at a higher frame rate. At sensitivity 1 and no
// calibration this is accelerometer x x frame time x 12.
float InputManager::tiltSteer() const {
    return (Input::acceleration().x - tiltNeutral) * Time::deltaTime() * 12.0f * tiltSensitivity;
}

void InputManager::CalibrateTilt() {
    tiltNeutral = std::clamp(Input::acceleration().x, -1.0f, 1.0f);
    Prefs::current().setInt(kTiltNeutralKey, static_cast<std::int32_t>(std::lround(tiltNeutral * 1000.0f)));
}

void InputManager::SetTiltSensitivity(float sensitivity) {
    if (std::isnan(sensitivity)) return;
    tiltSensitivity = std::clamp(sensitivity, 0.25f, 4.0f);
    Prefs::current().setInt(kTiltSensitivityKey, static_cast<std::int32_t>(std::lround(tiltSensitivity * 100.0f)));
}

std::string InputManager::schemeName() const {
    switch (control) {
        case ControlMode::Keyboard: return "KEYS";
        case ControlMode::tilt: return "TILT";
        default: return "TOUCH";
    }
}

// A desktop player should not have to find K: without a touch screen the first driving input picks the keyboard,
// and a finger on the screen goes back to the on-screen controls.
void InputManager::pickSchemeByDevice() {
    if (!autoKeyboard) return;
    const bool touchMode = control == ControlMode::Touch || control == ControlMode{};
    if (control == ControlMode::Keyboard) {
        for (const Touch& t : Input::touches())
            if (t.phase == TouchPhase::Began) {
                control = ControlMode::Touch;
                return;
            }
        return;
    }
    if (!touchMode || choseTouch_ || Input::hasTouchScreen()) return;
    for (const char* axis : {"Vertical", "Horizontal", "Jump", "Fire3"})
        if (Input::hasAxis(axis) && Input::getAxisRaw(axis) != 0.0f) {
            control = ControlMode::Keyboard;
            return;
        }
}

// The on-screen driving buttons are hidden while the keyboard drives; the tilt scheme's own panel is the pause
// menu's business.
void InputManager::showTouchControls() {
    if (control == shownFor_) return;
    const ControlMode was = shownFor_;
    shownFor_ = control;
    PauseMenu* menu = pausemenu.get();
    Object* canvas = menu ? menu->VehicleCanvas.get() : nullptr;
    if (!canvas || !autoKeyboard) return;
    if (control == ControlMode::Keyboard) canvas->setActive(false);
    else if (control != ControlMode::tilt && was == ControlMode::Keyboard) canvas->setActive(true);
}

}  // namespace sk
