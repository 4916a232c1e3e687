/*
 * Turns a JSON description into 16-bit samples in two stages: readPatch checks it and fills a
 * Patch with its Layers, then build renders the layers one after another into one buffer of
 * doubles. renderLayer only adds to that buffer, so the layers are independent of each other, and
 * build scales the sum to the wanted peak once all of them are in. Rendering relies on the ranges
 * and loop rules that reading has enforced. shapeOf runs the same reading stage and stops there,
 * so its size agrees with the clip that build makes.
 */
#include "engine/io/JsonReader.h"
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/DataError.h"

namespace sk {

using json = nlohmann::json;

namespace {

constexpr double kTwoPi = 6.283185307179586;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

// One voice of the mix, in Hz and seconds. The value -1 in to, duration and cutoffTo means the key
// was not given; 0 would not do for duration, where it asks for a layer of no length.
struct Layer {
    Wave wave = Wave::Sine;
    double freq = 220.0, to = -1.0;
    bool expSweep = true;
    std::vector<double> harmonics{1.0};
    double duty = 0.5, gain = 1.0;
    double start = 0.0, duration = -1.0;
    bool envelope = false;
    double attack = 0.0, decay = 0.0, sustain = 1.0, release = 0.0;
    double tremRate = 0.0, tremDepth = 0.0, vibRate = 0.0, vibDepth = 0.0;
    FilterType filter = FilterType::None;
    double cutoff = 1000.0, cutoffTo = -1.0, q = 0.7071;
};

struct Patch {
    double length = 1.0;
    int sampleRate = 44100;
    double gain = 0.8;
    std::uint32_t seed = 1;
    bool loop = false;
    std::vector<Layer> layers;
};

using Reader = JsonReader;

// Reads one layer; p is its JSON pointer, such as /layers/2, and is extended for each nested key
// so that an error names the exact place. The code after a failed check relies on fail not
// returning.
Layer readLayer(const Reader& r, const json& j, const std::string& p) {
    r.onlyKeys(j, p, {"wave", "freq", "to", "sweep", "harmonics", "duty", "gain", "start", "duration", "envelope", "tremolo",
                      "vibrato", "filter"});
    Layer l;
    // contains must come first: indexing a const json object with a missing key is undefined.
    if (!j.contains("wave") || !j["wave"].is_string()) r.fail(p + "/wave", "sine, square, saw, triangle or noise");
    std::string w = j["wave"].get<std::string>();
    if (w == "sine") l.wave = Wave::Sine;
    else if (w == "square") l.wave = Wave::Square;
    else if (w == "saw") l.wave = Wave::Saw;
    else if (w == "triangle") l.wave = Wave::Triangle;
    else if (w == "noise") l.wave = Wave::Noise;
    else r.fail(p + "/wave", "sine, square, saw, triangle or noise");
    l.freq = r.number(j, "freq", p, 1.0, 20000.0, 220.0);
    l.to = r.number(j, "to", p, 1.0, 20000.0, -1.0);
    if (j.contains("sweep")) {
        // A value that is not a string compares unequal to both words, so it too ends in fail.
        if (j["sweep"] == "exp") l.expSweep = true;
        else if (j["sweep"] == "linear") l.expSweep = false;
        else r.fail(p + "/sweep", "exp or linear");
    }
    if (j.contains("harmonics")) {
        const json& h = j["harmonics"];
        if (!h.is_array() || h.empty() || h.size() > 32) r.fail(p + "/harmonics", "a list of 1 to 32 amplitudes");
        // Drops the default single amplitude, which would otherwise stay in front and shift the
        // given ones up by one harmonic.
        l.harmonics.clear();
        for (std::size_t i = 0; i < h.size(); ++i) {
            if (!h[i].is_number()) r.fail(p + "/harmonics/" + std::to_string(i), "a number");
            l.harmonics.push_back(h[i].get<double>());
        }
    }
    l.duty = r.number(j, "duty", p, 0.01, 0.99, 0.5);
    l.gain = r.number(j, "gain", p, 0.0, 16.0, 1.0);
    l.start = r.number(j, "start", p, 0.0, 60.0, 0.0);
    l.duration = r.number(j, "duration", p, 0.0, 60.0, -1.0);
    if (j.contains("envelope")) {
        const json& e = j["envelope"];
        std::string ep = p + "/envelope";
        r.onlyKeys(e, ep, {"attack", "decay", "sustain", "release"});
        // Set even for an empty envelope object; the defaults then give a constant level of 1.
        l.envelope = true;
        l.attack = r.number(e, "attack", ep, 0.0, 60.0, 0.0);
        l.decay = r.number(e, "decay", ep, 0.0, 60.0, 0.0);
        l.sustain = r.number(e, "sustain", ep, 0.0, 1.0, 1.0);
        l.release = r.number(e, "release", ep, 0.0, 60.0, 0.0);
    }
    for (const char* mod : {"tremolo", "vibrato"}) {
        if (!j.contains(mod)) continue;
        std::string mp = p + "/" + mod;
        r.onlyKeys(j[mod], mp, {"rate", "depth"});
        double rate = r.number(j[mod], "rate", mp, 0.0, 1000.0, 0.0);
        // With a depth of at most 1, vibrato can bring the pitch down to zero but not below, and
        // tremolo cannot turn the level negative.
        double depth = r.number(j[mod], "depth", mp, 0.0, 1.0, 0.0);
        if (std::string(mod) == "tremolo") { l.tremRate = rate; l.tremDepth = depth; }
        else { l.vibRate = rate; l.vibDepth = depth; }
    }
    if (j.contains("filter")) {
        const json& f = j["filter"];
        std::string fp = p + "/filter";
        r.onlyKeys(f, fp, {"type", "cutoff", "to", "q"});
        std::string t = f.contains("type") && f["type"].is_string() ? f["type"].get<std::string>() : "";
        if (t == "lowpass") l.filter = FilterType::LowPass;
        else if (t == "highpass") l.filter = FilterType::HighPass;
        else if (t == "bandpass") l.filter = FilterType::BandPass;
        else r.fail(fp + "/type", "lowpass, highpass or bandpass");
        // The range may exceed what a low sample rate can carry; Biquad::set limits the cutoff to
        // the rate in use.
        l.cutoff = r.number(f, "cutoff", fp, 10.0, 40000.0, 1000.0);
        l.cutoffTo = r.number(f, "to", fp, 10.0, 40000.0, -1.0);
        l.q = r.number(f, "q", fp, 0.1, 40.0, 0.7071);
    }
    return l;
}

Patch readPatch(const json& j, const std::string& file) {
    Reader r(file);
    r.onlyKeys(j, "", {"length", "sampleRate", "gain", "seed", "loop", "layers"});
    Patch p;
    p.length = r.number(j, "length", "", 0.001, 60.0, 1.0);
    // The cast drops any fraction, so 22050.9 becomes 22050. Frame counts are worked out from this
    // whole number.
    p.sampleRate = static_cast<int>(r.number(j, "sampleRate", "", 8000.0, 96000.0, 44100.0));
    p.gain = r.number(j, "gain", "", 0.0, 1.0, 0.8);
    p.seed = static_cast<std::uint32_t>(r.number(j, "seed", "", 0.0, 4294967295.0, 1.0));
    if (j.contains("loop")) {
        if (!j["loop"].is_boolean()) r.fail("/loop", "true or false");
        p.loop = j["loop"].get<bool>();
    }
    if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty() || j["layers"].size() > 64)
        r.fail("/layers", "a list of 1 to 64 layers");
    for (std::size_t i = 0; i < j["layers"].size(); ++i) {
        std::string lp = "/layers/" + std::to_string(i);
        Layer l = readLayer(r, j["layers"][i], lp);
        if (p.loop) {
            // Anything that changes over the clip would click where the loop joins.
            const json& lj = j["layers"][i];
            // Looks for the keys themselves, not their values, so even a harmless "start": 0 is
            // refused in a loop. renderLayer counts on this when it starts looping layers at frame
            // 0.
            for (const char* k : {"to", "envelope", "start", "duration"})
                if (lj.contains(k)) r.fail(lp + "/" + k, "nothing: a looping clip must sound the same at its end as at its start");
            if (lj.contains("filter") && lj["filter"].contains("to"))
                r.fail(lp + "/filter/to", "nothing: a looping clip cannot sweep its filter");
        }
        p.layers.push_back(std::move(l));
    }
    return p;
}

// A small deterministic generator, so a seed gives the same noise everywhere.
struct Noise {
    // Must not be zero: shifts and xors of zero give zero for ever. renderLayer puts 1 in its
    // place.
    std::uint32_t s;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps 1 to 4294967295 onto just above -1 up to exactly 1.
        return static_cast<double>(s) / 2147483647.5 - 1.0;
    }
};

