/*
 * Reads keyed tracks at a given clip time and maps a state's running time onto the clip. Both
 * track readers need at least one key, in time order.
 */
#include "engine/anim/AnimationClip.h"

#include <cmath>

namespace sk {

const Keyframe& AnimationClip::stepKey(const ClipTrack& track, float time) {
    const Keyframe* k = &track.keys.front();
    for (const Keyframe& key : track.keys)
        if (key.time <= time) k = &key;
    return *k;
}

glm::vec4 AnimationClip::sample(const ClipTrack& track, float time) {
    const auto& keys = track.keys;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (time > keys[i].time) continue;
        const Keyframe& a = keys[i - 1];
        const Keyframe& b = keys[i];
        float span = b.time - a.time;
        float t = span > 0.0f ? (time - a.time) / span : 1.0f;
        return a.value + (b.value - a.value) * t;
    }
    return keys.back().value;
}

float AnimationClip::clipTime(float stateTime) const {
    if (length <= 0.0f) return 0.0f;
    if (!loop) return std::min(stateTime, length);
    float t = std::fmod(stateTime, length);
    // fmod keeps the sign of a negative time, so stepping backwards needs the shift: with length
    // 2, -0.5 becomes 1.5.
    return t < 0.0f ? t + length : t;
}

}  // namespace sk
