#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Module.h"
#include "engine/audio/Synth.h"
#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"

namespace sk {
namespace {

using nlohmann::json;

// How far apart neighbouring samples typically are: the 99th percentile of the steps.
int typicalStep(const std::vector<std::int16_t>& s) {
    std::vector<int> d;
    for (std::size_t i = 1; i < s.size(); ++i) d.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(d.begin(), d.end());
    return d[d.size() * 99 / 100];
}
int seamStep(const std::vector<std::int16_t>& s) { return std::abs(s.front() - s.back()); }

TEST(Synth, EveryGameSoundBuildsAtItsLengthAndPeak) {
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    registerAudioTypes();
    int count = 0;
    for (const auto& f : std::filesystem::directory_iterator(SKIDLINE_SOURCE_DIR "/assets/audio")) {
        std::string name = f.path().stem().string();
        SCOPED_TRACE(name);
        json desc = readAssetJson("audio/" + name + ".json");
        auto clip = Assets::get<AudioClip>(name);
        ASSERT_NE(clip, nullptr);
        // Loading knows the length without making a sample: a silent run never synthesises.
        EXPECT_FALSE(clip->hasSamples());
        EXPECT_NEAR(clip->length(), desc["length"].get<float>(), 1e-3f);
        clip->ensureSamples();
        EXPECT_NEAR(clip->length(), desc["length"].get<float>(), 1e-3f);
        int peak = 0;
        for (auto v : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_NEAR(peak, desc.value("gain", 0.8) * 32767, 2);
        if (desc.value("loop", false)) {
            EXPECT_LE(seamStep(clip->samples), typicalStep(clip->samples) * 2) << "clicks at the loop point";
        }
        ++count;
    }
    EXPECT_EQ(count, 15);  // four engine loops, crash, coin, squeal, splash, click, panel open and close, tick, warning, grass,
                           // the level reward count
}

TEST(Synth, LoopsSnapToWholeCyclesSoTheyJoinWithoutAClick) {
    json desc = json::parse(R"({"length": 1.03, "loop": true, "layers": [
        {"wave": "sine", "freq": 100.7, "tremolo": {"rate": 3.3, "depth": 0.5}},
        {"wave": "noise", "gain": 0.3, "filter": {"type": "lowpass", "cutoff": 500}}]})");
    auto looped = Synth::build(desc, "test.json");
    EXPECT_LE(seamStep(looped->samples), typicalStep(looped->samples) * 2);
    // The same sound made as a one-shot ends mid-cycle: a loud jump where a loop would join.
    desc["loop"] = false;
    desc["layers"].erase(1);
    auto once = Synth::build(desc, "test.json");
    EXPECT_GT(seamStep(once->samples), typicalStep(once->samples) * 5);
}

TEST(Synth, SweepsEnvelopesAndSeedsShapeTheSound) {
    json desc = json::parse(R"({"length": 1.0, "layers": [{"wave": "sine", "freq": 200, "to": 400,
        "envelope": {"attack": 0.05, "sustain": 1, "release": 0.05}}]})");
    auto clip = Synth::build(desc, "test.json");
    auto crossings = [&](float from, float to) {
        int n = 0;
        auto a = static_cast<std::size_t>(from * clip->sampleRate), b = static_cast<std::size_t>(to * clip->sampleRate);
        for (std::size_t i = a + 1; i < b; ++i) n += clip->samples[i - 1] < 0 && clip->samples[i] >= 0;
        return n;
    };
    EXPECT_NEAR(crossings(0.0f, 0.1f), 20.7, 2);   // about 200 * 2^0.05 Hz over the first tenth
    EXPECT_NEAR(crossings(0.9f, 1.0f), 38.6, 2);   // about 200 * 2^0.95 Hz over the last
    EXPECT_LT(std::abs(clip->samples.front()), 100);  // the attack starts from silence
    EXPECT_LT(std::abs(clip->samples.back()), 100);   // the release ends in it

    json noise = json::parse(R"({"length": 0.1, "seed": 3, "layers": [{"wave": "noise"}]})");
    auto a = Synth::build(noise, "n.json"), b = Synth::build(noise, "n.json");
    EXPECT_EQ(a->samples, b->samples);
    noise["seed"] = 4;
    EXPECT_NE(Synth::build(noise, "n.json")->samples, a->samples);
}

