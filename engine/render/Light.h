#pragma once
// engine/render: the directional light (the sun) — it shines along its object's +Z.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/EnabledList.h"

namespace sk {

class Light : public Component {
    SK_COMPONENT(Light)
public:
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    float intensity = 1.0f;   // multiplier of color
    bool shadows = true;      // casts shadows when the quality level has them

    static void describe(Builder<Light>& t);
    void onEnable() override;
    void onDisable() override;
    ~Light() override;

    // The first enabled light, or nullptr (the renderer then uses a default sun).
    static Light* sun();

private:
    friend class EnabledList<Light, true>;
    int enabledSlot_ = -1;
};

}  // namespace sk
