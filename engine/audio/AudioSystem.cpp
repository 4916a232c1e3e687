/*
 * Drives the sources once a frame. animate takes the listener's position and motion, then for each
 * source works out gain and rate, sends the voice state to the backend and finally advances the
 * position. Sources and listeners enrol themselves when enabled; entries whose source was
 * destroyed are dropped during the loop. A source without a voice goes through the same steps
 * unheard, so game logic sees the same playing state on every device.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SilentBackend.h"

namespace sk {

// A null backend becomes the silent one, so backend_ can be used without a check.
AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentBackend>();
}

AudioSystem::~AudioSystem() {
    for (auto& e : sources_)
        if (e.voice >= 0) backend_->releaseVoice(e.voice);
}

AudioSystem& AudioSystem::of(Engine& engine) {
    if (auto* s = engine.system<AudioSystem>()) return *s;
    return *engine.addSystem(std::make_unique<AudioSystem>(std::make_unique<SilentBackend>()));
}

// clamp would let NaN through and spoil every gain, so non-finite values become 1.
void AudioSystem::setVolume(float v) { volume_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
    // Voice numbers mean something only to the backend that gave them, so they are released before
    // it is replaced.
    for (auto& e : sources_) {
        if (e.voice >= 0) backend_->releaseVoice(e.voice);
        e.voice = -1;
    }
    backend_ = backend ? std::move(backend) : std::make_unique<SilentBackend>();
    for (auto& e : sources_) {
        e.voice = backend_->createVoice();
        if (AudioSource* s = e.source.get()) ++s->cue_;  // the new device starts each voice where it is
    }
}

void AudioSystem::addSource(AudioSource* s) {
    // The Ref must be alive too: a new source may sit at the address of a destroyed one whose
    // entry still waits to be dropped.
    for (auto& e : sources_)
        if (e.raw == s && e.source) return;
    Entry e;
    e.source.reset(s);
    e.raw = s;
    e.voice = backend_->createVoice();
    sources_.push_back(std::move(e));
}

void AudioSystem::removeSource(AudioSource* s) {
    for (auto it = sources_.begin(); it != sources_.end(); ++it)
        if (it->raw == s) {
            if (it->voice >= 0) backend_->releaseVoice(it->voice);
            sources_.erase(it);
            return;
        }
}

void AudioSystem::addListener(AudioListener* l) {
    for (auto& r : listeners_)
        if (r.get() == l) return;
    listeners_.emplace_back(l);
}

void AudioSystem::removeListener(AudioListener* l) {
    // Sweeps out destroyed listeners along the way.
    std::erase_if(listeners_, [&](const Ref<AudioListener>& r) { return !r || r.get() == l; });
}

AudioListener* AudioSystem::listener() const {
    for (auto& r : listeners_)
        if (AudioListener* l = r.get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

void AudioSystem::animate(float dt, float udt) {
    // Velocities for Doppler come from movement over game time, so a time scale of 0 shifts nothing.
    AudioListener* l = listener();
    glm::vec3 lp = l ? l->transform().position() : glm::vec3(0.0f);
    glm::quat lr = l ? l->transform().rotation() : glm::quat(1, 0, 0, 0);
    // Without a previous position there is no velocity, so a listener that has just appeared
    // causes no Doppler jump.
    glm::vec3 lv = (listenerHasLast_ && dt > 0.0f) ? (lp - listenerLast_) / dt : glm::vec3(0.0f);
    listenerLast_ = lp;
    listenerHasLast_ = l != nullptr;
    const glm::quat toListener = glm::inverse(lr);

    // i advances only past entries that stay, since erasing moves the next one into the same slot.
    for (std::size_t i = 0; i < sources_.size();) {
        Entry& e = sources_[i];
        AudioSource* s = e.source.get();
        if (!s) {
            if (e.voice >= 0) backend_->releaseVoice(e.voice);
            sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (s->started_ && s->clip != s->playingClip_) s->stop();  // a new clip stops the old one

        glm::vec3 p = s->transform().position();
        glm::vec3 v = (e.hasLast && dt > 0.0f) ? (p - e.lastPosition) / dt : glm::vec3(0.0f);
        e.lastPosition = p;
        e.hasLast = true;

        float blend = std::clamp(s->spatialBlend, 0.0f, 1.0f);
        glm::vec3 toSource = p - lp;
        float dist = glm::length(toSource);
        float fade = 1.0f;
        if (blend > 0.0f) {
            float lo = std::max(s->minDistance, 1e-3f), hi = std::max(s->maxDistance, lo);
            // Inverse distance: with minDistance 1, a source 4 m away gets 0.25. At maxDistance
            // the fade drops straight to 0.
            fade = dist <= lo ? 1.0f : dist >= hi ? 0.0f : lo / dist;
        }
        float doppler = 1.0f;
        float level = s->dopplerLevel * blend;
        if (level > 0.0f && dist > 1e-4f) {
            glm::vec3 sl = -toSource / dist;  // from the source toward the listener
            // Caps speeds so that level times speed stays within 0.9 of the speed of sound; the
            // divisor below then never nears 0 or turns negative.
            float limit = kSpeedOfSound / level * 0.9f;
            float vls = std::clamp(glm::dot(lv, sl), -limit, limit), vss = std::clamp(glm::dot(v, sl), -limit, limit);
            // A source approaching a still listener at 34.33 m/s at level 1 gives 343.3 / 308.97,
            // about 1.11, so it sounds higher.
            doppler = (kSpeedOfSound - level * vls) / (kSpeedOfSound - level * vss);
        }
        // blend mixes between no fade and full fade: a fade of 0.25 at blend 0.5 gives 0.625.
        s->gain_ = s->mute ? 0.0f : std::clamp(s->volume, 0.0f, 1.0f) * (1.0f + (fade - 1.0f) * blend) * volume_;
        s->rate_ = std::max(0.0f, s->pitch) * doppler;

        bool audible = s->started_ && !s->paused_ && !paused_;
        if (e.voice >= 0) {
            VoiceState& vs = e.state;
            if (vs.clip != s->playingClip_) vs.clip = s->playingClip_;
            vs.audible = audible;
            vs.loop = s->loop;
            vs.time = s->time_;
            vs.cue = s->cue_;
            vs.gain = s->gain_;
            vs.pitch = s->rate_;
            // Panning is on or off, switching at half blend, and needs a distance large enough to
            // divide by.
            vs.spatial = blend >= 0.5f && dist > 1e-4f;
            vs.direction = vs.spatial ? toListener * (toSource / dist) : glm::vec3(0.0f);
            backend_->update(e.voice, vs);
        }

        // The position moves on in real time, like the sound itself.
        if (audible && s->playingClip_) {
            double len = s->playingClip_->length();
            // Advanced after the update, so a newly cued voice starts at the position play or
            // setTime left.
            s->time_ += static_cast<double>(udt) * s->rate_;
            // An empty clip ends at once, which also keeps fmod from dividing by 0.
            if (len <= 0.0) {
                s->stop();
            } else if (s->time_ >= len) {
                // Keeps the overshoot: 2.1 s in a 2 s clip becomes 0.1 s. The cue stays, as the
                // device loops by itself.
                if (s->loop) s->time_ = std::fmod(s->time_, len);
                else s->stop();
            }
        }
    }
}

}  // namespace sk
