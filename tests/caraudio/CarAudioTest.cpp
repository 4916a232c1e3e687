/*
 * Runs CarAudio on the starter car and reads back the pitch, volume and number of the audio
 * sources it makes. The fixture sets up the engine and a tagged camera, and spawn() then builds
 * the car, stops time and runs one frame so that the sources exist before a case looks at them.
 * From there a case either sets the engine levels directly, or moves the camera or the throttle
 * and runs frames. The last case weighs the volumes by the clips' own samples, to compare the
 * engine at several loads with the crash sound.
 */
#include <algorithm>
// CarAudio: pitch from the revs, volumes cross-faded by revs and throttle, and the sources present only while the
// main camera is within earshot.
#include <gtest/gtest.h>

#include <set>

#include <glm/glm.hpp>

#include "app/Modules.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Module.h"
#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/Prefab.h"
#include "engine/physics/Module.h"
#include "engine/render/Camera.h"
#include "engine/render/Module.h"
#include "engine/ui/Module.h"
#include "game/RegisterGame.h"
#include "game/vehicle/CarAudio.h"
#include "game/vehicle/Controller.h"
#include "game/vehicle/InputManager.h"

namespace sk::test {
namespace {

void registerOnce() { registerAllTypes(); }

// A case must call spawn() first: car is null until then, and both cameraAt() and sources() go
// through it.
struct CarAudioTest : ::testing::Test {
    static constexpr double kStep = 0.02;

    CarAudioTest() {
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        registerOnce();
        installPhysics(engine);
        installAudio(engine, true);
        Log::setEcho(false);  // the bare car has no HUD speed label and says so every frame
        ground = engine.createObject("Ground");
        camera = engine.createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->addComponent<Camera>();
    }
    // The echo setting belongs to Log and not to this engine, so it is switched back on here for
    // the tests that run afterwards.
    ~CarAudioTest() override { Log::setEcho(true); }

    // The starter car with an engine sound, the camera 10 m behind it. Time is stopped so the car stays put:
    // the frames still run, and the engine sound works per frame.
    CarAudio& spawn(EngineAudioOptions style = EngineAudioOptions::FourChannel) {
        auto prefab = Assets::get<Prefab>("car0");
        EXPECT_TRUE(prefab) << "assets/templates/car0.json";
        // The starter car without its own engine sound and tuning: each case sets up the one it measures.
        Prefab bare = *prefab;
        // bare is a copy, and copying a json value copies everything below it, so the erasing
        // leaves the loaded prefab whole for the next spawn.
        auto& comps = bare.data["components"];
        // erase() returns the element after the removed one, so the iterator steps forward only
        // when a component is kept. The end is asked for afresh on each pass because erasing moves
        // it.
        for (auto it = comps.begin(); it != comps.end();)
            it = (*it)["type"] == "CarAudio" ? comps.erase(it) : it + 1;
        car = instantiate(bare, {0, 0.05f, 0}, glm::quat(1, 0, 0, 0));
        // The component joins after the car is built, and its style and clips are filled in before
        // the first frame, which is when the sources are made from them.
        auto* audio = car->addComponent<CarAudio>();
        audio->engineSoundStyle = style;
        audio->lowAccelClip = Assets::require<AudioClip>("engine_low_accel");
        audio->lowDecelClip = Assets::require<AudioClip>("engine_low_decel");
        audio->highAccelClip = Assets::require<AudioClip>("engine_high_accel");
        audio->highDecelClip = Assets::require<AudioClip>("engine_high_decel");
        Time::setTimeScale(0.0f);
        // The camera has to be within earshot before the frame runs, or the engine sources would
        // not be there when spawn() returns.
        cameraAt(10.0f);
        frame();
        // This list is taken once, after the first frame. A source with no clip, or whose clip
        // name does not begin with "engine_", counts as the template's. One that a case adds later
        // is not listed, so sources() will include it.
        for (AudioSource* s : car->getComponents<AudioSource>())
            if (!s->clip || s->clip->name.rfind("engine_", 0) != 0) others.push_back(s);
        return *audio;
    }
    // Behind means towards negative world z, which fits a car spawned without rotation. Only z
    // differs from the car's position, so the distance is the argument itself.
    void cameraAt(float metresBehind) { camera->transform().setPosition(car->transform().position() - glm::vec3(0, 0, metresBehind)); }
    void frame(double dt = kStep) { engine.runFrame(dt); }
    // The car's sources less the sounds its template brings for other parts (crash, squeal).
    std::vector<AudioSource*> sources() const {
        std::vector<AudioSource*> out;
        for (AudioSource* s : car->getComponents<AudioSource>())
            if (std::find(others.begin(), others.end(), s) == others.end()) out.push_back(s);
        return out;
    }
    std::vector<AudioSource*> others;

