#pragma once
// The game's class-wide flags back at their start-of-run values, so one test case cannot leak into the next.
#include "game/camera/CameraController.h"
#include "game/effects/CarEffects.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/play/GameControl.h"
#include "game/play/PauseMenu.h"

namespace sk::test {

inline void resetGameFlags() {
    CarEffects::collisionBool = false;
    SkidMarks::skidAt = 0.5f;
    SkidMarks::terraintrigged = false;
    EffectAnimation::drifting = false;
    PauseMenu::gameIsPaused = false;
    GameControl::selectedVehicle = 0;
    CameraController::Shake = false;
    CameraController::crashJolt = 0.0f;
}

}  // namespace sk::test
