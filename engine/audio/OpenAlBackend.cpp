/*
 * Plays voices through OpenAL, on the default device or on a loopback device that renders into
 * memory. Each update compares the wanted state with what the voice last received: a new clip or
 * cue reloads and repositions the source, anything else only adjusts it or starts and pauses it.
 * Sample buffers are made on a clip's first use and shared by the voices playing it. The two open
 * functions make the context current before building the backend, whose constructor already issues
 * AL calls.
 */
#include "engine/audio/OpenAlBackend.h"

#include <algorithm>
#include <map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace sk {

namespace {

// Gains, distance and Doppler are worked out by the audio system (so the silent backend sees the same numbers);
// OpenAL only mixes, resamples and pans.
class OpenAlBackend : public AudioBackend {
public:
    // Turns off OpenAL's own attenuation and Doppler, which would otherwise be applied on top of
    // the computed gain and pitch.
    OpenAlBackend(ALCdevice* d, ALCcontext* c, LPALCRENDERSAMPLESSOFT render = nullptr) : device_(d), context_(c), render_(render) {
        alDistanceModel(AL_NONE);
        alDopplerFactor(0.0f);
        alListener3f(AL_POSITION, 0, 0, 0);
    }
    ~OpenAlBackend() override {
        // Sources go first because OpenAL refuses to delete a buffer still attached to one; the
        // context must stop being current before it is destroyed.
        for (auto& v : voices_)
            if (v.used) alDeleteSources(1, &v.source);
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    const char* name() const override { return render_ ? "OpenAL loopback" : "OpenAL"; }
    bool render(float* out, int frames) {
        if (!render_) return false;
        render_(device_, out, frames);
        return true;
    }
    bool silent() const override { return false; }

    int createVoice() override {
        ALuint s = 0;
        // Clears any older error, so the check below reports on alGenSources alone.
        alGetError();
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) return -1;
        // Positions are relative to the listener, so the direction in the voice state can be used
        // as it is.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(s, AL_ROLLOFF_FACTOR, 0.0f);
        // Free slots are reused and the vector never shrinks, because callers keep the index as
        // their voice number.
        for (std::size_t i = 0; i < voices_.size(); ++i)
            if (!voices_[i].used) {
                voices_[i] = Voice{s, true};
                return static_cast<int>(i);
            }
        voices_.push_back(Voice{s, true});
        return static_cast<int>(voices_.size() - 1);
    }

    void releaseVoice(int voice) override {
        if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[voice].used) return;
        alSourceStop(voices_[voice].source);
        alDeleteSources(1, &voices_[voice].source);
        // The blank slot makes a second release a no-op and lets createVoice take it again.
        voices_[voice] = Voice{};
    }

    void update(int voice, const VoiceState& s) override {
        if (voice < 0 || voice >= static_cast<int>(voices_.size()) || !voices_[voice].used) return;
        Voice& v = voices_[voice];
        ALuint src = v.source;
        if (s.clip.get() != v.clip || s.cue != v.cue) {
            // A buffer can't be changed on a playing or paused source, so it is stopped first.
            alSourceStop(src);
            alSourcei(src, AL_BUFFER, s.clip ? static_cast<ALint>(bufferOf(s.clip)) : 0);
            v.clip = s.clip.get();
            v.cue = s.cue;
            // Forgets the last run, so the stopped source may be played again below.
            v.started = false;
            if (s.clip) alSourcef(src, AL_SEC_OFFSET, static_cast<float>(s.time));
        }
        alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        alSourcef(src, AL_GAIN, s.gain);
        // The rate can arrive as 0, but AL_PITCH has to be positive.
        alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.01f, 8.0f));
        // OpenAL looks down -z; the game's forward is +z.
        glm::vec3 d = s.spatial ? s.direction : glm::vec3(0.0f);
        // A 2D voice sits at the listener's own position and so is not panned.
        alSource3f(src, AL_POSITION, d.x, d.y, -d.z);
        ALint state = AL_STOPPED;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        if (s.audible && s.clip && state != AL_PLAYING) {
            // A one-shot the device already finished stays finished until the next cue.
            if (!(v.started && state == AL_STOPPED)) alSourcePlay(src);
            v.started = true;
        } else if (!s.audible && state == AL_PLAYING) {
            // Pausing keeps the device's position, and a later alSourcePlay goes on from there.
            alSourcePause(src);
        }
    }

private:
    struct Voice {
        ALuint source = 0;
        bool used = false;
        const AudioClip* clip = nullptr;
        // Differs from the 0 a new source counts from, so the first update takes the reload path.
        std::uint64_t cue = ~0ull;
        bool started = false;
    };
    struct Buffer {
        // Weak, so a cached buffer doesn't keep its clip alive.
        std::weak_ptr<const AudioClip> clip;
        ALuint buffer = 0;
    };

    ALuint bufferOf(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        // The map is keyed by address, which a new clip may inherit from a freed one; an expired
        // entry is therefore replaced, not reused.
        if (it != buffers_.end() && !it->second.clip.expired()) return it->second.buffer;
        if (it != buffers_.end()) {
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        ALuint b = 0;
        alGenBuffers(1, &b);
        // The point where a described clip is synthesised or read from the cache, if that hasn't
        // happened yet.
        const auto& pcm = clip->ensureSamples();
        alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate);
        buffers_[clip.get()] = Buffer{clip, b};
        return b;
    }

    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;
    std::vector<Voice> voices_;
    std::map<const AudioClip*, Buffer> buffers_;
};

}  // namespace

// Returns null when no device or context can be had, after undoing what was already opened.
std::unique_ptr<AudioBackend> openOpenAlBackend() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return nullptr;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    Log::info("Audio: OpenAL device \"{}\"", name ? name : "default");
    return std::make_unique<OpenAlBackend>(device, context);
}

// Opens a device with no speakers, whose sound is fetched by renderOpenAlLoopback. Null when the
// extension or one of its functions is missing.
std::unique_ptr<AudioBackend> openOpenAlLoopback(int sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !render) return nullptr;
    ALCdevice* device = openLoopback(nullptr);
    if (!device) return nullptr;
    // Stereo float output, as pairs ended by 0.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                            ALC_FREQUENCY, sampleRate, 0};
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, render);
}

// False for any backend but a loopback one. out needs two floats per frame, left and right
// interleaved: 256 frames fill 512 floats.
bool renderOpenAlLoopback(AudioBackend& backend, float* out, int frames) {
    auto* al = dynamic_cast<OpenAlBackend*>(&backend);
    return al && al->render(out, frames);
}

}  // namespace sk