    Engine engine;
    Object* ground = nullptr;
    Object* camera = nullptr;
    Object* car = nullptr;
};

TEST_F(CarAudioTest, PitchAndVolumesFollowRevsAndThrottle) {
    CarAudio& a = spawn();
    ASSERT_TRUE(a.startedSound());
    const struct {
        float revs, accel;
        float lowPitch, highPitch;     // the low pair's and the high pair's pitch
        float la, ld, ha, hd;          // volumes: low accel, low decel, high accel, high decel
        const char* why;
    } rows[] = {
        {0, 0, 1, 0.25f, 0, 1, 0, 0, "revs 0: pitch 1 (high x 0.25); off the throttle only the low decel clip"},
        {0, 1, 1, 0.25f, 1, 0, 0, 0, "full throttle swaps to the on-throttle clip"},
        {0.2f, 1, 2, 0.5f, 1, 0, 0, 0, "revs 0.2: 1 + 5 x 0.2 = 2; the high clips are still silent"},
        {0.5f, 1, 3.5f, 0.875f, 0.75f, 0, 0.75f, 0, "revs 0.5: both pairs at 1 - 0.5^2 = 0.75"},
        {0.5f, 0, 3.5f, 0.875f, 0, 0.75f, 0, 0.75f, "the same off the throttle, on the decel pair"},
        {0.5f, 0.5f, 3.5f, 0.875f, 0.5625f, 0.5625f, 0.5625f, 0.5625f, "half throttle is reshaped to 0.75 each way"},
        {0.8f, 0, 5, 1.25f, 0, 0, 0, 1, "revs 0.8: the low clips are silent"},
        {1, 1, 6, 1.5f, 0, 0, 1, 0, "revs 1: pitch 6, high clips at 1.5"},
        {1.2f, 1, 6, 1.5f, 0, 0, 1, 0, "the pitch never goes past lowPitchMax"},
        {0.5f, -1, 3.5f, 0.875f, 0.75f, 0, 0.75f, 0, "the throttle counts by its size"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        a.SetEngineLevels(r.revs, r.accel);
        EXPECT_FLOAT_EQ(a.lowAccel()->pitch, r.lowPitch);
        EXPECT_FLOAT_EQ(a.lowDecel()->pitch, r.lowPitch);
        EXPECT_FLOAT_EQ(a.highAccel()->pitch, r.highPitch);
        EXPECT_FLOAT_EQ(a.highDecel()->pitch, r.highPitch);
        EXPECT_NEAR(a.lowAccel()->volume, r.la, 1e-6f);
        EXPECT_NEAR(a.lowDecel()->volume, r.ld, 1e-6f);
        EXPECT_NEAR(a.highAccel()->volume, r.ha, 1e-6f);
        EXPECT_NEAR(a.highDecel()->volume, r.hd, 1e-6f);
    }
}

TEST_F(CarAudioTest, DopplerAndThePitchFactors) {
    CarAudio& a = spawn();
    a.SetEngineLevels(0, 0);
    for (AudioSource* s : sources()) EXPECT_EQ(s->dopplerLevel, 1.0f) << "useDoppler gives dopplerLevel";
    // The fields change while the sources are already playing, so this also checks that the next
    // SetEngineLevels call applies them without new sources.
    a.useDoppler = false;
    a.pitchMultiplier = 2.0f;
    a.highPitchMultiplier = 0.5f;
    a.SetEngineLevels(0.5f, 1);
    for (AudioSource* s : sources()) EXPECT_EQ(s->dopplerLevel, 0.0f);
    EXPECT_FLOAT_EQ(a.lowAccel()->pitch, 7.0f) << "3.5 x 2";
    EXPECT_FLOAT_EQ(a.highAccel()->pitch, 3.5f) << "3.5 x 0.5 x 2";
}

TEST_F(CarAudioTest, SourcesAreLoopingSilentAtFirstAndStartAtRandomPoints) {
    CarAudio& a = spawn();
    ASSERT_EQ(sources().size(), 4u);
    for (AudioSource* s : sources()) {
        EXPECT_TRUE(s->loop);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_EQ(s->minDistance, 5.0f);
        EXPECT_EQ(s->maxDistance, a.maxRolloffDistance);
        EXPECT_GE(s->time(), 0.0f);
        EXPECT_LE(s->time(), s->clip->length());
    }
    // One clip from each pair is compared with its slot, as swapped clips would pass every check
    // on pitch and volume.
    EXPECT_EQ(a.lowAccel()->clip, a.lowAccelClip);
    EXPECT_EQ(a.highDecel()->clip, a.highDecelClip);
}

// This style has only the high accel source, so the case reads no other. Its pitch still carries
// the high clips' factor of 0.25: at revs 0.5 that is 3.5 x 0.25 = 0.875.
TEST_F(CarAudioTest, SimpleStyleHasOneSourceAlwaysAtFullVolume) {
    CarAudio& a = spawn(EngineAudioOptions::Simple);
    ASSERT_EQ(sources().size(), 1u);
    EXPECT_EQ(a.highAccel().get(), sources()[0]);
    EXPECT_EQ(sources()[0]->clip, a.highAccelClip);
    for (float revs : {0.0f, 0.5f, 1.0f}) {
        a.SetEngineLevels(revs, 0.0f);
        EXPECT_EQ(a.highAccel()->volume, 1.0f) << "off the throttle too";
        EXPECT_FLOAT_EQ(a.highAccel()->pitch, (1.0f + 5.0f * revs) * 0.25f);
    }
}

TEST_F(CarAudioTest, ReadsTheCarsRevsAndThrottleEveryFrame) {
    CarAudio& a = spawn();
    EXPECT_EQ(a.carController().get(), car->getComponent<Controller>());
    EXPECT_EQ(a.lowDecel()->volume, 1.0f) << "a standing car: revs 0, no throttle, set in the frame the sources came";
    EXPECT_EQ(a.highAccel()->volume, 0.0f);

    // Time has to run again for the revs to build up: 100 frames of 0.02 s give the car two
    // seconds at full throttle.
    Time::setTimeScale(1.0f);
    car->getComponent<InputManager>()->Accel = 1.0f;
    for (int i = 0; i < 100; ++i) frame();
    const Controller& c = *car->getComponent<Controller>();
    ASSERT_GT(c.Revs(), 0.0f);
    EXPECT_EQ(a.lowDecel()->volume, 0.0f) << "full throttle silences the off-throttle pair";
    EXPECT_EQ(a.highDecel()->volume, 0.0f);
    // The on-throttle volumes are added because the revs decide which clip sounds: only the low
    // one up to 0.2, only the high one from 0.8.
    EXPECT_GT(a.lowAccel()->volume + a.highAccel()->volume, 0.0f);
    // This holds only if the pitch was set from the revs as they stand at the end of the frame,
    // and while those revs are no more than 1, above which the pitch stops rising.
    EXPECT_FLOAT_EQ(a.lowAccel()->pitch, 1.0f + 5.0f * c.Revs());
}

TEST_F(CarAudioTest, SourcesGoWhenTheCameraLeavesAndComeBackAfresh) {
    CarAudio& a = spawn();
    std::set<float> firstStarts;
    std::set<AudioSource*> first;
    for (AudioSource* s : sources()) {
        firstStarts.insert(s->time());
        first.insert(s);
    }
    // A sound of the car's own, not the engine's.
    auto* horn = car->addComponent<AudioSource>();
    // The horn was added after spawn() took its list, so sources() counts it: one source is left
    // when the engine's four go, and five are there when they return.
    horn->playOnAwake = false;

    cameraAt(600.0f);
    frame();
    EXPECT_FALSE(a.startedSound());
    EXPECT_EQ(sources().size(), 1u) << "only the engine's four go";
    EXPECT_EQ(sources()[0], horn);
    EXPECT_FALSE(a.lowAccel());

    // A second frame at the same distance shows that the silent state holds, and that sources are
    // not made and removed in turn.
    frame();
    EXPECT_EQ(sources().size(), 1u) << "nothing comes back while the camera is away";

    cameraAt(10.0f);
    frame();
    ASSERT_TRUE(a.startedSound());
    ASSERT_EQ(sources().size(), 5u);
    int fresh = 0;
    for (AudioSource* s : sources()) {
        // The horn stayed throughout, so it says nothing about the restart and is left out of the
        // count of fresh sources.
        if (s == horn) continue;
        ++fresh;
        EXPECT_TRUE(s->isPlaying());
        EXPECT_FALSE(firstStarts.count(s->time())) << "a new random start point";
    }
    EXPECT_EQ(fresh, 4);
}

// Starting needs the camera nearer than the limit and stopping needs it farther, so at exactly the
// limit the state stays as it was. The case therefore comes to the limit twice, once sounding and
// once silent.
TEST_F(CarAudioTest, ExactlyAtTheRolloffDistanceNothingChanges) {
    CarAudio& a = spawn();
    cameraAt(a.maxRolloffDistance);
    const glm::vec3 d = camera->transform().position() - car->transform().position();
    // The comparison is between squared distances, and rounding in the car's position could put
    // the camera just to one side of the limit. The check stops the case then, as it would no
    // longer test equality.
    ASSERT_EQ(glm::dot(d, d), a.maxRolloffDistance * a.maxRolloffDistance) << "the fixture must hit the limit exactly";
    frame();
    EXPECT_TRUE(a.startedSound()) << "sounding stays sounding";
    EXPECT_EQ(sources().size(), 4u);

    cameraAt(600.0f);
    frame();
    ASSERT_FALSE(a.startedSound());
    cameraAt(a.maxRolloffDistance);
    frame();
    EXPECT_FALSE(a.startedSound()) << "and silent stays silent";
    EXPECT_TRUE(sources().empty());
}

}  // namespace
}  // namespace sk::test

namespace sk::test {
namespace {

// Root mean square of a clip's samples (0..1 of full scale), over its first `seconds` (all of it when 0).
float rms(const AudioClip& clip, float seconds = 0.0f) {
    // The samples are read as they stand and are not made here, so a clip that has not been
    // synthesised yet measures 0. A window longer than the clip is cut to the clip.
    std::size_t n = clip.samples.size();
    if (seconds > 0.0f) n = std::min(n, static_cast<std::size_t>(seconds * static_cast<float>(clip.sampleRate)));
    double sum = 0.0;
    // The cast comes before the product, so squares are formed and added as double; a sum of
    // 16-bit squares would soon overflow an int.
    for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(clip.samples[i]) * clip.samples[i];
    // An empty clip gives 0 instead of a division by zero. Dividing by 32768 brings the result to
    // full scale: a constant 16384 measures 0.5.
    return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n)) / 32768.0) : 0.0f;
}

