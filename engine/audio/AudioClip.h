#pragma once
// engine/audio: audio clips — mono 16-bit samples at a sample rate, shared by name. The game's clips are described
// by assets/audio/<name>.json (see Synth.h): loading one reads and checks its description, and the samples are
// synthesised when something first needs them — a sound device; a silent run never makes any. Made samples can be
// kept in a cache folder, keyed by the description, so the next run reads them instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"

namespace sk {

class AudioClip : public Asset {
public:
    int sampleRate = 44100;                    // frames per second
    mutable std::vector<std::int16_t> samples; // one channel; empty until made for a described clip (ensureSamples)

    std::size_t frames() const { return samples.empty() ? describedFrames_ : samples.size(); }
    // Seconds.
    float length() const { return sampleRate > 0 ? static_cast<float>(frames()) / static_cast<float>(sampleRate) : 0.0f; }

    // The samples, synthesised (or read from the cache) now if the clip was only described so far.
    const std::vector<std::int16_t>& ensureSamples() const;
    // False while a described clip has not been synthesised.
    bool hasSamples() const { return !described_ || !samples.empty(); }

    // Reads and checks assets/audio/<name>.json; throws DataError for a bad description. Synthesises nothing.
    static std::shared_ptr<AudioClip> load(const std::string& name);
    // A clip of that description, to be synthesised on first use; throws DataError naming `file`.
    static std::shared_ptr<AudioClip> describe(const nlohmann::json& description, const std::string& file);

    // Where made samples are kept between runs (made when missing); empty: nowhere (the default).
    static void setCacheFolder(const std::string& folder);
    static const std::string& cacheFolder();
    // The user's cache folder for sounds: $XDG_CACHE_HOME/skidline/sounds, else ~/.cache/skidline/sounds; empty when
    // neither is known.
    static std::string defaultCacheFolder();

private:
    std::shared_ptr<const nlohmann::json> described_;
    std::string file_;
    std::size_t describedFrames_ = 0;
};

}  // namespace sk
