#pragma once
// engine/audio: audio sources — play a clip from an object, with volume, pitch, looping, a playback position, and
// for 3D sources distance fade and Doppler shift relative to the listener. The playing state is the same with or
// without a sound device.
#include <cstdint>
#include <memory>

#include "engine/core/Object.h"

namespace sk {

class AudioClip;

class AudioSource : public Component {
    SK_COMPONENT(AudioSource)
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;         // 0..1
    float pitch = 1.0f;          // playback rate: 2 plays an octave up and twice as fast
    bool loop = false;
    bool playOnAwake = true;     // plays when created or enabled
    bool mute = false;
    float minDistance = 1.0f;    // metres: full volume within it (3D)
    float maxDistance = 500.0f;  // metres: silent beyond it (3D)
    float dopplerLevel = 1.0f;   // 0: no Doppler shift, 1: natural
    float spatialBlend = 0.0f;   // 0: 2D (no distance, no panning, no Doppler), 1: 3D

    static void describe(Builder<AudioSource>& t);
    void onEnable() override;
    void onDisable() override;

    // From a stopped source, play starts at time(); a playing or paused one starts over from 0. Without a clip,
    // or on a disabled source, nothing happens.
    void play();
    void stop();                 // back to the start
    void pause();                // holds the position; only a playing source pauses
    void unPause();              // resumes a paused source; a stopped one stays stopped
    bool isPlaying() const;      // started, and paused neither by pause() nor by the global pause
    bool isPaused() const;       // started and paused by pause()
    // Playback position, seconds into the clip.
    float time() const { return static_cast<float>(time_); }
    void setTime(float seconds);

    // What the mixer gave it in the last frame: volume after distance, mute and the global volume; playback rate
    // with the Doppler shift.
    float effectiveGain() const { return gain_; }
    float effectivePitch() const { return rate_; }

private:
    friend class AudioSystem;
    bool started_ = false;       // between play and stop (or the end of a one-shot)
    bool paused_ = false;
    double time_ = 0.0;
    std::uint64_t cue_ = 0;
    std::shared_ptr<AudioClip> playingClip_;
    float gain_ = 0.0f, rate_ = 1.0f;
};

}  // namespace sk
