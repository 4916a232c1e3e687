/*
 * Spawns a copy of an effect template and schedules its destruction for when its longest particle
 * system or sound has finished.
 */
#include "game/effects/OneShotEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/io/Prefab.h"
#include "engine/render/ParticleSystem.h"

namespace sk {

Object* OneShotEffect::spawn(const Prefab& prefab, glm::vec3 position) {
    Object* copy = instantiate(prefab, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (copy) Object::destroy(copy, playLength(*copy));
    return copy;
}

float OneShotEffect::playLength(const Object& root) {
    // Starts below zero so that a real length of 0 is kept and only a copy with nothing to play
    // gets the fallback.
    float longest = -1.0f;
    for (const ParticleSystem* p : root.getComponentsInChildren<ParticleSystem>(true))
        longest = std::max(longest, std::max(p->duration, 0.0f) + std::max(p->startLifetime, 0.0f));
    // A 2 s clip at pitch 0.5 lasts 4 s; near-zero pitch is skipped to avoid a huge quotient.
    for (const AudioSource* a : root.getComponentsInChildren<AudioSource>(true))
        if (a->clip && std::abs(a->pitch) > 1e-3f) longest = std::max(longest, a->clip->length() / std::abs(a->pitch));
    return longest >= 0.0f ? longest : kFallbackSeconds;
}

}  // namespace sk
