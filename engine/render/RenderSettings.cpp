/*
 * Lists the look's fields for the engine and picks the settings in force by walking the list of
 * enabled RenderSettings, which onEnable, onDisable and the destructor keep up to date.
 */
#include "engine/render/RenderSettings.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace sk {

void RenderSettings::describe(Builder<RenderSettings>& t) {
    t.field("ambientLight", &RenderSettings::ambientLight)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("skyColor", &RenderSettings::skyColor)
        .field("cloudCover", &RenderSettings::cloudCover, 0.0, 1.0)
        .field("hillHeight", &RenderSettings::hillHeight, 0.0, 0.5);
}

void RenderSettings::onEnable() { EnabledList<RenderSettings, true>::add(this); }
void RenderSettings::onDisable() { EnabledList<RenderSettings, true>::remove(this); }
RenderSettings::~RenderSettings() { EnabledList<RenderSettings, true>::remove(this); }

const RenderSettings& RenderSettings::active() {
    static const RenderSettings defaults;
    Engine* e = Engine::tryCurrent();
    // Without a current engine there is nothing to ask about liveness, so being active and enabled
    // is enough; with one, a component whose object is not live is passed over.
    for (RenderSettings* r : EnabledList<RenderSettings, true>::items())
        if (r->isActiveAndEnabled() && (!e || e->isLive(&r->object()))) return *r;
    return defaults;
}

}  // namespace sk
