/*
 * Feeds the scene loader files that are too deep, out of range, broken or self-referring, and
 * checks that the logged error names the file, the place and the limit. TempAssets points the
 * global Assets root at a scratch folder and puts it back when destroyed, so a test creates one
 * before it loads anything. Most tests then go through loadBad, which loads a good scene, tries
 * the bad one and returns the first error logged by that second load. The last test calls
 * parseJsonText directly and needs no folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/DataError.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/JsonFile.h"
#include "engine/io/SceneBuilder.h"
#include "tests/core/Fixture.h"

namespace sk::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A throw-away assets folder with a scene list of "Good" and "Bad".
struct TempAssets {
    fs::path root;
    TempAssets() {
        // The process id separates test programs running at once, and the counter separates the
        // folders made within one process.
        static int n = 0;
        root = fs::temp_directory_path() / ("skidline-io-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        Assets::setRoot(root.string());
        Assets::clear();
        write("scenes/scenes.json", R"({"scenes":[{"name":"Good","file":"scenes/good.json"},{"name":"Bad","file":"scenes/bad.json"}]})");
        write("scenes/good.json", R"({"objects":[{"name":"Here"}]})");
    }
    ~TempAssets() {
        Assets::clear();
        // The root is shared by the whole program, so it must go back to the real assets before
        // another test loads from it.
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        // With an error_code a failed removal is reported in ec instead of thrown, which matters
        // in a destructor; a leftover folder does not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // load follows. An existing file is replaced, and the subfolder must exist already: only
    // scenes and templates are made.
    void write(const std::string& name, const std::string& text) const { std::ofstream(root / name) << text; }
};

// Gives depth + 1 objects inside each other and 2 * depth + 1 open brackets, as each level adds an
// object and its children array. nested(1) is {"name":"N","children":[{}]}.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += R"({"name":"N","children":[)";
    s += "{}";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s;
}

struct LoaderLimits : EngineFixture {
    // Loads "Bad" from `text` after "Good": returns the error, and checks the good scene is still running.
    std::string loadBad(TempAssets& assets, const std::string& text) {
        assets.write("scenes/bad.json", text);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        EXPECT_TRUE(engine.loadSceneNow("Good"));
        // Counted after the good scene has loaded, so that only messages from the bad load are
        // searched.
        std::size_t from = Log::count();
        EXPECT_FALSE(engine.loadSceneNow("Bad"));
        // A failed load must leave the previous scene in place, still under its name and with its
        // object.
        EXPECT_EQ(engine.activeScene().name(), "Good");
        EXPECT_NE(engine.findObject("Here"), nullptr);
        for (const auto& l : Log::since(from))
            if (l.level == LogLevel::Error) return l.text;
        // With no error logged the result is empty, and the callers' searches for a message then
        // fail.
        return "";
    }
};

TEST_F(LoaderLimits, DeepNestingIsAnErrorNamingTheFileAndPlace) {
    TempAssets assets;
    // Deeper than any file may nest: refused while reading, with the line and column.
    std::string err = loadBad(assets, "{\"objects\":[\n" + nested(14000) + "]}");
    EXPECT_NE(err.find("assets/scenes/bad.json: /: invalid JSON at line 2, column"), std::string::npos) << err;
    EXPECT_NE(err.find("nested more than 1024 deep"), std::string::npos) << err;
    // Within what JSON may nest, but more objects deep than a scene may hold: the pointer of the first one too deep.
    err = loadBad(assets, "{\"objects\":[" + nested(300) + "]}");
    // 300 levels make 603 open brackets with the outer two, within the 1024 the parser allows, so
    // the scene's own limit answers. /objects/0 is the first object deep, and 256 steps of
    // /children/0 lead to the 257th, the first one refused.
    EXPECT_NE(err.find("assets/scenes/bad.json: /objects/0" + [] {
        std::string p;
        for (int i = 0; i < 256; ++i) p += "/children/0";
        return p;
    }() + ": objects nested at most 256 deep"), std::string::npos) << err.substr(0, 200);
    // A real scene's depth is fine.
    EXPECT_NO_THROW(buildScene(json::parse("{\"objects\":[" + nested(200) + "]}"), "t.json", "T", 0));
}

TEST_F(LoaderLimits, NumbersPastTheirRangeNameFileFieldAndRange) {
    TempAssets assets;
    struct Case {
        const char* why;
        const char* component;  // one component of the object
        // The start of the expected message, from the JSON pointer on; some cases stop before the
        // range or its upper end.
        const char* message;
    };
    // A value can fail at two stages. 1e39 fits a double but not a float, so the type's range is
    // reported, while 2147483647 fits a 32-bit integer and is stopped by the field's own limit of
    // 100000.
    const Case cases[] = {
        {"float past float range", R"({"type":"Spinner","degreesPerSecond":1e39})",
         "/objects/0/components/0/degreesPerSecond: expected a number from -3.40282e+38 to 3.40282e+38"},
        {"2^64 as a 32-bit integer", R"({"type":"ParticleSystem","maxParticles":18446744073709551616})",
         "/objects/0/components/0/maxParticles: expected an integer from"},
        {"particle count", R"({"type":"ParticleSystem","maxParticles":2147483647})",
         "/objects/0/components/0/maxParticles: expected a number from 0 to 100000"},
        {"emission rate", R"({"type":"ParticleSystem","emissionRate":1e9})",
         "/objects/0/components/0/emissionRate: expected a number from 0 to 100000"},
        {"tiny mass", R"({"type":"RigidBody","mass":1e-45})", "/objects/0/components/0/mass: expected a number from 0.001 to 1e+06"},
        {"huge mass", R"({"type":"RigidBody","mass":1e39})", "/objects/0/components/0/mass: expected a number from"},
        {"box size", R"({"type":"BoxCollider","size":[1,-2,1]})", "/objects/0/components/0/size/1: expected a number from 0 to 100000"},
        {"spring", R"({"type":"PhysicsWheel","suspensionSpring":{"spring":1e30}})",
         "/objects/0/components/0/suspensionSpring/spring: expected a number from 0 to 1e+08"},
        {"friction", R"({"type":"PhysicsWheel","sidewaysFriction":{"stiffness":-1}})",
         "/objects/0/components/0/sidewaysFriction/stiffness: expected a number from 0 to 1000"},
        {"vector element", R"({"type":"BoxCollider","center":[0,1e39,0]})", "/objects/0/components/0/center/1: expected a number from"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The component is the only one of the only object, which is why the expected pointers
        // begin with /objects/0/components/0.
        std::string err = loadBad(assets, std::string(R"({"objects":[{"name":"X","components":[)") + c.component + "]}]}");
        EXPECT_NE(err.find(std::string("assets/scenes/bad.json: ") + c.message), std::string::npos) << err;
    }
    // Past the range of a double: an error at its line and column, not an escape from the parser.
    std::string err = loadBad(assets, "{\"objects\":[\n  {\"name\":\"X\",\"position\":[0,1e400,0]}]}");
    // Column 29 is where 1e400 starts on the second line. The pointer is just / because the text
    // fails before there is a document to point into.
    EXPECT_NE(err.find("assets/scenes/bad.json: /: invalid JSON at line 2, column 29: a number past the range of a double"),
              std::string::npos)
        << err;
    for (const char* transform : {R"("scale":1e39)", R"("position":[0,-1e39,0])"}) {
        err = loadBad(assets, std::string(R"({"objects":[{"name":"X",)") + transform + "}]}");
        // The pointer and the range are searched for separately, since the rest of the pointer
        // differs between scale and position.
        EXPECT_NE(err.find("assets/scenes/bad.json: /objects/0/"), std::string::npos) << err;
        EXPECT_NE(err.find(": expected a number from -3.40282e+38 to 3.40282e+38"), std::string::npos) << err;
    }
}

TEST_F(LoaderLimits, ABrokenTemplateIsReportedInItsOwnFileAndFailsTheScene) {
    TempAssets assets;
    assets.write("templates/sparks.json", R"({"components":[{"type":"Spinner","degreesPerSecond":"fast"}]})");
    // The car is sound itself and only names sparks, so the error has to come up through two
    // templates.
    assets.write("templates/car.json", R"({"name":"Car","components":[{"type":"CarEffects","CrashSpark":"sparks"}]})");
    assets.write("templates/truncated.json", "{\"name\":\"Car\",\n\"components\":[");
    assets.write("templates/badfield.json", R"({"name":"Car","children":[{"components":[{"type":"Spinner","speed":1}]}]})");
    struct Case {
        const char* why;
        const char* scene;
        const char* message;
    };
    const Case cases[] = {
        {"truncated template placed in a scene", R"({"objects":[{"template":"truncated"}]})",
         "assets/templates/truncated.json: /: invalid JSON at line 2"},
        {"truncated template named by a field", R"({"objects":[{"components":[{"type":"GameControl","Car":["truncated"]}]}]})",
         "assets/templates/truncated.json: /: invalid JSON at line 2"},
        {"a template's template", R"({"objects":[{"components":[{"type":"GameControl","Car":["car"]}]}]})",
         "assets/templates/sparks.json: /components/0/degreesPerSecond: expected a number"},
        // Caught when the scene loads, not when a copy is placed in the running scene (a play scene without its car).
        {"a bad field inside a template", R"({"objects":[{"components":[{"type":"GameControl","Car":["badfield"]}]}]})",
         "assets/templates/badfield.json: /children/0/components/0/speed: Spinner has no field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Two cases use the truncated template, so each one starts from cleared assets.
        Assets::clear();
        std::string err = loadBad(assets, c.scene);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // The error names the template's file first and also the scene that led to it, even when
        // another template stands between them.
        EXPECT_NE(err.find("used by assets/scenes/bad.json"), std::string::npos) << err;
    }
}

TEST_F(LoaderLimits, TemplatesThatNameThemselvesEndInAnErrorOrLoad) {
    TempAssets assets;
    // Placing itself: the nesting limit of templates ends it.
    assets.write("templates/loop.json", R"({"name":"Loop","children":[{"template":"loop"}]})");
    std::string err = loadBad(assets, R"({"objects":[{"template":"loop"}]})");
    EXPECT_NE(err.find("templates nested less than 16 deep"), std::string::npos) << err;
    // Naming itself in a field (a spawner of its own kind) is fine: it is read once and checked once.
    assets.write("templates/self.json", R"({"name":"Self","components":[{"type":"Spawner","prefab":"self","maxCount":0}]})");
    assets.write("scenes/bad.json", R"({"objects":[{"template":"self"}]})");
    // Loaded directly, since loadBad expects a failure; the scene source it installed is still in
    // use.
    EXPECT_TRUE(engine.loadSceneNow("Bad"));
    // The scene gives the object no name, so Self can only come from the template.
    EXPECT_NE(engine.findObject("Self"), nullptr);
}

TEST(JsonText, DepthCountsOnlyRealBrackets) {
    // Brackets in strings and comments do not nest anything.
    std::string text = "// [[[[\n{\"a\": \"[[[[{{{{\", /* {{{{ */ \"b\": [[1]]}";
    // Three brackets are real, the object and two arrays, so the text passes at 3 and fails at 2.
    EXPECT_EQ(parseJsonText(text, 3, true)["b"][0][0], 1);
    EXPECT_THROW(parseJsonText(text, 2, true), JsonTextError);
    EXPECT_THROW(parseJsonText("{\"a\":\"\\\"[[[[[\"", 2, false), JsonTextError) << "an unfinished string is still an error";
}

}  // namespace
}  // namespace sk::test
