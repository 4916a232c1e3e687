#pragma once
// engine/audio: the synthesiser that makes the game's sounds from small descriptions. A description is a list of
// layers mixed together and normalised to a peak:
// {
//   "length": 1.0,          // seconds
//   "sampleRate": 44100,    // optional, 8000 to 96000
//   "gain": 0.8,            // peak of the mix, 0 to 1
//   "seed": 7,              // noise seed
//   "loop": true,           // seamless loop: frequencies and modulation rates snap to whole cycles over the
//                           // length, filters run in their steady state; no sweeps, envelopes or start times
//   "layers": [{
//     "wave": "saw",        // sine, square, saw, triangle or noise
//     "freq": 55, "to": 110, "sweep": "exp",   // pitch in Hz, optionally swept to "to" (exp or linear)
//     "harmonics": [1, 0.5, 0.25],             // amplitudes of the wave at 1x, 2x, 3x ... the pitch
//     "duty": 0.5,          // square waves
//     "gain": 1,            // the layer's level in the mix
//     "start": 0, "duration": 0.3,             // seconds; default: the whole clip
//     "envelope": {"attack": 0.01, "decay": 0.1, "sustain": 0.6, "release": 0.2},   // release ends the layer
//     "tremolo": {"rate": 30, "depth": 0.4},   // amplitude wobble (an engine's firing)
//     "vibrato": {"rate": 6, "depth": 0.01},   // pitch wobble, a fraction of the pitch
//     "filter": {"type": "lowpass", "cutoff": 800, "to": 200, "q": 0.7}   // lowpass, highpass or bandpass
//   }]
// }
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace sk {

class AudioClip;

class Synth {
public:
    struct Shape {
        int sampleRate = 44100;
        std::size_t frames = 0;
    };
    // Checks a description and tells the clip's size without synthesising it; throws DataError as build does.
    static Shape shapeOf(const nlohmann::json& description, const std::string& file);
    // Builds a clip from a description; throws DataError naming `file` and the JSON pointer of a bad value.
    static std::shared_ptr<AudioClip> build(const nlohmann::json& description, const std::string& file);
};

}  // namespace sk
