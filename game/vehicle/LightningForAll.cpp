#include "game/vehicle/LightningForAll.h"

#include "engine/core/Engine.h"
#include "game/vehicle/InputManager.h"

namespace sk {

namespace {
const std::string kEmission = "_EMISSION";
}

void LightningForAll::describe(Builder<LightningForAll>& t) {
    t.property("inputManager", &LightningForAll::input).field("brakeMaterial", &LightningForAll::brakeMaterial);
}

void LightningForAll::onStart() { inputManager.reset(Engine::current().findFirst<InputManager>()); }

void LightningForAll::onFrame() {
    bool lit = inputManager->Brake > 0.0f || inputManager->Accel < 0.0f;
    if (!brakeMaterial) throw MissingReferenceError("brakeMaterial is not set");
    // Only touch the material on a change: every edit bumps its version and the renderer re-uploads it.
    if (lit == brakeMaterial->isKeywordEnabled(kEmission)) return;
    if (lit) brakeMaterial->enableKeyword(kEmission);
    else brakeMaterial->disableKeyword(kEmission);
}

}  // namespace sk
