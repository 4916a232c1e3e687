#pragma once
// game/vehicle: the car's engine sound — one or four looping clips, pitched by the revs and cross-faded by revs
// and throttle, present only while the main camera is within earshot.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioClip;
class AudioSource;
class Controller;

SK_ENUM(EngineAudioOptions, Simple, FourChannel)

class CarAudio : public Component {
    SK_COMPONENT(CarAudio)
public:
    using EngineAudioOptions = sk::EngineAudioOptions;

    EngineAudioOptions engineSoundStyle = EngineAudioOptions::FourChannel;  // one clip (Simple) or four
    std::shared_ptr<AudioClip> lowAccelClip;    // low revs, on the throttle
    std::shared_ptr<AudioClip> lowDecelClip;    // low revs, off the throttle
    std::shared_ptr<AudioClip> highAccelClip;   // high revs, on the throttle; the Simple style's only clip
    std::shared_ptr<AudioClip> highDecelClip;   // high revs, off the throttle
    float pitchMultiplier = 1.0f;               // overall pitch factor
    float lowPitchMin = 1.0f;                   // pitch at revs 0
    float lowPitchMax = 6.0f;                   // pitch at revs 1, and the pitch's upper bound
    float highPitchMultiplier = 0.25f;          // extra pitch factor of the high clips
    float maxRolloffDistance = 500.0f;          // m: beyond this from the camera the sources go; their max distance
    float dopplerLevel = 1.0f;                  // given to the sources while useDoppler is set
    bool useDoppler = true;

    static void describe(Builder<CarAudio>& t);

    void onFrame() override;

    // Pitch and volume of the sounding sources for these revs (0..1) and throttle (0..1). Run every frame with
    // the controller's values.
    void SetEngineLevels(float revs, float accel);

    void StartSound();
    void StopSound();
    // A new looping source on the car, silent, started at a random point of the clip.
    Ref<AudioSource> SetUpEngineAudioSource(const std::shared_ptr<AudioClip>& clip);

    static float ULerp(float from, float to, float value) { return (1.0f - value) * from + value * to; }

    Ref<AudioSource> lowAccel() const { return m_LowAccel; }
    Ref<AudioSource> lowDecel() const { return m_LowDecel; }
    Ref<AudioSource> highAccel() const { return m_HighAccel; }
    Ref<AudioSource> highDecel() const { return m_HighDecel; }
    bool startedSound() const { return m_StartedSound; }
    Ref<Controller> carController() const { return controller; }

private:
    Ref<AudioSource> m_LowAccel;
    Ref<AudioSource> m_LowDecel;
    Ref<AudioSource> m_HighAccel;
    Ref<AudioSource> m_HighDecel;
    bool m_StartedSound = false;
    Ref<Controller> controller;
};

}  // namespace sk
