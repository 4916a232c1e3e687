#include "game/vehicle/InputManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/play/PauseMenu.h"
#include "game/vehicle/Controller.h"

namespace sk {

namespace {
const char* const kModeNames[] = {nullptr, "Keyboard", "Touch", "tilt"};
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
        .property("pausemenu", &InputManager::pauseMenu)
        .property("Car", &InputManager::car)
        .method("AccelInput", &InputManager::AccelInput)
        .method("SteerInput", &InputManager::SteerInput)
        .method("BrakeInput", &InputManager::BrakeInput)
        .method("TiltControl", &InputManager::TiltControl)
        .method("tiltpause", &InputManager::tiltpause)
        .method("uipause", &InputManager::uipause);
}

void InputManager::onStart() {
    pausemenu.reset(Engine::current().findFirst<PauseMenu>());
    // Every play scene starts on the on-screen controls; K brings the keyboard back.
    if (control == ControlMode::Keyboard) control = ControlMode::Touch;
    Car.reset(getComponent<Controller>());
}

void InputManager::onFrame() {
    if (Input::getKeyDown("K")) control = ControlMode::Keyboard;
    if (Input::getKeyDown("T")) {
        control = ControlMode::Touch;
        return;
    }
    if (control == ControlMode::Keyboard) {
        Accel = Input::getAxisRaw("Vertical");
        Steer = Input::getAxisRaw("Horizontal");
        Brake = Input::getAxisRaw("Jump");
        Boost = Input::getAxisRaw("Fire3");
    }
    if (control == ControlMode::tilt) Steer = tiltSteer();
}

void InputManager::onPhysicsStep() { Car->Move(Steer, Accel, Accel, Brake, Boost); }

void InputManager::TiltControl() { Steer = tiltSteer(); }

// Scaled by the frame time, so the same tilt steers less at a higher frame rate.
float InputManager::tiltSteer() const { return Input::acceleration().x * Time::deltaTime() * 12.0f; }

}  // namespace sk
