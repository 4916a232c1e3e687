#pragma once
// engine/physics (internal): sharing a body's mass out over its wheels.
#include <vector>

#include <glm/glm.hpp>

namespace sk {

// The most even masses that add up to totalMass and balance about the centre of mass: `points` are the wheels'
// (x, z) offsets from the centre of mass in the body's axes. For a symmetric four-wheel body the front wheels get
// M·b / 2L each and the rear ones M·a / 2L (a, b the distances from the centre of mass to the axles, L = a + b).
std::vector<float> shareSprungMass(float totalMass, const std::vector<glm::vec2>& points);

}  // namespace sk
