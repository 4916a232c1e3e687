#pragma once
// engine/audio: audio clips — mono 16-bit samples at a sample rate, shared by name. The game's clips are made at
// start-up by the synthesiser from assets/audio/<name>.json (see Synth.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace sk {

class AudioClip : public Asset {
public:
    int sampleRate = 44100;               // frames per second
    std::vector<std::int16_t> samples;    // one channel

    std::size_t frames() const { return samples.size(); }
    // Seconds.
    float length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f; }

    // Synthesises assets/audio/<name>.json; throws DataError for a bad description.
    static std::shared_ptr<AudioClip> load(const std::string& name);
};

}  // namespace sk
