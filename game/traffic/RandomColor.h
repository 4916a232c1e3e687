#pragma once
// game/traffic: a fresh random paint on the traffic cars' shared materials each time a scene starts.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace sk {

class Material;

class RandomColor : public Component {
    SK_COMPONENT(RandomColor)
public:
    std::vector<std::shared_ptr<Material>> aiMat;  // every car sharing one of these shows its new colour

    static void describe(Builder<RandomColor>& t);

    void onStart() override;
};

}  // namespace sk
