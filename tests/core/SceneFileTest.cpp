/*
 * Checks that scene and template JSON becomes live objects with working references, and that bad
 * data is reported by file, JSON pointer and expectation. Some tests pass a parsed document
 * straight to buildScene, while others write files into a temporary folder and load them by name
 * through the engine or the asset store. The asset root is shared by the whole process, so a
 * TempAssets must be alive before such files are written or read, and it puts the usual root back
 * when it goes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/DataError.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneBuilder.h"
#include "game/demo/Blinker.h"
#include "game/demo/Spinner.h"
#include "tests/core/Fixture.h"

namespace sk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A throw-away assets folder.
struct TempAssets {
    fs::path root;
    TempAssets() {
        // The process id separates test runs going on at once, and the counter separates folders
        // made within one run.
        root = fs::temp_directory_path() / ("skidline-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        Assets::setRoot(root.string());
        // Cleared after the root changes, so that an asset loaded under the former root cannot
        // answer for the same name here.
        Assets::clear();
    }
    ~TempAssets() {
        Assets::clear();
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        // With an error code remove_all reports a failure instead of throwing, and a throw out of
        // a destructor would end the program.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read at once.
        std::ofstream(root / name) << text;
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

// Builds the document only for its error: gives the DataError's text, or an empty string if the
// build succeeds. Any other exception passes through and fails the test.
std::string errorOf(const json& doc) {
    try {
        buildScene(doc, "assets/scenes/t.json", "T", 0);
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST_F(EngineFixture, SceneFileErrorsNameTheFilePointerAndExpectation) {
    struct Case {
        const char* why;
        const char* doc;
        const char* message;
    };
    // Each message is searched for as a part of the error, so most cases leave out the file name
    // and the first one pins it. Indexes in the pointers count from 0.
    Case cases[] = {
        {"unknown object key", R"({"objects":[{"name":"A","colour":1}]})", "assets/scenes/t.json: /objects/0/colour: an object key"},
        {"unknown component type", R"({"objects":[{"components":[{"type":"Warp"}]}]})",
         "/objects/0/components/0/type: a known component type, not \"Warp\""},
        {"unknown field", R"({"objects":[{"components":[{"type":"Spinner","speed":2}]}]})",
         "/objects/0/components/0/speed: Spinner has no field \"speed\""},
        {"wrong value type", R"({"objects":[{"components":[{"type":"Spinner","degreesPerSecond":"fast"}]}]})",
         "/objects/0/components/0/degreesPerSecond: expected a number"},
        {"reference to nothing", R"({"objects":[{"name":"B","components":[{"type":"Blinker","target":"Nowhere"}]}]})",
         "/objects/0/components/0/target: no object at \"Nowhere\""},
        {"bad vector", R"({"objects":[{"position":[1,2]}]})", "/objects/0/position: expected a vector of 3 numbers"},
        {"missing objects list", R"({"things":[]})", "/things: a scene key"},
        {"nested child error", R"({"objects":[{"children":[{"name":"X","tag":5}]}]})", "/objects/0/children/0/tag: a tag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string err = errorOf(json::parse(c.doc));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(EngineFixture, ReferencesMayPointForwardInTheFile) {
    // The Blinker names L/Lamp before L has been read, so references can only be resolved once the
    // whole tree exists.
    auto scene = buildScene(json::parse(R"({"objects":[
        {"name":"B","components":[{"type":"Blinker","target":"L/Lamp","interval":0.25}]},
        {"name":"L","children":[{"name":"Lamp"}]}]})"),
                            "t.json", "T", 0);
    auto* b = scene->find("B")->getComponent<Blinker>();
    ASSERT_TRUE(b->target);
    EXPECT_EQ(b->target->path(), "L/Lamp");
    EXPECT_FLOAT_EQ(b->interval, 0.25f);
}

TEST_F(EngineFixture, TemplatesPlaceWithOverridesAndRelativeReferences) {
    TempAssets assets;
    // The target "Bulb" is written relative to the template's own root, which lets one template
    // serve several copies.
    assets.write("templates/lamp.json", R"({"name":"Lamp","components":[{"type":"Blinker","target":"Bulb","interval":2}],
        "children":[{"name":"Bulb","components":[{"type":"Spinner"}]}]})");
    // "set" goes from a path inside the template to a component type to a field: for Right, Bulb's
    // Spinner gets degreesPerSecond 7. Left overrides no fields and so shows the template's
    // values.
    auto scene = buildScene(json::parse(R"({"objects":[
        {"template":"lamp","name":"Left","position":[-1,0,0]},
        {"template":"lamp","name":"Right","position":[1,0,0],"set":{"":{"Blinker":{"interval":3}},"Bulb":{"Spinner":{"degreesPerSecond":7}}}}]})"),
                            "t.json", "T", 0);
    auto* left = scene->find("Left")->getComponent<Blinker>();
    auto* right = scene->find("Right")->getComponent<Blinker>();
    // Each copy's reference points at its own bulb.
    EXPECT_EQ(left->target.get(), scene->find("Left/Bulb"));
    EXPECT_EQ(right->target.get(), scene->find("Right/Bulb"));
    EXPECT_FLOAT_EQ(left->interval, 2.0f);
    EXPECT_FLOAT_EQ(right->interval, 3.0f);
    EXPECT_FLOAT_EQ(scene->find("Right/Bulb")->getComponent<Spinner>()->degreesPerSecond, 7.0f);
    EXPECT_FLOAT_EQ(scene->find("Right")->transform().localPosition().x, 1.0f);

    std::string err = errorOf(json::parse(R"({"objects":[{"template":"nope"}]})"));
    EXPECT_NE(err.find("/objects/0/template: a template in assets/templates, not \"nope\""), std::string::npos) << err;
    // The template itself exists here; only the override path leads nowhere, and the pointer names
    // that path.
    err = errorOf(json::parse(R"({"objects":[{"template":"lamp","set":{"Missing":{}}}]})"));
    EXPECT_NE(err.find("/objects/0/set/Missing: a path inside template"), std::string::npos) << err;
    // An error inside the template names the template's file.
    assets.write("templates/broken.json", R"({"components":[{"type":"Spinner","degreesPerSecond":[]}]})");
    // The pointer starts at the template's own document, so it begins with /components and not
    // with /objects/0.
    err = errorOf(json::parse(R"({"objects":[{"template":"broken"}]})"));
    EXPECT_NE(err.find("assets/templates/broken.json: /components/0/degreesPerSecond"), std::string::npos) << err;
}

TEST_F(EngineFixture, InstantiateAndCloneRemapInnerReferences) {
    TempAssets assets;
    assets.write("templates/lamp.json", R"({"name":"Lamp","components":[{"type":"Blinker","target":"Bulb"}],
        "children":[{"name":"Bulb"}]})");
    // The bare name is enough to find templates/lamp.json under the temporary root.
    auto prefab = Assets::get<Prefab>("lamp");
    ASSERT_TRUE(prefab);
    Object* a = instantiate(*prefab, {3, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getComponent<Blinker>()->target.get(), a->find("Bulb"));
    EXPECT_FLOAT_EQ(a->transform().position().x, 3.0f);
    // Changed on the live object only, so the 9 found on the clone below must come from this
    // object and not from the template.
    a->getComponent<Blinker>()->interval = 9;
    Object* b = cloneObject(*a, {0, 0, 5}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(b);
    // The clone's target has to be its own Bulb. Copying the reference as it stands would leave it
    // pointing into a.
    EXPECT_EQ(b->getComponent<Blinker>()->target.get(), b->find("Bulb"));
    EXPECT_FLOAT_EQ(b->getComponent<Blinker>()->interval, 9.0f);
    // The frame gives the copy's Blinker a chance to start, and a waiting Toggle call shows that
    // it did.
    frames(1);
    EXPECT_TRUE(b->getComponent<Blinker>()->isInvoking("Toggle")) << "the copy is alive";
}

TEST_F(EngineFixture, BadSceneFileLeavesTheRunningSceneAsItWas) {
    TempAssets assets;
    // Scenes are loaded by the names in this list, and a scene's place in it is its build index:
    // Good is 0.
    assets.write("scenes/scenes.json", R"({"scenes":[{"name":"Good","file":"scenes/good.json"},
        {"name":"Bad","file":"scenes/bad.json"},{"name":"Broken","file":"scenes/broken.json"}]})");
    assets.write("scenes/good.json", R"({"objects":[{"name":"Here","components":[{"type":"Spinner"}]}]})");
    assets.write("scenes/bad.json", R"({"objects":[{"name":"X","components":[{"type":"Spinner","oops":1}]}]})");
    assets.write("scenes/broken.json", "{\"objects\": [\n  {\"name\": \"X\",}\n]}");
    engine.setSceneSource(std::make_unique<FileSceneSource>());
    ASSERT_TRUE(engine.loadSceneNow("Good"));
    EXPECT_EQ(engine.activeScene().buildIndex(), 0);

    EXPECT_FALSE(engine.loadSceneNow("Bad"));
    EXPECT_TRUE(logged("assets/scenes/bad.json: /objects/0/components/0/oops: Spinner has no field \"oops\""));
    EXPECT_FALSE(engine.loadSceneNow("Broken"));
    EXPECT_TRUE(logged("assets/scenes/broken.json: /: invalid JSON at line 2"));
    // The name is not in the list, so the returned load is already marked as failed before any
    // frame runs.
    auto load = engine.loadScene("Elsewhere");
    EXPECT_TRUE(load->failed);
    EXPECT_TRUE(logged("\"Elsewhere\": it is not in the scene list"));
    // Scene changes take effect at the end of a frame, so these frames would bring out one that a
    // failed load had left queued.
    frames(2);
    EXPECT_EQ(engine.activeScene().name(), "Good");
    ASSERT_NE(engine.findObject("Here"), nullptr);
}

TEST_F(EngineFixture, LoadsTakeEffectAtTheEndOfTheFrameAndAsynchronously) {
    TempAssets assets;
    assets.write("scenes/scenes.json", R"({"scenes":[{"name":"One","file":"scenes/one.json"},{"name":"Two","file":"scenes/two.json"}]})");
    assets.write("scenes/one.json", R"({"objects":[{"name":"A"}]})");
    assets.write("scenes/two.json", R"({"objects":[{"name":"B"}]})");
    engine.setSceneSource(std::make_unique<FileSceneSource>());
    ASSERT_TRUE(engine.loadSceneNow("One"));
    int flushes = 0;
    // Added after One is loaded, so the count of 1 below covers only the change to Two.
    engine.onSceneChange([&] { ++flushes; });
    auto load = engine.loadScene("Two");
    // The request alone changes nothing: One stays active until the frame has run.
    EXPECT_EQ(engine.activeScene().name(), "One");
    frames(1);
    EXPECT_TRUE(load->done);
    EXPECT_EQ(engine.activeScene().name(), "Two");
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_EQ(flushes, 1);

    auto async = engine.loadSceneAsync("One");
    // Parsing runs on a worker; frames keep running meanwhile.
    for (int i = 0; i < 5000 && !async->done; ++i) {
        frames(1);
        // The pause gives the worker time to finish. The loop gives up after 5000 rounds, so a
        // stuck load fails the test and does not hang it.
        if (!async->done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(async->done) << async->error;
    EXPECT_FALSE(async->failed);
    EXPECT_EQ(engine.activeScene().name(), "One");
    EXPECT_NE(engine.findObject("A"), nullptr);
}

TEST(AssetNames, StayInsideTheAssetsFolder) {
    // The third name goes down one folder and up two, so it leaves the root even though it starts
    // inside it.
    for (const char* bad : {"../secret.json", "/etc/passwd", "scenes/../../x.json", ""})
        EXPECT_THROW(Assets::pathOf(bad), DataError) << bad;
    EXPECT_NO_THROW(Assets::pathOf("scenes/demo.json"));
}

}  // namespace
}  // namespace sk::test
