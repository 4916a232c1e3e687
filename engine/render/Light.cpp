/*
 * Enabling and disabling a light adds it to and removes it from a shared list, which sun()
 * searches in list order.
 */
#include "engine/render/Light.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace sk {

void Light::describe(Builder<Light>& t) {
    t.field("color", &Light::color).field("intensity", &Light::intensity).field("shadows", &Light::shadows);
}

void Light::onEnable() { EnabledList<Light, true>::add(this); }
void Light::onDisable() { EnabledList<Light, true>::remove(this); }
Light::~Light() { EnabledList<Light, true>::remove(this); }

Light* Light::sun() {
    // Without a current engine the live check is skipped, and being active and enabled is enough.
    Engine* e = Engine::tryCurrent();
    for (Light* l : EnabledList<Light, true>::items())
        if (l->isActiveAndEnabled() && (!e || e->isLive(&l->object()))) return l;
    return nullptr;
}

}  // namespace sk
