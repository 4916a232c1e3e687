#pragma once
// game/effects: copies of one-shot effect templates (sparks, bursts) that remove themselves once they have played.
#include <glm/glm.hpp>

namespace sk {

class Object;
class Prefab;

class OneShotEffect {
public:
    // Life of a copy with nothing in it that plays (no particle system, no clip).
    static constexpr float kFallbackSeconds = 1.0f;

    // Copies the template at a world point, unrotated, and has the copy destroyed after its play length.
    // nullptr (with the template's error in the log) when the template is bad.
    static Object* spawn(const Prefab& prefab, glm::vec3 position);
    // Seconds a copy takes to play out: its longest particle system (one cycle, then its last particles' life)
    // or its longest clip at its pitch.
    static float playLength(const Object& root);
};

}  // namespace sk
