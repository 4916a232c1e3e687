#pragma once
// game/garage: names a car's body material (shared with its play template, so the colour bought is the one driven).
#include <memory>

#include "engine/core/Component.h"

namespace sk {

class Material;

class PlayerMat : public Component {
    SK_COMPONENT(PlayerMat)
public:
    std::shared_ptr<Material> material;
    static void describe(Builder<PlayerMat>& t) { t.field("material", &PlayerMat::material); }
};

}  // namespace sk
