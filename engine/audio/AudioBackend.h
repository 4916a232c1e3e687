#pragma once
// engine/audio: what the audio system asks of a sound device. Each frame it tells the backend, per voice, the
// state the voice should be in; the backend makes its device match. The playing state itself (playing flag,
// position, loop wrap, end of a one-shot) is kept by the audio system, the same for every backend.
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

namespace sk {

class AudioClip;

struct VoiceState {
    std::shared_ptr<const AudioClip> clip;
    bool audible = false;      // playing, and paused neither by itself nor by the global pause
    bool loop = false;
    double time = 0.0;         // seconds into the clip, where the voice (re)starts when `cue` changes
    std::uint64_t cue = 0;     // changes each time playback starts over or jumps
    float gain = 1.0f;         // volume, distance and the global volume, 0..1
    float pitch = 1.0f;        // playback rate, the Doppler shift included
    bool spatial = false;      // panned by direction
    glm::vec3 direction{0.0f}; // from the listener to the source, in the listener's frame (x right, y up, z forward)
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;
    virtual bool silent() const = 0;
    virtual int createVoice() = 0;       // -1 when the device has no voice left (the source then plays unheard)
    virtual void releaseVoice(int voice) = 0;
    virtual void update(int voice, const VoiceState& state) = 0;
};

}  // namespace sk
