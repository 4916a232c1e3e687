#include <cmath>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Module.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace sk {
namespace {

// Headless audio: the silent backend, a one-second clip, frames of 0.1 s.
class Sources : public ::testing::Test {
protected:
    void SetUp() override {
        registerAudioTypes();
        installAudio(engine, true);
        clip = std::make_shared<AudioClip>();
        clip->sampleRate = 1000;
        clip->samples.assign(1000, 0);
    }
    AudioSource* source(const std::string& name, bool playing = false) {
        Object* o = engine.createObject(name);
        auto* s = o->addComponent<AudioSource>();
        s->clip = clip;
        if (playing) s->play();
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(0.1);
    }
    AudioSystem& audio() { return AudioSystem::of(engine); }
    Engine engine;
    std::shared_ptr<AudioClip> clip;
};

TEST_F(Sources, PositionMovesWithRealTimeAndPitchThenLoopsOrEnds) {
    AudioSource* s = source("Engine", true);
    s->pitch = 2.0f;
    s->loop = true;
    EXPECT_TRUE(s->isPlaying());
    frames(3);
    EXPECT_NEAR(s->time(), 0.6f, 1e-4f);
    Time::setTimeScale(0.0f);  // a stopped game still sounds: audio pauses only when told to
    frames(3);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);  // 1.2 s into a 1 s loop
    Time::setTimeScale(1.0f);
    EXPECT_TRUE(s->isPlaying());

    AudioSource* once = source("Crash", true);
    frames(9);
    EXPECT_TRUE(once->isPlaying());
    EXPECT_NEAR(once->time(), 0.9f, 1e-4f);
    frames(1);
    EXPECT_FALSE(once->isPlaying());  // the end of a one-shot stops it, back at the start
    EXPECT_EQ(once->time(), 0.0f);
}

TEST_F(Sources, PlayStopPauseAndResumeFollowTheirRules) {
    AudioSource* s = source("Click");
    s->setTime(0.7f);  // a start position set before play is where it starts
    s->play();
    frames(1);
    EXPECT_NEAR(s->time(), 0.8f, 1e-4f);
    s->play();         // playing again starts over
    EXPECT_EQ(s->time(), 0.0f);
    frames(2);
    s->pause();
    frames(3);
    EXPECT_TRUE(s->isPaused());
    EXPECT_FALSE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.2f, 1e-4f);
    s->unPause();
    frames(1);
    EXPECT_NEAR(s->time(), 0.3f, 1e-4f);
    s->stop();
    EXPECT_EQ(s->time(), 0.0f);
    s->unPause();      // a stopped source stays stopped
    s->pause();        // and does not pause
    frames(1);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FALSE(s->isPaused());
    EXPECT_EQ(s->time(), 0.0f);

    // A new clip stops the old one.
    s->play();
    s->clip = std::make_shared<AudioClip>(*clip);
    frames(1);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(Sources, GlobalPauseResumesOnlyWhatItPaused) {
    AudioSource* a = source("A", true);
    AudioSource* b = source("B", true);
    AudioSource* stopped = source("Stopped");
    AudioSource* selfPaused = source("SelfPaused", true);
    frames(2);
    selfPaused->pause();

    AudioListener::setPause(true);
    EXPECT_TRUE(AudioListener::paused());
    EXPECT_FALSE(a->isPlaying());
    frames(3);
    EXPECT_NEAR(a->time(), 0.2f, 1e-4f);  // held where it was
    b->stop();                             // stopped while paused: stays stopped
    AudioSource* late = source("Late", true);  // started while paused: waits
    frames(1);
    EXPECT_EQ(late->time(), 0.0f);

    AudioListener::setPause(false);
    frames(1);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->time(), 0.3f, 1e-4f);
    EXPECT_FALSE(b->isPlaying());
    EXPECT_FALSE(stopped->isPlaying());
    EXPECT_TRUE(selfPaused->isPaused());
    EXPECT_TRUE(late->isPlaying());
    EXPECT_NEAR(late->time(), 0.1f, 1e-4f);
}

TEST_F(Sources, PausingEverySourceThenPlayingAClickThenResumingThePausedOnes) {
    // The pause menu: pause every source, play the click over the silence, later resume only the paused ones.
    AudioSource* engineLoop = source("Engine", true);
    engineLoop->loop = true;
    AudioSource* finished = source("Finished");
    AudioSource* click = source("Click");
    frames(2);
    for (AudioSource* s : engine.findAll<AudioSource>()) s->pause();
    click->play();
    frames(1);
    EXPECT_TRUE(click->isPlaying());
    EXPECT_TRUE(engineLoop->isPaused());
    for (AudioSource* s : engine.findAll<AudioSource>())
        if (s->isPaused()) s->unPause();
    frames(1);
    EXPECT_NEAR(engineLoop->time(), 0.3f, 1e-4f);  // resumed where it stopped
    EXPECT_FALSE(finished->isPlaying());
}

TEST_F(Sources, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
    Object* o = engine.createObject("Jingle");
    o->setActive(false);
    auto* s = o->addComponent<AudioSource>();
    s->clip = clip;
    o->setActive(true);
    EXPECT_TRUE(s->isPlaying());
    frames(2);
    s->setEnabled(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0.0f);
    s->playOnAwake = false;
    s->setEnabled(true);
    EXPECT_FALSE(s->isPlaying());

    // Playing a disabled source is refused with a warning, as is playing without a clip.
    s->setEnabled(false);
    Log::setEcho(false);
    std::size_t mark = Log::count();
    s->play();
    Log::setEcho(true);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(Log::contains("disabled", mark, LogLevel::Warning));
}