// The engine's loudness as the mix plays it: the four loops, each at its source's volume, added as unrelated
// signals.
float engineLoudness(CarAudio& audio, float revs, float accel) {
    // All four sources are dereferenced below, so this needs the four-channel style. Unrelated
    // signals add by power, hence the squares: loops at 0.3 and 0.4 together make 0.5, not 0.7.
    audio.SetEngineLevels(revs, accel);
    double sum = 0.0;
    for (const Ref<AudioSource>& s : {audio.lowAccel(), audio.lowDecel(), audio.highAccel(), audio.highDecel()}) {
        const float level = s->volume * rms(*s->clip);
        sum += static_cast<double>(level) * level;
    }
    return static_cast<float>(std::sqrt(sum));
}

// At these settings one loop sounds at a time: low decel at idle, high decel when coasting at 0.9,
// high accel flat out. The ratios thus compare the clips' own levels, and a change to one clip's
// gain can fail this case with no change to CarAudio.
TEST_F(CarAudioTest, FullThrottleIsLouderThanIdleAndACrashIsClearlyOverIt) {
    CarAudio& audio = spawn();
    const float idle = engineLoudness(audio, 0.0f, 0.0f);
    const float coasting = engineLoudness(audio, 0.9f, 0.0f);
    const float flatOut = engineLoudness(audio, 1.0f, 1.0f);
    EXPECT_GT(flatOut, 1.4f * idle) << "idle " << idle << ", flat out " << flatOut;
    EXPECT_GT(flatOut, 1.2f * coasting) << "coasting at high revs " << coasting;
    // The crash at its quietest (volume 0.8), over its first 0.3 s, against the engine flat out: 10 dB or more.
    const float crash = 0.8f * rms(*Assets::require<AudioClip>("crash"), 0.3f);
    // In decibels of amplitude, 10 dB is a ratio of about 3.16, so the crash must measure more
    // than three times the engine.
    EXPECT_GT(20.0f * std::log10(crash / flatOut), 10.0f) << "crash " << crash << ", engine " << flatOut;
}

}  // namespace
}  // namespace sk::test
