/*
 * Produces random numbers from a 64-bit state that nextU32 advances; the other draws are built on
 * it. Some of them redraw until a value fits, so the number of steps a call uses can vary.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace sk {

// PCG32 (O'Neill): small, fast, and the same everywhere.
void Random::setSeed(std::uint64_t seed) {
    state_ = 0;
    // The increment must be odd for the state to run through its full period.
    inc_ = (seed << 1u) | 1u;
    nextU32();
    state_ += seed ^ 0x853c49e6748fea9bULL;
    nextU32();
}

std::uint32_t Random::nextU32() {
    std::uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<std::uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// The top 24 bits fit a float exactly, and dividing by 2^24 - 1 makes 1.0 reachable.
float Random::value() { return static_cast<float>(nextU32() >> 8) / static_cast<float>((1u << 24) - 1); }

float Random::range(float min, float max) { return min + (max - min) * value(); }

int Random::range(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps the result unbiased.
    std::uint64_t limit = (0x100000000ULL / span) * span;
    std::uint64_t x;
    // For a span of 10 the limit is 4294967290, so the six draws above it are retried.
    do x = nextU32(); while (x >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(x % span));
}

glm::vec3 Random::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Random::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        float l = glm::length(p);
        // Points too near the centre are redrawn, since dividing by a tiny length gives a poor
        // direction.
        if (l > 1e-4f) return p / l;
    }
}

Color Random::colorHSV(float hueMin, float hueMax, float satMin, float satMax, float valMin, float valMax) {
    float h = range(hueMin, hueMax), s = range(satMin, satMax), v = range(valMin, valMax);
    return Color::fromHSV(h, s, v, 1.0f);
}


}  // namespace sk
