/*
 * Checks the driver's line protocol from three sides. Whole scripts go through run(), which hands
 * back the parsed replies for checking by index. Tests that must look between frames build a
 * DemoEngine and a Driver over string streams, then alternate beforeFrame() and engine.runFrame()
 * until beforeFrame() returns false. The DriverProgram tests start the built binary through a
 * shell and compare exit codes and standard output, with a preferences file on disk carrying state
 * from one process to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "app/Driver.h"
#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/FileSceneSource.h"
#include "engine/storage/Prefs.h"
#include "tests/driver/DriverRun.h"

namespace sk::test {
namespace {

using nlohmann::json;

// The demo scene loaded headless, for tests that step the driver frame by frame themselves; quiet while it lives.
struct DemoEngine {
    // Takes the same steps as run(), but opens no preferences. A constructor cannot use
    // ASSERT_TRUE, which returns from its function, so the load's result is kept in loaded and
    // each test asserts it first.
    DemoEngine() {
        registerAllTypes();
        Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
        Log::setEcho(false);
        AppOptions o;
        o.headless = true;
        installSystems(engine, o);
        engine.setSceneSource(std::make_unique<FileSceneSource>());
        loaded = engine.loadSceneNow("Demo");
    }
    // Echo is a process-wide switch, so it has to go back on for later tests. This body runs
    // before the engine member is destroyed, which means echo is already on during the engine's
    // teardown.
    ~DemoEngine() { Log::setEcho(true); }
    Engine engine;
    bool loaded = false;
};

// The script builds on itself: the speed set through "@Spinner" in request 3 shows in Marker's
// angle in request 7, and the preference written in 9 is read in 10. The trailing numbers are
// reply indices, so inserting a request shifts every check after it.
TEST(DriverSession, OneReplyPerRequestInOrder) {
    auto r = run({
        R"({"do":"time"})",                                                                   // 0
        R"({"do":"frames","n":30})",                                                          // 1
        R"({"do":"get","object":"Marker","component":"Spinner","field":"degreesPerSecond"})",  // 2
        R"({"do":"set","object":"@Spinner","component":"Spinner","field":"degreesPerSecond","value":90})",  // 3
        "this is not json",                                                                   // 4
        R"({"do":"warp"})",                                                                   // 5
        R"({"do":"seconds","t":1.0})",                                                        // 6
        R"({"do":"state","object":"Marker"})",                                                // 7
        R"({"do":"get","object":"Beacon","component":"Blinker","field":"target"})",           // 8
        R"({"do":"setprefs","key":"Currency","value":250})",                                  // 9
        R"({"do":"prefs","key":"Currency"})",                                                 // 10
        R"({"do":"prefs","key":"Unset"})",                                                    // 11
        R"({"do":"find","type":"Blinker"})",                                                  // 12
        R"({"do":"call","object":"Marker","component":"LifecycleProbe","method":"Ping"})",    // 13
        R"({"do":"call","object":"Marker","component":"LifecycleProbe","method":"Nope"})",    // 14
        R"({"do":"get","object":"Nobody","component":"Spinner","field":"x"})",                // 15
        R"({"do":"load","scene":"Demo"})",                                                    // 16
        R"({"do":"time"})",                                                                   // 17
        R"({"do":"key","key":"K","action":"tap"})",                                           // 18
        R"({"do":"axis","name":"Nope","value":1})",                                           // 19
        R"({"do":"pointer","object":"X","action":"down"})",                                   // 20
        R"({"do":"log","since":0})",                                                          // 21
        R"({"do":"quit"})",                                                                   // 22
        R"({"do":"time"})",                                                                   // after quit: not answered
    });
    // 24 requests give 23 replies: quit is answered itself, the request behind it is not. This is
    // an ASSERT because the checks below index up to 22.
    ASSERT_EQ(r.size(), 23u);
    // Index 11 belongs here: asking for a key that was never stored succeeds with a null value, it
    // is not an error.
    for (int i : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 21, 22}) EXPECT_TRUE(r[i]["ok"].get<bool>()) << i << r[i];
    for (int i : {4, 5, 14, 15, 19, 20}) {
        EXPECT_FALSE(r[i]["ok"].get<bool>()) << i;
        EXPECT_FALSE(r[i]["error"].get<std::string>().empty()) << i;
    }
    // At start the first scene is loaded and no frame of it has run.
    EXPECT_EQ(r[0]["scene"], "Demo");
    EXPECT_EQ(r[0]["frame"], 0);
    EXPECT_EQ(r[1]["frame"], 30);
    // 30 frames of 1/60 s make 0.5 s.
    EXPECT_NEAR(r[1]["time"].get<double>(), 0.5, 1e-4);
    EXPECT_EQ(r[2]["value"], 45.0);
    EXPECT_EQ(r[3]["value"], 90.0);
    // One second at 1/60 s is 60 frames on top of the first 30. The two bad requests in between
    // added none.
    EXPECT_EQ(r[6]["frame"], 90);
    // The marker turned 45 degrees in the first half second, then 90 a second: 22.5 + 90.
    EXPECT_NEAR(r[7]["euler"][1].get<double>(), 112.5, 0.5);
    // A field that refers to another object is answered with that object's path in the scene.
    EXPECT_EQ(r[8]["value"], "Beacon/Light");
    EXPECT_EQ(r[10]["value"], 250);
    EXPECT_TRUE(r[11]["value"].is_null());
    EXPECT_EQ(r[12]["objects"], json::array({"Beacon"}));
    EXPECT_NE(r[14]["error"].get<std::string>().find("no method \"Nope\""), std::string::npos);
    // A load runs frames until the scene is active, and no frame of it has run yet.
    EXPECT_EQ(r[16]["scene"], "Demo");
    // The load took one frame after the 90 before it, and the counter runs on across the scene
    // change instead of starting again at 0.
    EXPECT_EQ(r[17]["frame"], 91);
}

// A window steps the frames of a request that asks for fixed frames at that frame time instead of real time; the
// driver says so for exactly the frames of that request, and refuses a step it cannot take.
TEST(DriverSession, FixedFramesAskForTheirFrameTime) {
    // The Driver is given 1/50 s here so that its own frame time cannot be mistaken for the 1/60 s
    // used below when nothing fixed is asked.
    DemoEngine demo;
    ASSERT_TRUE(demo.loaded);
    Engine& engine = demo.engine;
    std::istringstream in(R"({"do":"frames","n":2,"fixed":true}
{"do":"seconds","t":0.5,"fixed":0.25}
{"do":"frames","n":1}
{"do":"frames","n":1,"fixed":0}
{"do":"frames","n":1,"fixed":"yes"}
{"do":"quit"}
)");
    std::ostringstream out;
    Driver driver(engine, in, out, 1.0 / 50.0);
    std::vector<double> asked;
    // beforeFrame() works through requests until one needs a frame, and returns false after quit.
    // The frame time has to be read between it and runFrame(), since it belongs to the frame about
    // to run.
    while (driver.beforeFrame()) {
        asked.push_back(driver.fixedFrameTime());
        // 0 means that the request asked for no fixed time. A window would use real time then; the
        // test takes 1/60 s to stay repeatable.
        engine.runFrame(asked.back() > 0 ? asked.back() : 1.0 / 60.0);
    }
    // Two frames at 0.02, then 0.5 s / 0.25 s = 2 frames at 0.25, then one plain frame at 0. The
    // two refused requests add no entry. Exact comparison works because 1.0 / 50.0 and 0.02 round
    // to the same double, and 0.25 is exact in binary.
    EXPECT_EQ(asked, (std::vector<double>{0.02, 0.02, 0.25, 0.25, 0.0})) << "true: the run's own frame time; a number: that";
    EXPECT_EQ(driver.fixedFrameTime(), 0.0) << "nothing asked once the requests are answered";
    std::istringstream replies(out.str());
    std::string line;
    std::vector<json> r;
    while (std::getline(replies, line)) r.push_back(json::parse(line));
    // Six requests, quit included; the refused ones sit at 3 and 4, in the order they were asked.
    ASSERT_EQ(r.size(), 6u);
    EXPECT_FALSE(r[3]["ok"].get<bool>()) << "0 s a frame is no step";
    EXPECT_FALSE(r[4]["ok"].get<bool>());
}

// In a window the frame held back is shown before a reply goes out: the hook runs once for every reply, before
// its line is written, answers after frames included.
TEST(DriverSession, BeforeReplyRunsBeforeEveryReply) {
    DemoEngine demo;
    ASSERT_TRUE(demo.loaded);
    Engine& engine = demo.engine;
    std::istringstream in(R"({"do":"time"}
{"do":"frames","n":3}
not json
{"do":"seconds","t":0.05}
{"do":"quit"}
)");
    std::ostringstream out;
    Driver driver(engine, in, out, 1.0 / 60.0);
    std::vector<long> linesBefore;
    std::vector<long> framesBefore;
    // The newlines in out count the replies already written, so each call records how many lines
    // stood there before its own. Both values are taken inside the hook, because after the loop
    // only the final totals would be left.
    driver.setBeforeReply([&] {
        const std::string s = out.str();
        linesBefore.push_back(static_cast<long>(std::count(s.begin(), s.end(), '\n')));
        framesBefore.push_back(static_cast<long>(engine.time().frameCount));
    });
    while (driver.beforeFrame()) engine.runFrame(1.0 / 60.0);
    // Five replies: the first sees an empty stream, the last sees four lines. A hook called after
    // the write would give 1 to 5, and one skipped for the bad line would leave four entries.
    EXPECT_EQ(linesBefore, (std::vector<long>{0, 1, 2, 3, 4}));
    // time is answered at frame 0, and the three frames bring the count to 3. The bad line is
    // refused at once, still at 3. 0.05 s at 1/60 s is three more frames, so 6, and quit runs
    // none.
    EXPECT_EQ(framesBefore, (std::vector<long>{0, 3, 3, 6, 6})) << "an answer after frames waits for its last frame";
}

// One continuous drive, so the order matters: the pedal is tried in touch mode before K is tapped,
// and the later speed and yaw checks depend on the throttle, steering and braking before them.
TEST(DriverSession, DrivingInTheProvingGround) {
    // These are pieces of a JSON object without braces, spliced into the requests below.
    const std::string ctl = R"("object":"@Controller","component":"Controller")";
    const std::string im = R"("object":"@InputManager","component":"InputManager")";
    // A frame runs between each pointer event and the read of Accel, so the input manager has had
    // a step in which to take the pedal up.
    auto r = run({
        // Touch mode at set-up: the on-screen pedal drives the input manager through the real hit test.
        R"({"do":"frames","n":2})",                                                     // 0
        R"({"do":"pointer","object":"VehicleCanvas/Accelerate","action":"down"})",      // 1
        R"({"do":"frames","n":1})",                                                     // 2
        "{\"do\":\"get\"," + im + ",\"field\":\"Accel\"}",                            // 3
        R"({"do":"pointer","object":"VehicleCanvas/Accelerate","action":"up"})",        // 4
        R"({"do":"frames","n":1})",                                                     // 5
        "{\"do\":\"get\"," + im + ",\"field\":\"Accel\"}",                            // 6
        // The keyboard: K, then full throttle for five seconds.
        R"({"do":"key","key":"K","action":"tap"})",                                     // 7
        R"({"do":"axis","name":"Vertical","value":1})",                                 // 8
        R"({"do":"seconds","t":5})",                                                    // 9
        "{\"do\":\"get\"," + ctl + ",\"field\":\"CurrentSpeed\"}",                    // 10
        "{\"do\":\"get\"," + ctl + ",\"field\":\"m_GearNum\"}",                       // 11
        R"({"do":"state","object":"@Controller"})",                                     // 12
        R"({"do":"axis","name":"Horizontal","value":1})",                               // 13
        R"({"do":"seconds","t":1})",                                                    // 14
        R"({"do":"state","object":"@Controller"})",                                     // 15
        R"({"do":"axis","name":"Horizontal","value":null})",                            // 16
        R"({"do":"axis","name":"Vertical","value":-1})",                                // 17
        R"({"do":"seconds","t":1.5})",                                                  // 18
        "{\"do\":\"get\"," + ctl + ",\"field\":\"CurrentSpeed\"}",                    // 19
        R"({"do":"state","object":"Car/Gauges/Speed"})",                                // 20
    },
                     "Proving Ground");
    ASSERT_EQ(r.size(), 21u);
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_TRUE(r[i]["ok"].get<bool>()) << i << r[i];
    EXPECT_EQ(r[3]["value"], 1.0) << "pressing the pedal";
    EXPECT_EQ(r[6]["value"], 0.0) << "letting go";
    // Read before the second of steering, so the braking check further down compares across that
    // second as well as the 1.5 s of braking.
    float fast = r[10]["value"].get<float>();
    EXPECT_GT(fast, 20.0f) << "mph after five seconds of throttle";
    EXPECT_GE(r[11]["value"].get<int>(), 1);
    // Steering right turns the nose toward +X: the yaw grows.
    float yaw0 = r[12]["euler"][1].get<float>(), yaw1 = r[15]["euler"][1].get<float>();
    // Takes the difference the short way round, so crossing 0 does not spoil it. From 350 to 20:
    // -330 + 540 = 210, fmod leaves 210, minus 180 gives +30. Adding 540 keeps the argument of
    // fmod positive for yaws from 0 to 360, and the result lies from -180 up to, but not
    // including, 180.
    float turned = std::fmod(yaw1 - yaw0 + 540.0f, 360.0f) - 180.0f;
    EXPECT_GT(turned, 10.0f) << yaw0 << " -> " << yaw1;
    EXPECT_LT(r[19]["value"].get<float>(), fast - 5.0f) << "the throttle axis at -1 brakes";
    // Checks the width of the text, not the digits, which depend on how the drive went.
    EXPECT_EQ(r[20]["text"].get<std::string>().size(), 3u) << "the speed label";
}

// Runs the binary with input as its standard input and returns its exit code and standard output.
// The input goes through a file because popen in "r" mode connects the output side alone. args
// reaches the shell unquoted, so a path in it must hold no spaces.
std::pair<int, std::string> runBinary(const std::string& args, const std::string& input) {
    auto dir = std::filesystem::temp_directory_path();
    // The process id keeps test processes running side by side apart. Calls within one process
    // reuse the name, one after the other.
    auto in = dir / ("skidline-driver-in-" + std::to_string(::getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it.
    std::ofstream(in) << input;
    std::string cmd = std::string(SKIDLINE_BINARY) + " " + args + " < " + in.string() + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    // pclose waits for the process to end and returns its wait status, so it must come before the
    // input file is removed.
    int status = p ? pclose(p) : -1;
    std::filesystem::remove(in);
    // -1 stands for a failed popen or a shell that did not exit normally, so it cannot be taken
    // for a real exit code.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(DriverProgram, RunsAScriptFromStandardInputAndKeepsPrefsAcrossRuns) {
    auto prefs = std::filesystem::temp_directory_path() / ("skidline-driver-prefs-" + std::to_string(::getpid()) + ".db");
    // Process ids are reused, so a file left by an earlier broken-off run could otherwise supply a
    // stored value.
    std::filesystem::remove(prefs);
    std::string common = "--headless --script - --prefs " + prefs.string();
    // There is no quit here: the end of the input ends the run, with exit code 0.
    auto [code, out] = runBinary(common, "{\"do\":\"setprefs\",\"key\":\"Level\",\"value\":3}\n{\"do\":\"frames\",\"n\":5}\n");
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("\"frame\":5"), std::string::npos) << out;
    auto [code2, out2] = runBinary(common, "{\"do\":\"prefs\",\"key\":\"Level\"}\n");
    EXPECT_EQ(code2, 0);
    // Comparing the whole output also shows that nothing but replies goes to standard output.
    EXPECT_EQ(out2, "{\"ok\":true,\"value\":3}\n");
    std::filesystem::remove(prefs);
    // SQLite may leave these two side files next to the database. Removing one that is not there
    // is no error.
    std::filesystem::remove(prefs.string() + "-wal");
    std::filesystem::remove(prefs.string() + "-shm");
}

TEST(DriverProgram, BadOptionsGiveUsageAndExitCodeTwo) {
    EXPECT_EQ(runBinary("--no-such-option", "").first, 2);
    EXPECT_EQ(runBinary("--frames -3", "").first, 2);
    // The control for the next line: the same options without the unknown scene succeed, so the 1
    // there comes from the scene. A scene that cannot be loaded is thus told apart from bad
    // options, which give 2.
    EXPECT_EQ(runBinary("--headless --frames 2 --prefs :memory:", "").first, 0);
    EXPECT_EQ(runBinary("--headless --frames 2 --prefs :memory: --scene Nowhere", "").first, 1);
}

// --quality is stored like the settings panel's choice; a later run without it keeps what is stored.
TEST(DriverProgram, QualityOptionIsStored) {
    // The five runs share this file and build on each other, so their order matters.
    auto prefs = std::filesystem::temp_directory_path() / ("skidline-driver-quality-" + std::to_string(::getpid()) + ".db");
    std::filesystem::remove(prefs);
    std::string common = "--headless --script - --prefs " + prefs.string();
    const std::string ask = "{\"do\":\"prefs\",\"key\":\"Quality\"}\n";
    EXPECT_EQ(runBinary(common, ask).second, "{\"ok\":true,\"value\":null}\n") << "nothing stored: the game's default";
    // The option is stored before the script's first request is answered, so the run that sets it
    // already reads 2.
    EXPECT_EQ(runBinary(common + " --quality High", ask).second, "{\"ok\":true,\"value\":2}\n");
    EXPECT_EQ(runBinary(common, ask).second, "{\"ok\":true,\"value\":2}\n");
    // Low is stored as 0, which differs from the null of a key that was never stored.
    EXPECT_EQ(runBinary(common + " --quality Low", ask).second, "{\"ok\":true,\"value\":0}\n");
    EXPECT_EQ(runBinary(common + " --quality Ultra", ask).first, 2);
    std::filesystem::remove(prefs);
    std::filesystem::remove(prefs.string() + "-wal");
    std::filesystem::remove(prefs.string() + "-shm");
}

}  // namespace
}  // namespace sk::test
