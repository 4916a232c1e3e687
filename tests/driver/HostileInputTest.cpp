/*
 * Sends requests through run() and checks the replies by index, so each script's order fixes what
 * the checks below it mean. The first test surrounds bad requests with good ones, to show that a
 * refusal leaves values and the frame count alone. The others load the Proving Ground and check
 * when a load is answered and how far requests reach into components, overloads and materials.
 * Each run() has its own engine and in-memory preferences, but shared materials carry over between
 * runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/driver/DriverRun.h"

namespace sk::test {
namespace {

// Each hostile request gets exactly one refusal, nothing it aimed at changes, and the game answers the next request.
TEST(DriverHostileInput, EachBadRequestIsOneRefusalAndTheGameGoesOn) {
    // Used twice: for the write that must be refused and for the read afterwards that shows the
    // old value.
    const std::string spin = R"("object":"Marker","component":"Spinner","field":"degreesPerSecond")";
    struct Case {
        const char* why;
        std::string line;
        const char* error;  // part of the message
    };
    // 200000 brackets each way, so the text is well-formed JSON and the refusal is about its
    // depth, not its syntax.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Several numbers sit just past a type's range: 4294967296 is 2^32 and would turn into finger
    // 0 if cut to 32 bits, 18446744073709551615 is 2^64 - 1, and 1e39 is above the largest float,
    // about 3.4e38. The frame count still fits a signed 64-bit integer, so it is the one-hour
    // limit that stops it.
    const Case cases[] = {
        {"number past double range", R"({"do":"axis","name":"Vertical","value":1e400})", "past the range of a double"},
        {"call argument nested deep",
         R"({"do":"call","object":"Marker","component":"LifecycleProbe","method":"Ping","arg":)" + deep + "}", "nested more than"},
        {"seconds past an hour", R"({"do":"seconds","t":1e300})", "\"t\" must be a number from 0 to 3600"},
        {"frames past an hour", R"({"do":"frames","n":9200000000000000000})", "one game hour"},
        {"unsigned prefs value", R"({"do":"setprefs","key":"Currency","value":18446744073709551615})", "from -2147483648"},
        {"finger id past 32 bits", R"({"do":"touch","id":4294967296,"phase":"began","x":1,"y":1})", "finger id"},
        {"float past its range", "{\"do\":\"set\"," + spin + ",\"value\":1e39}", "expected a number from"},
        {"argument to a method without one", R"({"do":"call","object":"Marker","component":"LifecycleProbe","method":"Ping","arg":5})",
         "Ping takes no argument"},
        {"a 16 MB line", "{\"do\":\"log\",\"pad\":\"" + std::string(16 << 20, 'x') + "\"}", "longer than"},
        {"accel past its range", R"({"do":"accel","x":1e39})", "\"x\" must be a number from -1000 to 1000"},
    };
    // A known value is stored first, so that the refused write to the same key has something to
    // overwrite.
    std::vector<std::string> lines = {R"({"do":"setprefs","key":"Currency","value":250})"};
    for (const Case& c : cases) lines.push_back(c.line);
    // The last three requests read back what the bad ones aimed at, and show that the driver still
    // answers.
    lines.push_back("{\"do\":\"get\"," + spin + "}");
    lines.push_back(R"({"do":"prefs","key":"Currency"})");
    lines.push_back(R"({"do":"time"})");
    auto r = run(lines);
    const std::size_t n = std::size(cases);
    // One reply for the request in front, one for each case and three for the reads behind. With
    // ten cases that is 14; a line answered twice or not at all would change the count.
    ASSERT_EQ(r.size(), n + 4);
    // cases[i] is answered at i + 1, because the setprefs takes index 0.
    for (std::size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(cases[i].why);
        EXPECT_FALSE(r[i + 1]["ok"].get<bool>());
        EXPECT_NE(r[i + 1]["error"].get<std::string>().find(cases[i].error), std::string::npos) << r[i + 1]["error"];
    }
    // 45 is the speed the demo scene starts with, as no request before this one was allowed to
    // change it.
    EXPECT_EQ(r[n + 1]["value"], 45.0) << "the refused value was not stored";
    EXPECT_EQ(r[n + 2]["value"], 250) << "the refused prefs value was not stored";
    // The frames and seconds requests were refused whole, not cut down to the largest amount
    // allowed.
    EXPECT_EQ(r[n + 3]["frame"], 0) << "no refused request ran frames";
}

// Right after a load the new scene's set-up has run: references taken in onStart are there for the next request.
TEST(DriverLoad, AnswersOnceTheNewSceneIsSetUp) {
    // No frames are requested between the load and the get, so the reference has to be in place by
    // the time the load is answered.
    auto r = run({
        R"({"do":"load","scene":"Proving Ground"})",
        R"({"do":"get","object":"@InputManager","component":"InputManager","field":"Car"})",
        R"({"do":"time"})",
    });
    ASSERT_EQ(r.size(), 3u);
    EXPECT_TRUE(r[0]["ok"].get<bool>()) << r[0];
    EXPECT_EQ(r[0]["started"], true);
    EXPECT_EQ(r[1]["value"], "Car") << r[1];
    EXPECT_EQ(r[2]["scene"], "Proving Ground");
    // The scene became active at the end of the load's frame; none of its own frames has run.
    EXPECT_EQ(r[2]["frame"], r[0]["frame"]);
}

// Every component is reachable: the n-th of a type on one object, overloads by their arguments, a material's colour
// and keywords.
TEST(DriverReach, ComponentIndexOverloadsAndMaterials) {
    // Shared by the three calls that differ just in their argument: a vector and a number, four
    // plain numbers, and a string.
    const std::string fx = R"("object":"@CarEffects","component":"CarEffects","method":"OnMeshForce")";
    auto r = run({
        R"({"do":"load","scene":"Proving Ground"})",                                                                  // 0
        R"({"do":"set","object":"Car","component":"AudioSource","index":1,"field":"volume","value":0.25})",           // 1
        R"({"do":"get","object":"Car","component":"AudioSource","index":0,"field":"volume"})",                        // 2
        R"({"do":"get","object":"Car","component":"AudioSource","index":1,"field":"volume"})",                        // 3
        R"({"do":"get","object":"Car","component":"AudioSource","index":50,"field":"volume"})",                       // 4
        R"({"do":"mesh","object":"Car/Body Meshes/Body"})",                                                           // 5
        "{\"do\":\"call\"," + fx + ",\"arg\":[[0,0.5,2],1]}",                                                         // 6
        R"({"do":"mesh","object":"Car/Body Meshes/Body"})",                                                           // 7
        R"({"do":"call","object":"@CarEffects","component":"CarEffects","method":"Repair"})",                         // 8
        "{\"do\":\"call\"," + fx + ",\"arg\":[0,0.5,2,1]}",                                                           // 9
        R"({"do":"mesh","object":"Car/Body Meshes/Body"})",                                                           // 10
        "{\"do\":\"call\"," + fx + ",\"arg\":\"hard\"}",                                                              // 11
        R"({"do":"material","object":"Car/Body Meshes/Body","component":"MeshRenderer"})",                           // 12
        R"({"do":"material","object":"Car/Body Meshes/Body","component":"MeshRenderer","color":[1,0,0,1],"enable":"_EMISSION"})",  // 13
        R"({"do":"material","object":"Car/Body Meshes/Body","component":"MeshRenderer","color":[1,0],"disable":"_EMISSION"})",     // 14
        R"({"do":"material","object":"Car/Body Meshes/Body","component":"MeshRenderer","disable":["_EMISSION"]})",  // 15
    });
    // Everything below indexes up to 15, so a wrong count must stop the test here.
    ASSERT_EQ(r.size(), 16u);
    EXPECT_TRUE(r[1]["ok"].get<bool>()) << r[1];
    // The write named index 1. Had the index been ignored, both reads would give 0.25.
    EXPECT_NE(r[2]["value"], 0.25) << "index 0 is another source";
    EXPECT_EQ(r[3]["value"], 0.25);
    // An ASSERT, since the next line reads an error text that an accepted request need not have.
    ASSERT_FALSE(r[4]["ok"].get<bool>()) << r[4];
    EXPECT_NE(r[4]["error"].get<std::string>().find("), not index 50"), std::string::npos) << r[4];

    // Both forms dent the body, by the same amount at the same point.
    EXPECT_TRUE(r[6]["ok"].get<bool>()) << r[6];
    EXPECT_TRUE(r[9]["ok"].get<bool>()) << r[9];
    // The checksum stands in for the mesh's shape: 5 is the body before the first dent, 7 after
    // it.
    EXPECT_NE(r[7]["checksum"], r[5]["checksum"]);
    // Repair runs between the two calls, so the second dent starts from a repaired body instead of
    // adding to the first. Equal checksums then mean that both argument forms led to the same
    // shape.
    EXPECT_EQ(r[10]["checksum"], r[7]["checksum"]);
    // A string fits neither overload, and the message has to name both accepted forms.
    EXPECT_NE(r[11]["error"].get<std::string>().find("[vector3, float] or one vector4"), std::string::npos) << r[11];

    // The colour in this reply was read before any change and is what the end of the test puts
    // back, so going on without it would make no sense.
    ASSERT_TRUE(r[12]["ok"].get<bool>()) << r[12];
    EXPECT_EQ(r[13]["color"], json::array({1.0, 0.0, 0.0, 1.0}));
    EXPECT_NE(std::find(r[13]["keywords"].begin(), r[13]["keywords"].end(), "_EMISSION"), r[13]["keywords"].end());
    // A bad colour changes nothing, not even the keyword asked for with it.
    EXPECT_FALSE(r[14]["ok"].get<bool>());
    // Request 15 names no colour, so its reply shows the colour that the refused request 14 left
    // behind: still the red from 13.
    EXPECT_EQ(r[15]["color"], r[13]["color"]);
    // Keywords may be given as one string, as in request 13, or as a list, as in 15.
    EXPECT_EQ(std::find(r[15]["keywords"].begin(), r[15]["keywords"].end(), "_EMISSION"), r[15]["keywords"].end());
    // Shared materials outlive the scene: put the colour back for the tests that follow in this process.
    run({R"({"do":"load","scene":"Proving Ground"})",
         "{\"do\":\"material\",\"object\":\"Car/Body Meshes/Body\",\"component\":\"MeshRenderer\",\"color\":" + r[12]["color"].dump() + "}"});
}

}  // namespace
}  // namespace sk::test
