#include "game/RegisterGame.h"

#include "engine/core/Reflect.h"
#include "game/effects/CarEffects.h"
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
#include "game/play/PauseMenu.h"
#include "game/play/TerrainCheck.h"
#include "game/vehicle/CarAudio.h"

namespace sk {

void registerGameTypes() {
    auto& r = TypeRegistry::global();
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
    r.add<CarEffects>();
    r.add<SkidMarks>();
    r.add<EffectAnimation>();
    r.add<GameControl>();
}

}  // namespace sk
