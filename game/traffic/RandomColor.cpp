#include "game/traffic/RandomColor.h"

#include "engine/core/Random.h"
#include "engine/render/Material.h"

namespace sk {

void RandomColor::describe(Builder<RandomColor>& t) { t.field("aiMat", &RandomColor::aiMat); }

void RandomColor::onStart() {
    // Hue, saturation and value each over their whole range, opaque.
    for (auto& m : aiMat)
        if (m) m->setColor(Random::global().colorHSV());
}

}  // namespace sk
