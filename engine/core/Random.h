#pragma once
// engine/core: the seedable random generator. Its own arithmetic (no standard distributions), so a seed gives
// the same sequence on every platform.
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/math/Color.h"

namespace sk {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5eed) { setSeed(seed); }
    void setSeed(std::uint64_t seed);

    std::uint32_t nextU32();
    // Uniform in [0, 1].
    float value();
    // Uniform float in [min, max] (inclusive, either order).
    float range(float min, float max);
    // Uniform integer in [min, max) (half open); min when max <= min.
    int range(int min, int max);
    glm::vec3 insideUnitSphere();
    glm::vec3 onUnitSphere();
    // A colour from a uniformly chosen hue, saturation and value in the given ranges, alpha 1.
    Color colorHSV(float hueMin = 0, float hueMax = 1, float satMin = 0, float satMax = 1, float valMin = 0, float valMax = 1);

    // The engine's generator (seeded by --seed).
    static Random& global();

private:
    std::uint64_t state_ = 0, inc_ = 0;
};

}  // namespace sk
