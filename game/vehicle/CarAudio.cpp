/*
 * Creates and destroys the car's engine sources by camera distance and sets their pitch and volume
 * from the controller. Each frame onFrame compares the distance with maxRolloffDistance, calls
 * StopSound or StartSound on a crossing, then passes revs and throttle to SetEngineLevels while
 * sound is on. m_StartedSound ties these together: SetEngineLevels dereferences the sources and
 * onFrame the controller reference, and StartSound fills both, so it has to run first.
 */
#include "game/vehicle/CarAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Random.h"
#include "engine/render/Camera.h"
#include "game/vehicle/Controller.h"

namespace sk {

namespace {

// A fade shaped so the cross-over keeps the loudness up: 1 - (1 - f)^2.
float shaped(float f) { return 1.0f - (1.0f - f) * (1.0f - f); }

}  // namespace

void CarAudio::describe(Builder<CarAudio>& t) {
    t.field("engineSoundStyle", &CarAudio::engineSoundStyle)
        .field("lowAccelClip", &CarAudio::lowAccelClip)
        .field("lowDecelClip", &CarAudio::lowDecelClip)
        .field("highAccelClip", &CarAudio::highAccelClip)
        .field("highDecelClip", &CarAudio::highDecelClip)
        .field("pitchMultiplier", &CarAudio::pitchMultiplier)
        .field("lowPitchMin", &CarAudio::lowPitchMin)
        .field("lowPitchMax", &CarAudio::lowPitchMax)
        .field("highPitchMultiplier", &CarAudio::highPitchMultiplier)
        .field("maxRolloffDistance", &CarAudio::maxRolloffDistance)
        .field("dopplerLevel", &CarAudio::dopplerLevel)
        .field("useDoppler", &CarAudio::useDoppler)
        .property("m_LowAccel", &CarAudio::lowAccel)
        .property("m_LowDecel", &CarAudio::lowDecel)
        .property("m_HighAccel", &CarAudio::highAccel)
        .property("m_HighDecel", &CarAudio::highDecel)
        .property("m_StartedSound", &CarAudio::startedSound)
        .property("controller", &CarAudio::carController)
        .method("StartSound", &CarAudio::StartSound)
        .method("StopSound", &CarAudio::StopSound);
}

void CarAudio::onFrame() {
    Camera* cam = Camera::main();
    if (!cam) throw MissingReferenceError("CarAudio needs the scene's main camera");
    const glm::vec3 d = cam->transform().position() - transform().position();
    // Squared distances are compared, which saves a square root: the default 500 m becomes a limit
    // of 250000.
    const float d2 = glm::dot(d, d);
    const float limit2 = maxRolloffDistance * maxRolloffDistance;
    // Exactly at the limit nothing changes either way.
    if (m_StartedSound && d2 > limit2) StopSound();
    if (!m_StartedSound && d2 < limit2) StartSound();
    // Runs in the same frame as a start, so new sources, created at volume 0, get their levels at
    // once.
    if (m_StartedSound) SetEngineLevels(controller->Revs(), controller->AccelInput());
}

void CarAudio::SetEngineLevels(float revs, float accel) {
    // The upper bound matters for revs above 1. With the defaults, revs 0.5 give 3.5, so the low
    // clips play at 3.5 and the high ones at 0.875.
    const float pitch = std::min(ULerp(lowPitchMin, lowPitchMax, revs), lowPitchMax);
    const float doppler = useDoppler ? dopplerLevel : 0.0f;

    // StartSound makes just m_HighAccel in this style, so the return comes before the other three
    // references are touched.
    if (engineSoundStyle == EngineAudioOptions::Simple) {
        m_HighAccel->pitch = pitch * pitchMultiplier * highPitchMultiplier;
        m_HighAccel->dopplerLevel = doppler;
        m_HighAccel->volume = 1.0f;
        return;
    }

    m_LowAccel->pitch = pitch * pitchMultiplier;
    m_LowDecel->pitch = pitch * pitchMultiplier;
    m_HighAccel->pitch = pitch * highPitchMultiplier * pitchMultiplier;
    m_HighDecel->pitch = pitch * highPitchMultiplier * pitchMultiplier;

    // The high clips take over between revs 0.2 and 0.8; throttle picks the on- or off-load pair.
    float acc = std::abs(accel);
    float dec = 1.0f - acc;
    float high = std::clamp((revs - 0.2f) / 0.6f, 0.0f, 1.0f);
    float low = 1.0f - high;
    acc = shaped(acc);
    dec = shaped(dec);
    high = shaped(high);
    low = shaped(low);

    // Each volume is a revs weight times a throttle weight. At revs 0.5 and full throttle, high
    // and low are both 0.75, acc is 1 and dec is 0: the two accel clips play at 0.75 and the decel
    // clips are silent.
    m_LowAccel->volume = low * acc;
    m_LowDecel->volume = low * dec;
    m_HighAccel->volume = high * acc;
    m_HighDecel->volume = high * dec;

    m_HighAccel->dopplerLevel = doppler;
    m_LowAccel->dopplerLevel = doppler;
    m_HighDecel->dopplerLevel = doppler;
    m_LowDecel->dopplerLevel = doppler;
}

void CarAudio::StartSound() {
    controller.reset(getComponent<Controller>());
    m_HighAccel = SetUpEngineAudioSource(highAccelClip);
    if (engineSoundStyle == EngineAudioOptions::FourChannel) {
        m_LowAccel = SetUpEngineAudioSource(lowAccelClip);
        m_LowDecel = SetUpEngineAudioSource(lowDecelClip);
        m_HighDecel = SetUpEngineAudioSource(highDecelClip);
    }
    m_StartedSound = true;
}

void CarAudio::StopSound() {
    // Only the engine's own sources go: the car's other sounds (crash, splash) keep theirs.
    for (Ref<AudioSource>* s : {&m_LowAccel, &m_LowDecel, &m_HighAccel, &m_HighDecel}) {
        // In the Simple style three of these references are empty and are skipped. Resetting each
        // one keeps no reference to a destroyed source.
        if (AudioSource* source = s->get()) Object::destroy(source);
        s->reset();
    }
    m_StartedSound = false;
}

Ref<AudioSource> CarAudio::SetUpEngineAudioSource(const std::shared_ptr<AudioClip>& clip) {
    auto* source = object().addComponent<AudioSource>();
    source->clip = clip;
    source->volume = 0.0f;
    source->loop = true;
    // Each source starts somewhere else in its loop, so the four never pulse together.
    source->setTime(Random::global().range(0.0f, clip ? clip->length() : 0.0f));
    source->play();
    source->minDistance = 5.0f;
    // The same distance at which onFrame removes the sources.
    source->maxDistance = maxRolloffDistance;
    source->dopplerLevel = 0.0f;
    // The engine is heard from where the car is: its distances only act on a 3D source.
    source->spatialBlend = 1.0f;
    return Ref<AudioSource>(source);
}

}  // namespace sk
