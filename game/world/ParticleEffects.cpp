/*
 * Trigger callbacks sort the volumes by tag. Water only sets a flag, which the frame update
 * combines with the car's speed to run the spray, while grass and tree effects are started in the
 * callback itself. In the stunt park the callbacks also reparent the camera control and record a
 * direction in two static flags, which PosManipulation reads to pick the side of a wall bounce.
 */
#include "game/world/ParticleEffects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/ParticleSystem.h"
#include "game/vehicle/Controller.h"

namespace sk {

void ParticleEffects::describe(Builder<ParticleEffects>& t) {
    t.field("waterParticle", &ParticleEffects::waterParticle)
        .field("grassParticle", &ParticleEffects::grassParticle)
        .field("LeafParticle", &ParticleEffects::LeafParticle)
        .field("Controller", &ParticleEffects::Controller)
        .field("enteredWater", &ParticleEffects::enteredWater)
        .field("GrassSound", &ParticleEffects::GrassSound)
        .staticField("leftDirection", &ParticleEffects::leftDirection)
        .staticField("rightDirection", &ParticleEffects::rightDirection)
        .field("camParentControl", &ParticleEffects::camParentControl);
}

void ParticleEffects::onCreate() {
    Controller.reset(getComponentInParent<sk::Controller>());
    GrassSound.reset(getComponent<AudioSource>());
    // Every scene starts with no direction recorded, so the wall bounce only ever happens in the stunt park.
    leftDirection = false;
    // Static flags outlive the component, so a direction from an earlier scene would otherwise
    // carry over.
    rightDirection = false;
}

void ParticleEffects::onFrame() {
    if (enteredWater && Controller->CurrentSpeed() > kSpraySpeedMph) {
        waterParticle->play();
        waterParticle->loop = true;
    } else {
        waterParticle->stop();
        waterParticle->loop = false;
    }
}

void ParticleEffects::onTriggerEnter(Component& other) {
    const Object& volume = other.object();
    if (volume.compareTag("Water")) {
        enteredWater = true;
    } else if (volume.compareTag("Grass")) {
        // A burst on every entry, from the start even if the last one is still playing.
        grassParticle->stop();
        grassParticle->play();
        GrassSound->play();
    } else if (volume.compareTag("Tree")) {
        LeafParticle->play();
    }
    // Checked after the surface effects, which therefore work in every scene.
    if (!inStuntPark()) return;
    if (volume.compareTag("CylinderRamp")) {
        // Attached to this object's parent, the control follows the car until the exit callback
        // detaches it.
        camParentControl->setParent(object().parent(), true);
    } else if (volume.compareTag("LeftDirection")) {
        leftDirection = true;
        // Clearing the opposite flag keeps at most one set. Leaving the volume changes neither, so
        // the direction still holds when the car reaches a wall.
        rightDirection = false;
    } else if (volume.compareTag("RightDirection")) {
        leftDirection = false;
        rightDirection = true;
    }
}

void ParticleEffects::onTriggerExit(Component& other) {
    const Object& volume = other.object();
    if (volume.compareTag("Water")) enteredWater = false;
    else if (volume.compareTag("Tree")) LeafParticle->stop();
    if (inStuntPark() && volume.compareTag("CylinderRamp")) camParentControl->setParent(nullptr, true);
}

bool ParticleEffects::inStuntPark() { return Engine::current().activeScene().name() == "Stunt"; }

}  // namespace sk
