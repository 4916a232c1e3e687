/*
 * Assigns static members of the game's classes directly, since they outlive the scene and objects
 * of a test. Without it, a case that leaves SkidMarks::terraintrigged true would hand that to the
 * next one. Nothing is found automatically: a new static flag keeps its last value until it gets a
 * line here, with its own starting value, which is not always zero or false.
 */
#pragma once
// The game's class-wide flags back at their start-of-run values, so one test case cannot leak into the next.
#include "game/ads/AdManager.h"
#include "game/camera/CameraController.h"
#include "game/effects/CarEffects.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/garage/DialogPanel.h"
#include "game/garage/Manager.h"
#include "game/garage/Watch3Ads.h"
#include "game/garage/carSelection.h"
#include "game/play/GameControl.h"
#include "game/play/PauseMenu.h"
#include "game/traffic/GizmoPAth.h"
#include "game/play/Timer.h"
#include "game/world/ParticleEffects.h"

namespace sk::test {

inline void resetGameFlags() {
    CarEffects::collisionBool = false;
    SkidMarks::skidAt = 0.5f;
    SkidMarks::terraintrigged = false;
    EffectAnimation::drifting = false;
    PauseMenu::gameIsPaused = false;
    GameControl::selectedVehicle = 0;
    CameraController::Shake = false;
    GizmoPAth::show = false;
    ParticleEffects::leftDirection = false;
    ParticleEffects::rightDirection = false;
    Timer::testLevel = false;
    Watch3Ads::rewarded = false;
    Manager::canshow = true;
    DialogPanel::RateUsboolcheck = false;
    carSelection::carCurrentIndex = 0;
    AdManager::instance.reset();
    CameraController::crashJolt = 0.0f;
}

}  // namespace sk::test
