/*
 * Hands the game's component classes to the engine's shared type registry in one explicit pass, so
 * that scene data can name them. The adding happens when registerGameTypes is called, not during
 * static initialisation. Each class takes two entries that must be kept in step: the include that
 * supplies its full definition and the add line in its group. The function keeps no state of its
 * own; its whole effect lies in the registry.
 */
#include "game/RegisterGame.h"

#include "engine/core/Reflect.h"
#include "game/effects/CarEffects.h"
#include "game/effects/DirtDust.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/EasySuspension.h"
#include "game/vehicle/InputManager.h"
#include "game/vehicle/ControlSchemeLabel.h"
#include "game/vehicle/LightningForAll.h"
#include "game/camera/CameraController.h"
#include "game/camera/CameraLerp.h"
#include "game/camera/CameraSwitch.h"
#include "game/play/AnimationManager.h"
#include "game/play/GameControl.h"
#include "game/play/GameManager.h"
#include "game/play/GradeInAndOut.h"
#include "game/play/HudNotice.h"
#include "game/play/PauseMenu.h"
#include "game/play/TerrainCheck.h"
#include "game/vehicle/CarAudio.h"
// The city: traffic, boats, lamps.
#include "game/city/CityBlock.h"
#include "game/city/LampRePos.h"
#include "game/traffic/AIController.h"
#include "game/traffic/BoatAI.h"
#include "game/traffic/GizmoPAth.h"
#include "game/traffic/RandomColor.h"
#include "game/play/CoinManager.h"
#include "game/play/Timer.h"
#include "game/world/DeadlyHammers.h"
#include "game/world/Destroy.h"
#include "game/world/ParticleEffects.h"
#include "game/world/PosManipulation.h"
#include "game/world/RampDetection.h"
#include "game/world/RotateObjects.h"
#include "game/world/StuntRamp.h"
#include "game/world/WaterCollision.h"
#include "game/ads/AdManager.h"
#include "game/garage/CameraRotator.h"
#include "game/garage/CarCustomize.h"
#include "game/garage/ColorobjectHolder.h"
#include "game/garage/DialogPanel.h"
#include "game/garage/LevelSelection.h"
#include "game/garage/Manager.h"
#include "game/garage/PlayerMat.h"
#include "game/garage/RewardPlayer.h"
#include "game/garage/RimColorChange.h"
#include "game/garage/SafeAreaMob.h"
#include "game/garage/Setting.h"
#include "game/garage/Share.h"
#include "game/garage/VehicleCustomisation.h"
#include "game/garage/Watch3Ads.h"
#include "game/garage/carSelection.h"
#include "game/garage/fpsawake.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelUnlock.h"

namespace sk {

// Has to run before anything looks these types up by name, such as loading a scene that uses them.
// A new component needs its own add line here; without one the class still compiles, but this
// function leaves it out of the registry. A second call is not guarded against and passes every
// class to add again.
void registerGameTypes() {
    // Bound by reference: a plain auto would ask for a copy, and classes added to a copy would not
    // reach the global registry.
    auto& r = TypeRegistry::global();
    // Only the class is passed, with no name string, so renaming a class also calls for a look at
    // the scene data that names it.
    r.add<Controller>();
    r.add<InputManager>();
    r.add<EasySuspension>();
    r.add<LightningForAll>();
    r.add<ControlSchemeLabel>();
    r.add<CarAudio>();
    r.add<CameraController>();
    r.add<CameraSwitch>();
    r.add<CameraLerp>();
    r.add<PauseMenu>();
    r.add<GameManager>();
    r.add<TerrainCheck>();
    r.add<AnimationManager>();
    r.add<GradeInAndOut>();
    r.add<HudNotice>();
    r.add<CarEffects>();
    r.add<SkidMarks>();
    r.add<EffectAnimation>();
    r.add<DirtDust>();
    r.add<GameControl>();
    // The city: traffic, boats, lamps.
    r.add<AIController>();
    r.add<BoatAI>();
    r.add<RandomColor>();
    r.add<GizmoPAth>();
    r.add<LampRePos>();
    r.add<CityBlock>();
    // The world's kit: surfaces, recovery, hazards, props, the countdown and the coins.
    r.add<ParticleEffects>();
    r.add<WaterCollision>();
    r.add<RampDetection>();
    r.add<StuntRamp>();
    r.add<PosManipulation>();
    r.add<DeadlyHammers>();
    r.add<RotateObjects>();
    r.add<Destroy>();
    r.add<Timer>();
    r.add<CoinManager>();
    // The levels: the goal with its reward and hints, and the progress the complete panel raises.
    r.add<LevelManager>();
    r.add<LevelUnlock>();
    // The garage, its shops and menus, and the advert wrapper.
    r.add<AdManager>();
    r.add<carSelection>();
    r.add<Watch3Ads>();
    r.add<CarCustomize>();
    r.add<PlayerMat>();
    r.add<RimColorChange>();
    r.add<ColorobjectHolder>();
    r.add<VehicleCustomisation>();
    r.add<Manager>();
    r.add<Setting>();
    r.add<LevelSelection>();
    r.add<fpsawake>();
    r.add<SafeAreaMob>();
    r.add<CameraRotator>();
    r.add<RewardPlayer>();
    r.add<Share>();
    r.add<DialogPanel>();
}

}  // namespace sk