// Band-limiting correction at a saw or square edge.
double polyBlep(double t, double dt) {
    // t is the phase, 0 to 1, and dt the phase step per sample; only the samples within one step
    // of the edge are changed. The result falls to -1 just after the edge and rises to 1 just
    // before it. A saw at phase 0 is thus -1 - (-1) = 0, the middle of its jump.
    if (dt <= 0.0) return 0.0;
    if (t < dt) { t /= dt; return t + t - t * t - 1.0; }
    if (t > 1.0 - dt) { t = (t - 1.0) / dt; return t * t + t + t + 1.0; }
    return 0.0;
}

double oscillator(Wave w, double phase, double dt, double duty) {
    switch (w) {
        case Wave::Sine: return std::sin(kTwoPi * phase);
        case Wave::Saw: return 2.0 * phase - 1.0 - polyBlep(phase, dt);
        case Wave::Square: {
            double v = phase < duty ? 1.0 : -1.0;
            v += polyBlep(phase, dt);
            // The falling edge sits at phase duty, so the phase is shifted to make that point 0.
            // With duty 0.25, phase 0.25 gives fmod(1.0, 1.0) = 0.
            v -= polyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
            return v;
        }
        // Runs from 1 at phase 0 to -1 at 0.5 and back. It has no jump, so it needs no edge
        // correction.
        case Wave::Triangle: return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Wave::Noise: return 0.0;
    }
    return 0.0;
}

