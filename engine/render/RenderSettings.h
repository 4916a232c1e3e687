#pragma once
// engine/render: a scene's look — ambient light, fog and sky. The first enabled RenderSettings in the scene applies;
// without one the defaults below do.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/EnabledList.h"

namespace sk {

class RenderSettings : public Component {
    SK_COMPONENT(RenderSettings)
public:
    Color ambientLight{0.42f, 0.45f, 0.52f, 1.0f};  // light from every direction, added to the sun's
    bool fog = true;
    Color fogColor{0.70f, 0.78f, 0.86f, 1.0f};      // also the sky's colour at the horizon
    float fogDensity = 0.006f;                        // per metre, squared exponential: 1 - e^-(d * density)^2
    Color skyColor{0.32f, 0.54f, 0.84f, 1.0f};      // the sky overhead
    float cloudCover = 0.8f;                          // 0 (clear) to 1: how much of the cloud deck shows
    float hillHeight = 0.1f;                          // the far hills' tallest crest, as the sine of its elevation; 0: none

    static void describe(Builder<RenderSettings>& t);
    void onEnable() override;
    void onDisable() override;
    ~RenderSettings() override;

    // The settings in force: the first enabled component, else the defaults.
    static const RenderSettings& active();

private:
    friend class EnabledList<RenderSettings, true>;
    int enabledSlot_ = -1;
};

}  // namespace sk