TEST_F(Sources, DistanceFadesAndDopplerShiftsThreeDimensionalSources) {
    Object* cam = engine.createObject("Camera");
    cam->addComponent<AudioListener>();
    AudioSource* s = source("Car", true);
    s->loop = true;
    s->minDistance = 5;
    s->maxDistance = 50;
    struct Case { glm::vec3 at; float blend; float gain; const char* why; };
    const Case cases[] = {
        {{0, 0, 3}, 1.0f, 1.0f, "inside the minimum distance"},
        {{0, 0, 10}, 1.0f, 0.5f, "twice the minimum: half"},
        {{0, 0, 60}, 1.0f, 0.0f, "beyond the maximum: silent"},
        {{0, 0, 10}, 0.0f, 1.0f, "a 2D source ignores distance"},
        {{0, 0, 10}, 0.5f, 0.75f, "half 3D: half way between"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        s->spatialBlend = c.blend;
        s->transform().setPosition(c.at);
        frames(2);  // standing still: no Doppler
        EXPECT_NEAR(s->effectiveGain(), c.gain, 1e-4f);
        EXPECT_NEAR(s->effectivePitch(), 1.0f, 1e-5f);
    }
    s->volume = 0.5f;
    AudioListener::setVolume(0.5f);
    frames(1);
    EXPECT_NEAR(s->effectiveGain(), 0.25f * 0.75f, 1e-4f);
    s->mute = true;
    frames(1);
    EXPECT_EQ(s->effectiveGain(), 0.0f);

    // A tenth of the speed of sound toward the listener, then away.
    s->spatialBlend = 1.0f;
    float v = AudioSystem::kSpeedOfSound / 10;
    s->transform().setPosition({0, 0, 40});
    frames(1);
    s->transform().setPosition({0, 0, 40 - v * 0.1f});
    frames(1);
    EXPECT_NEAR(s->effectivePitch(), 1.0f / 0.9f, 1e-3f);
    s->transform().setPosition({0, 0, 40});
    frames(1);
    EXPECT_NEAR(s->effectivePitch(), 1.0f / 1.1f, 1e-3f);
    s->dopplerLevel = 0.0f;
    s->transform().setPosition({0, 0, 40 - v * 0.1f});
    frames(1);
    EXPECT_NEAR(s->effectivePitch(), 1.0f, 1e-5f);

    // The backend is told where the sound comes from, in the listener's frame.
    s->transform().setPosition({10, 0, 0});
    frames(1);
    auto& silent = dynamic_cast<SilentBackend&>(audio().backend());
    EXPECT_TRUE(silent.lastUpdate().spatial);
    EXPECT_NEAR(silent.lastUpdate().direction.x, 1.0f, 1e-4f);
    cam->transform().setEulerAngles({0, 90, 0});  // facing the source: it is now straight ahead
    frames(1);
    EXPECT_NEAR(silent.lastUpdate().direction.z, 1.0f, 1e-4f);
}

TEST_F(Sources, RemovedSourcesGiveBackTheirVoices) {
    auto& silent = dynamic_cast<SilentBackend&>(audio().backend());
    AudioSource* a = source("A", true);
    source("B", true);
    EXPECT_EQ(silent.liveVoices(), 2);
    Object::destroy(a);
    frames(1);
    EXPECT_EQ(silent.liveVoices(), 1);
    EXPECT_EQ(audio().sourceCount(), 1u);
}

// The OpenAL backend mixing into memory: what the audio system asks for is what comes out.
TEST(OpenAl, MixesPlaysPausesPansAndSilencesAsAsked) {
    auto backend = openOpenAlLoopback(44100);
    if (!backend) GTEST_SKIP() << "OpenAL has no loopback device";
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 44100;
    clip->samples.resize(44100);
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = static_cast<std::int16_t>(16000 * std::sin(6.2831853 * 440.0 * i / 44100.0));
    std::vector<float> out(2 * 2048);
    auto level = [&](int channel) {
        renderOpenAlLoopback(*backend, out.data(), 2048);
        double sum = 0;
        for (int i = 0; i < 2048; ++i) sum += out[2 * i + channel] * out[2 * i + channel];
        return std::sqrt(sum / 2048);
    };
    int voice = backend->createVoice();
    ASSERT_GE(voice, 0);
    VoiceState s;
    s.clip = clip;
    s.loop = true;
    s.cue = 1;
    backend->update(voice, s);
    EXPECT_LT(level(0), 1e-4);  // not yet audible

    s.audible = true;
    backend->update(voice, s);
    double loud = level(0);
    EXPECT_GT(loud, 0.05);
    s.gain = 0.25f;
    backend->update(voice, s);
    level(0);  // let the gain change settle
    EXPECT_NEAR(level(0) / loud, 0.25, 0.05);

    // Panned hard right: the right channel carries it.
    s.gain = 1.0f;
    s.spatial = true;
    s.direction = {1, 0, 0};
    backend->update(voice, s);
    level(0);
    double left = level(0);
    double right = level(1);
    EXPECT_GT(right, left * 2);

    s.audible = false;
    backend->update(voice, s);
    level(0);
    EXPECT_LT(level(0), 1e-4);
    backend->releaseVoice(voice);
}

}  // namespace
}  // namespace sk
