// The pause panel's two control-scheme buttons of InputManager.
#include "engine/core/Object.h"
#include "game/play/PauseMenu.h"
#include "game/vehicle/InputManager.h"

namespace sk {

// Each press switches the scheme and resumes play in one go; the input values keep what they held.
void InputManager::tiltpause() {
    control = ControlMode::tilt;
    pausemenu->VehicleCanvas->setActive(false);
    TiltCanvas->setActive(true);
    pausemenu->TiltUnPause();
}

void InputManager::uipause() {
    control = ControlMode::Touch;
    TiltCanvas->setActive(false);
    pausemenu->VehicleCanvas->setActive(true);
    pausemenu->TiltUnPause();
}

}  // namespace sk