TEST(Synth, BadDescriptionsNameThePointer) {
    struct Case { const char* text; const char* pointer; };
    const Case cases[] = {
        {R"({"layers": []})", "/layers"},
        {R"({"layers": [{"wave": "pulse"}]})", "/layers/0/wave"},
        {R"({"layers": [{"wave": "sine", "freq": -5}]})", "/layers/0/freq"},
        {R"({"volume": 1, "layers": [{"wave": "sine"}]})", "/volume"},
        {R"({"loop": true, "layers": [{"wave": "sine", "envelope": {"attack": 0.1}}]})", "/layers/0/envelope"},
        {R"({"loop": true, "layers": [{"wave": "sine", "to": 300}]})", "/layers/0/to"},
        {R"({"layers": [{"wave": "noise", "filter": {"type": "notch"}}]})", "/layers/0/filter/type"},
        {R"({"layers": [{"wave": "sine", "envelope": {"sustain": 2}}]})", "/layers/0/envelope/sustain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loading a clip checks all of it, though it synthesises later.
        for (int describeOnly = 0; describeOnly < 2; ++describeOnly) {
            try {
                if (describeOnly) AudioClip::describe(json::parse(c.text), "assets/audio/x.json");
                else Synth::build(json::parse(c.text), "assets/audio/x.json");
                ADD_FAILURE() << "accepted";
            } catch (const DataError& e) {
                EXPECT_EQ(e.pointer(), c.pointer) << e.what();
                EXPECT_EQ(e.file(), "assets/audio/x.json");
            }
        }
    }
}

// Made samples are kept by their description: the next run reads the same samples back, another description gets
// its own, and a damaged file is made again rather than played.
TEST(Synth, CachedSamplesAreReusedByTheirDescription) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "skidline-sounds-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    std::filesystem::path dir = tmpl;
    AudioClip::setCacheFolder(dir.string());
    json a = json::parse(R"({"length": 0.2, "seed": 3, "layers": [{"wave": "noise", "filter": {"type": "lowpass", "cutoff": 900}}]})");
    json b = a;
    b["seed"] = 4;
    auto fresh = Synth::build(a, "a.json")->samples;

    auto first = AudioClip::describe(a, "a.json");
    EXPECT_EQ(first->ensureSamples(), fresh);
    auto files = [&] {
        std::vector<std::filesystem::path> f;
        for (const auto& e : std::filesystem::directory_iterator(dir)) f.push_back(e.path());
        return f;
    };
    ASSERT_EQ(files().size(), 1u);
    std::filesystem::path file = files()[0];
    EXPECT_EQ(std::filesystem::file_size(file), 32 + fresh.size() * 2);

    // A second run reads the file: change its samples on disk, and what comes back is what the file holds.
    {
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(32);
        std::int16_t marker = 12345;
        f.write(reinterpret_cast<const char*>(&marker), 2);
    }
    EXPECT_EQ(AudioClip::describe(a, "a.json")->ensureSamples().front(), 12345);

    auto other = AudioClip::describe(b, "b.json");
    EXPECT_NE(other->ensureSamples(), fresh);
    EXPECT_EQ(files().size(), 2u);

    std::filesystem::resize_file(file, 100);  // cut short
    EXPECT_EQ(AudioClip::describe(a, "a.json")->ensureSamples(), fresh);
    EXPECT_EQ(std::filesystem::file_size(file), 32 + fresh.size() * 2) << "made again";

    AudioClip::setCacheFolder("");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace sk