// A second-order filter that keeps its last two inputs and outputs. The initial coefficients pass
// the input through. set leaves the history alone, so the cutoff can move during a sweep without
// restarting the filter.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void set(FilterType type, double fc, double q, double fs) {
        // Keeps the cutoff below half the sample rate, beyond which the formulas no longer hold:
        // at 44100 Hz the limit is 19845 Hz.
        fc = std::clamp(fc, 10.0, fs * 0.45);
        double w0 = kTwoPi * fc / fs, c = std::cos(w0), alpha = std::sin(w0) / (2.0 * q);
        double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::LowPass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
            case FilterType::HighPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
            case FilterType::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
            case FilterType::None: b0 = a0; b1 = b2 = 0; break;
        }
        b0 /= a0; b1 /= a0; b2 /= a0;
        a1 = -2.0 * c / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return y;
    }
};

// Level of a layer t seconds after its own start, where dur is its length. Release scales down
// whatever level was reached when it began, which need not be the sustain level. With attack 0.01,
// decay 0.1, sustain 0.6, release 0.2 and dur 0.3, release begins at 0.1 with level 0.64, and at
// 0.2 the result is 0.32.
double envelopeAt(const Layer& l, double t, double dur) {
    if (!l.envelope) return 1.0;
    double releaseStart = std::max(0.0, dur - l.release);
    auto level = [&](double u) {
        if (u < l.attack) return l.attack > 0 ? u / l.attack : 1.0;
        u -= l.attack;
        if (u < l.decay) return 1.0 - (1.0 - l.sustain) * (u / l.decay);
        return l.sustain;
    };
    if (t < releaseStart || l.release <= 0.0) return level(t);
    double k = 1.0 - (t - releaseStart) / l.release;
    return level(releaseStart) * std::max(0.0, k);
}

// A frequency moved to the nearest whole number of cycles over the loop.
double snap(double f, double loopSeconds) {
    // Zero stays zero, so an unused modulation rate is not raised to one cycle. Otherwise at least
    // one cycle remains: over 2.5 seconds, 55.3 Hz is 138.25 cycles, rounded to 138, which gives
    // 55.2 Hz.
    if (f <= 0.0) return 0.0;
    return std::max(1.0, std::round(f * loopSeconds)) / loopSeconds;
}

