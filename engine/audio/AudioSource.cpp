/*
 * Holds the playing state of one source. Its methods touch no device: they change flags, position
 * and cue_, and AudioSystem::animate reads these each frame, tells the backend and moves the
 * position on. A raised cue_ is what makes the device start over, so code that makes the position
 * jump must raise it as well.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace sk {

void AudioSource::describe(Builder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .field("dopplerLevel", &AudioSource::dopplerLevel)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .property("isPlaying", &AudioSource::isPlaying)
        .property("isPaused", &AudioSource::isPaused)
        .property("time", &AudioSource::time, &AudioSource::setTime)
        .method("play", &AudioSource::play)
        .method("stop", &AudioSource::stop)
        .method("pause", &AudioSource::pause)
        .method("unPause", &AudioSource::unPause);
}

void AudioSource::onEnable() {
    AudioSystem::of(Engine::current()).addSource(this);
    if (playOnAwake) play();
}

void AudioSource::onDisable() {
    // Stopping first means a source enabled again starts from 0.
    stop();
    if (Engine* e = Engine::tryCurrent()) AudioSystem::of(*e).removeSource(this);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        Log::warn("{} (AudioSource).play: the source is disabled or its object inactive", object().path());
        return;
    }
    if (!clip) return;
    if (started_ || time_ >= clip->length()) time_ = 0.0;
    started_ = true;
    paused_ = false;
    // Remembers which clip was started; animate compares it with clip and stops the source when
    // they differ.
    playingClip_ = clip;
    ++cue_;
}

void AudioSource::stop() {
    // Already at rest: the cue stays, so the device is not disturbed. A stopped source with a
    // position set still goes back to 0.
    if (!started_ && time_ == 0.0) return;
    started_ = false;
    paused_ = false;
    time_ = 0.0;
    ++cue_;
}

void AudioSource::pause() {
    if (started_) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

bool AudioSource::isPlaying() const {
    if (!started_ || paused_) return false;
    Engine* e = Engine::tryCurrent();
    // Looks the system up without AudioSystem::of, so a mere query never adds one.
    const AudioSystem* s = e ? e->system<AudioSystem>() : nullptr;
    return !(s && s->paused());
}

bool AudioSource::isPaused() const { return started_ && paused_; }

void AudioSource::setTime(float seconds) {
    const AudioClip* c = started_ && playingClip_ ? playingClip_.get() : clip.get();
    double len = c ? c->length() : 0.0;
    double t = std::max(0.0, static_cast<double>(seconds));
    // For a 2 s clip, 5 s becomes 1 s when looping; otherwise it becomes the last frame, 2 -
    // 1/44100 s at 44100 Hz.
    if (len > 0.0 && t >= len) t = loop ? std::fmod(t, len) : std::max(0.0, len - 1.0 / c->sampleRate);
    time_ = len > 0.0 ? t : 0.0;
    ++cue_;
}

}  // namespace sk