void renderLayer(const Layer& src, const Patch& p, std::size_t frames, std::uint32_t seed, std::vector<double>& mix) {
    Layer l = src;
    const double fs = p.sampleRate;
    // Taken from the whole frame count, not from p.length, because the loop joins at a frame and
    // the cycles must fit that exact time.
    const double loopSeconds = static_cast<double>(frames) / fs;
    if (p.loop) {
        l.freq = snap(l.freq, loopSeconds);
        l.tremRate = snap(l.tremRate, loopSeconds);
        l.vibRate = snap(l.vibRate, loopSeconds);
    }
    // A start past the end of the clip is cut to frames, which leaves count at 0 and the layer
    // silent.
    std::size_t first = p.loop ? 0 : std::min(frames, static_cast<std::size_t>(std::llround(l.start * fs)));
    std::size_t count = frames - first;
    if (!p.loop && l.duration >= 0.0) count = std::min(count, static_cast<std::size_t>(std::llround(l.duration * fs)));
    if (count == 0) return;
    const double dur = static_cast<double>(count) / fs;

    // A looping clip renders two passes and keeps the second, so filters are already settled at its start.
    bool twoPasses = p.loop && l.filter != FilterType::None;
    std::size_t total = twoPasses ? count * 2 : count;
    std::vector<double> noiseTable;
    Noise noise{seed ? seed : 1u};
    // Both passes must hear the same noise, or the settled filter state would not match the
    // samples at the start of the loop.
    if (l.wave == Wave::Noise && p.loop) {
        noiseTable.resize(count);
        for (double& v : noiseTable) v = noise.next();
    }
    Biquad filter;
    if (l.filter != FilterType::None) filter.set(l.filter, l.cutoff, l.q, fs);
    double phase = 0.0;
    for (std::size_t n = 0; n < total; ++n) {
        // n counts through both passes while i restarts, so time, envelope and noise repeat; phase
        // and filter history carry on.
        std::size_t i = n % count;
        double t = static_cast<double>(i) / fs;
        double u = dur > 0.0 ? t / dur : 0.0;
        double f = l.freq;
        // u goes from 0 towards 1 over the layer. Halfway from 220 to 440 Hz, the exponential
        // sweep is at about 311 Hz and the linear one at 330.
        if (l.to > 0.0) f = l.expSweep ? l.freq * std::pow(l.to / l.freq, u) : l.freq + (l.to - l.freq) * u;
        if (l.vibDepth > 0.0) f *= 1.0 + l.vibDepth * std::sin(kTwoPi * l.vibRate * t);
        // New coefficients cost a pow, a sine and a cosine, so a sweep updates them once in 32
        // samples, starting with the first.
        if (l.filter != FilterType::None && l.cutoffTo > 0.0 && (i & 31) == 0)
            filter.set(l.filter, l.cutoff * std::pow(l.cutoffTo / l.cutoff, u), l.q, fs);

        double v = 0.0;
        if (l.wave == Wave::Noise) {
            v = p.loop ? noiseTable[i] : noise.next();
        } else {
            for (std::size_t k = 0; k < l.harmonics.size(); ++k) {
                double mult = static_cast<double>(k + 1);
                // phase drops whole cycles below, which is harmless here because a whole multiple
                // of a whole cycle is again whole.
                double ph = std::fmod(phase * mult, 1.0);
                v += l.harmonics[k] * oscillator(l.wave, ph, f * mult / fs, l.duty);
            }
        }
        // The step is added up sample by sample, so a changing frequency bends the wave without a
        // jump. Computing the phase as f * t would break it during sweeps and vibrato.
        phase += f / fs;
        phase -= std::floor(phase);
        if (l.filter != FilterType::None) v = filter.run(v);
        // Starts at full level and dips to 1 - depth half a period later: a depth of 0.4 moves
        // between 1 and 0.6.
        double trem = l.tremDepth > 0.0 ? 1.0 - l.tremDepth * (0.5 - 0.5 * std::cos(kTwoPi * l.tremRate * t)) : 1.0;
        // The first pass must get this far, since it exists to advance the phase and the filter.
        if (twoPasses && n < count) continue;
        mix[first + i] += l.gain * envelopeAt(l, t, dur) * trem * v;
    }
}

}  // namespace

namespace {
std::size_t framesOf(const Patch& p) { return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(p.length * p.sampleRate))); }
}  // namespace

Synth::Shape Synth::shapeOf(const json& description, const std::string& file) {
    Patch p = readPatch(description, file);
    return Shape{p.sampleRate, framesOf(p)};
}

std::shared_ptr<AudioClip> Synth::build(const json& description, const std::string& file) {
    Patch p = readPatch(description, file);
    std::size_t frames = framesOf(p);
    std::vector<double> mix(frames, 0.0);
    // Each layer gets its own noise seed, so two noise layers do not simply double each other. The
    // unsigned arithmetic wraps, which is well defined and the same on all platforms.
    for (std::size_t i = 0; i < p.layers.size(); ++i)
        renderLayer(p.layers[i], p, frames, p.seed * 2654435761u + static_cast<std::uint32_t>(i) * 40503u + 1u, mix);

    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    // Quiet mixes are raised as well as loud ones lowered, so layer gains only matter relative to
    // each other. A peak of 2.5 with gain 0.8 gives k = 0.32. A silent mix gets 0 instead of a
    // division by zero.
    double k = peak > 1e-12 ? p.gain / peak : 0.0;
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = p.sampleRate;
    clip->samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i)
        clip->samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * k, -1.0, 1.0) * 32767.0));
    return clip;
}

}  // namespace sk
