// The garage end to end through the scripted driver, from an empty store: the welcome gift, buying a car and
// paint, adverts paid and not paid, driving with the chosen car and coming back, a restart with the same store,
// the test drive of a car not owned, a refused link, and a hand-edited store.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sk::test {
namespace {

using json = nlohmann::json;

// Runs the real game binary as a child process, feeds it a list of JSON requests and checks the
// replies by position. The small helpers build the requests, play writes them to a file, runs the
// game on it and collects one JSON reply per line, and each test compares chosen replies with what
// the garage should show. The store is a file on disk, so a second play with the same path acts as
// a restart of the game. GarageDrive removes that file before and after each test.
struct Replies {
    // Stays at -1 unless the command ends with a normal exit, so it cannot be mistaken for
    // success.
    int code = -1;
    std::vector<json> replies;
    // Uses at, so a run that stopped early makes a missing index throw instead of reading past the
    // end.
    const json& operator[](std::size_t i) const { return replies.at(i); }
};

// Runs the game headless on a script; one reply per request, in order.
Replies play(const std::string& prefs, const std::vector<json>& script) {
    // The process id keeps test processes running at the same time from writing to one another's
    // script.
    auto in = std::filesystem::temp_directory_path() / ("skidline-garage-in-" + std::to_string(::getpid()));
    {
        // The stream lives in its own block so that it is flushed and closed before the game opens
        // the file. Each dump has no line breaks, which gives one request per line.
        std::ofstream f(in);
        for (const json& r : script) f << r.dump() << "\n";
    }
    // The script name - makes the game read requests from standard input, redirected here from the
    // file. Standard error is dropped; standard output must hold nothing but replies, since each
    // line of it is parsed as JSON.
    std::string cmd = std::string(SKIDLINE_BINARY) + " --headless --script - --prefs " + prefs + " < " + in.string() + " 2>/dev/null";
    Replies run;
    FILE* p = popen(cmd.c_str(), "r");
    // fgets returns at most 65535 characters, newline included, so a reply has to fit in that. A
    // longer one would arrive in pieces and fail to parse.
    char buf[1 << 16];
    while (p && fgets(buf, sizeof buf, p)) run.replies.push_back(json::parse(buf));
    // pclose waits for the command and returns a wait status, not an exit code. If popen failed,
    // the -1 used in its place does not count as a normal exit, so code becomes -1 too.
    int status = p ? pclose(p) : -1;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::filesystem::remove(in);
    return run;
}

// Taking a json parameter makes the braces at the call turn into one JSON object, because each
// inner pair begins with a string. Without it, nested braces inside a script's own list would be
// harder to read as separate requests.
json req(json j) { return j; }
json call(const std::string& object, const std::string& component, const std::string& method, json arg = nullptr) {
    json j = {{"do", "call"}, {"object", object}, {"component", component}, {"method", method}};
    // The arg key is left out when no argument is given, so a method without parameters gets a
    // request without one. An explicit null therefore cannot be sent this way.
    if (!arg.is_null()) j["arg"] = arg;
    return j;
}
json prefs(const std::string& key) { return {{"do", "prefs"}, {"key", key}}; }
json frames(int n) { return {{"do", "frames"}, {"n", n}}; }
json seconds(double t) { return {{"do", "seconds"}, {"t", t}}; }
json state(const std::string& object) { return {{"do", "state"}, {"object", object}}; }
json getStatic(const std::string& name) { return {{"do", "get"}, {"static", name}}; }
json field(const std::string& object, const std::string& component, const std::string& f) {
    return {{"do", "get"}, {"object", object}, {"component", component}, {"field", f}};
}
// Scripts the outcome of the next advert, so it has to come before the call that shows one.
json adverts(const std::string& next) { return {{"do", "ads"}, {"next", next}}; }
const std::string kUi = "UI/Safe Area";

struct GarageDrive : ::testing::Test {
    std::string store;
    void SetUp() override {
        // The process id gives each test process its own store, so parallel runs do not share a
        // balance.
        store = (std::filesystem::temp_directory_path() / ("skidline-garage-" + std::to_string(::getpid()) + ".db")).string();
        clean();
    }
    void TearDown() override { clean(); }
    void clean() {
        // SQLite may keep -wal and -shm files beside the database. A leftover one could carry old
        // data into the next test, so they go together with the main file. Removing a file that
        // does not exist is not an error.
        for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(store + s);
    }
};

TEST_F(GarageDrive, EarnBuyPaintDriveAndComeBack) {
    // The trailing numbers count requests from 0 and are the indexes used on r below. A request
    // added in the middle moves every later index, so the numbers and the checks must change with
    // it. The balance runs 0, 1000 after the welcome gift, 1500 and 2000 after two paid adverts, 0
    // after the car, 500 after another advert, then 250 and 50 after the two paints.
    std::vector<json> s = {
        req({{"do", "ads"}, {"consent", true}, {"loadSeconds", 0.1}}),   // 0
        req({{"do", "network"}, {"reachable", true}}),                     // 1
        req({{"do", "time"}}),                                             // 2
        getStatic("carSelection.carCurrentIndex"),                         // 3
        seconds(0.9),                                                      // 4
        state(kUi + "/Welcome Panel"),                                     // 5: not yet
        seconds(0.5),                                                      // 6
        state(kUi + "/Welcome Panel"),                                     // 7: open
        req({{"do", "key"}, {"key", "Escape"}, {"action", "tap"}}),       // 8
        frames(2),                                                         // 9
        field("Menu", "Manager", "QuitPanel"),                             // 10: the back key waited
        call("Rewards", "RewardPlayer", "WelcomeReward"),                  // 11
        call("Rewards", "RewardPlayer", "WelcomeReward"),                  // 12
        prefs("Currency"),                                                 // 13: 1000
        // Adverts: two paid, one closed early.
        adverts("reward"), call("Garage", "carSelection", "Reward500CoinAds"), seconds(0.3),  // 14-16
        adverts("closed"), call("Garage", "carSelection", "Reward500CoinAds"), seconds(0.3),  // 17-19
        prefs("Currency"),                                                 // 20: 1500
        adverts("reward"), call("Garage", "carSelection", "Reward500CoinAds"), seconds(0.3),  // 21-23
        // Car 1 costs 2000: the balance is exactly that.
        call("Garage", "carSelection", "NextCharacter"), frames(1),        // 24-25
        field(kUi + "/Main Panel/Buy", "Button", "interactable"),          // 26: true
        call("Garage", "carSelection", "UnlockCar"),                       // 27
        call("Garage", "carSelection", "UnlockCar"),                       // 28: owned now: nothing
        prefs("Currency"), prefs("car1Owned"), frames(1),                  // 29-31
        state(kUi + "/Main Panel/Buy"),                                    // 32: hidden
        field(kUi + "/Main Panel/Drive", "Button", "interactable"),        // 33: true
        // Paint: two more gifts pay for a body colour (250) and a rim colour (200).
        adverts("reward"), call("Garage", "carSelection", "Reward500CoinAds"), seconds(0.3),  // 34-36
        call("Garage Cars/Car 1", "CarCustomize", "setcolorCar", 2),       // 37
        call("Garage Cars/Car 1", "CarCustomize", "BuyColors"),            // 38
        call("Rim Shop", "RimColorChange", "SetColors", 1),                // 39
        call("Rim Shop", "RimColorChange", "BuyColors"),                   // 40
        prefs("Currency"),                                                 // 41: 50
        req({{"do", "material"}, {"name", "car1_body"}}),                  // 42
        req({{"do", "material"}, {"name", "rim"}}),                        // 43
        // A refused link.
        call("Menu", "Manager", "OpenLink", "file:///etc/passwd"),         // 44
        req({{"do", "links"}}),                                            // 45
        // Drive: the loading cover, then the arena with car 1.
        call("Garage", "carSelection", "StartGame", "Drift"),              // 46
        state("UI/Loading"),                                               // 47
        req({{"do", "until"}, {"scene", "Drift"}}),                       // 48: the load runs beside the frames
        frames(2),                                                         // 49
        req({{"do", "time"}}),                                             // 50
        getStatic("GameControl.selectedVehicle"),                          // 51
        call("@PauseMenu", "PauseMenu", "LoadMenu"),                       // 52
        req({{"do", "until"}, {"scene", "Main Menu"}}),                   // 53
        req({{"do", "time"}}),                                             // 54
        getStatic("carSelection.carCurrentIndex"),                         // 55
        req({{"do", "ads"}}),                                              // 56: initialised once
        req({{"do", "quit"}}),
    };
    Replies r = play(store, s);
    ASSERT_EQ(r.code, 0);
    // An assertion rather than an expectation, because the checks below index the replies and mean
    // nothing if one is missing.
    ASSERT_EQ(r.replies.size(), s.size()) << "one reply per request";
    // Here ok says that the request was carried out, not that it changed anything: the second
    // UnlockCar and the refused link must also answer ok. Their effects are checked separately
    // below.
    for (std::size_t i = 0; i < r.replies.size(); ++i) EXPECT_TRUE(r[i]["ok"].get<bool>()) << i << ": " << r[i].dump();
    EXPECT_EQ(r[2]["scene"], "Main Menu") << "the game starts in the garage";
    EXPECT_EQ(r[3]["value"], 0) << "on car 0";
    // The panel opens by its vertical scale: still 0 after 0.9 s and 1 after 1.4 s. Checking
    // activeSelf would not show this.
    EXPECT_EQ(r[5]["localScale"][1], 0.0);
    EXPECT_EQ(r[7]["localScale"][1], 1.0);
    EXPECT_EQ(r[10]["value"], false);
    EXPECT_EQ(r[13]["value"], 1000) << "paid once";
    EXPECT_EQ(r[20]["value"], 1500) << "the early close paid nothing";
    EXPECT_EQ(r[26]["value"], true);
    // Exactly 2000 was there to spend, so this also shows that a balance equal to the price is
    // enough.
    EXPECT_EQ(r[29]["value"], 0) << "the price taken once";
    EXPECT_EQ(r[30]["value"], 1);
    EXPECT_EQ(r[32]["activeSelf"], false);
    EXPECT_EQ(r[33]["value"], true);
    EXPECT_EQ(r[41]["value"], 50);
    EXPECT_NEAR(r[42]["color"][0].get<double>(), 0.92, 1e-6) << "white body";
    EXPECT_NEAR(r[43]["color"][0].get<double>(), 0.05, 1e-6) << "black rims";
    // The attempt is still recorded once, marked as neither allowed nor opened, so a refusal can
    // be told from a call that never arrived.
    ASSERT_EQ(r[45]["links"].size(), 1u);
    EXPECT_EQ(r[45]["links"][0]["allowed"], false);
    EXPECT_EQ(r[45]["links"][0]["opened"], false);
    // Read straight after StartGame with no frames requested in between, so the cover must go up
    // at once and not when the scene arrives.
    EXPECT_EQ(r[47]["activeSelf"], true);
    EXPECT_EQ(r[50]["scene"], "Drift");
    EXPECT_EQ(r[51]["value"], 1);
    EXPECT_EQ(r[54]["scene"], "Main Menu") << "the pause menu's garage button";
    EXPECT_EQ(r[55]["value"], 1) << "back on the car driven";
    // By now the run has been through the garage, the arena and the garage again, so a service set
    // up afresh by each scene would count higher.
    EXPECT_EQ(r[56]["initializeCount"], 1) << "one initialisation per run across scene loads";

    // A restart with the same store: the paint is back in the garage and on the car in the arena.
    std::vector<json> again = {
        req({{"do", "ads"}, {"consent", true}}),                  // 0
        frames(2),                                                // 1
        req({{"do", "material"}, {"name", "car1_body"}}),         // 2
        req({{"do", "material"}, {"name", "rim"}}),               // 3
        getStatic("carSelection.carCurrentIndex"),                // 4
        state(kUi + "/Welcome Panel"), seconds(1.5), state(kUi + "/Welcome Panel"),  // 5-7: never again
        call("Garage", "carSelection", "StartGame", "Drift"), req({{"do", "until"}, {"scene", "Drift"}}),  // 8-9
        req({{"do", "time"}}),                                    // 10
        req({{"do", "material"}, {"name", "car1_body"}}),         // 11
        prefs("Currency"),                                        // 12
        req({{"do", "quit"}}),
    };
    // A new process on the same file: statics and materials start afresh, so what matches the
    // first run must have been read from the store. TearDown has not run yet, so the file is still
    // there.
    Replies r2 = play(store, again);
    ASSERT_EQ(r2.replies.size(), again.size());
    EXPECT_NEAR(r2[2]["color"][0].get<double>(), 0.92, 1e-6);
    EXPECT_NEAR(r2[3]["color"][0].get<double>(), 0.05, 1e-6);
    EXPECT_EQ(r2[4]["value"], 1);
    // Reply 7 follows a 1.5 s wait, longer than the 1.4 s after which the first run found the
    // panel open, so a scale of 0 means that it did not open.
    EXPECT_EQ(r2[7]["localScale"][1], 0.0);
    EXPECT_EQ(r2[10]["scene"], "Drift");
    // Read after the change to Drift, so it shows the paint on the arena's car and not just in the
    // garage.
    EXPECT_NEAR(r2[11]["color"][0].get<double>(), 0.92, 1e-6);
    EXPECT_EQ(r2[12]["value"], 50) << "nothing wiped the balance";
}

TEST_F(GarageDrive, ATestDriveOfACarNotOwnedLeavesItNotOwned) {
    // The 0.3 s wait is longer than the 0.1 s load time, so an advert is ready when the test drive
    // asks for one. Stepping back from car 0 wraps round to the last car, 9.
    std::vector<json> s = {
        req({{"do", "ads"}, {"consent", true}, {"loadSeconds", 0.1}, {"next", "reward"}}),
        req({{"do", "network"}, {"reachable", true}}),
        seconds(0.3),
        call("Garage", "carSelection", "PreviousCharacter"),  // car 9, not owned
        call("Garage", "carSelection", "TestDriveAd"),
        req({{"do", "until"}, {"scene", "TestDrive"}}),
        seconds(0.1),
        prefs("SelectedVehicle"),                             // 7
        prefs("car9Owned"),                                   // 8
        req({{"do", "time"}}),                                // 9
        req({{"do", "get"}, {"static", "GameControl.selectedVehicle"}}),  // 10
        req({{"do", "quit"}}),
    };
    Replies r = play(store, s);
    ASSERT_EQ(r.replies.size(), s.size());
    // This reply covers the whole chain: the advert is shown, its reward arrives and the scene
    // loads. If it fails, the checks after it say little, so its text is printed.
    EXPECT_EQ(r[5]["ok"], true) << r[5].dump();
    EXPECT_EQ(r[7]["value"], 9);
    // Null means that the key was never written, a stricter check than finding a 0 there.
    EXPECT_TRUE(r[8]["value"].is_null()) << "a test drive grants nothing";
    EXPECT_EQ(r[9]["scene"], "TestDrive");
    EXPECT_EQ(r[10]["value"], 9) << "the test drive is of the car shown in the garage";
}

TEST_F(GarageDrive, TheWatchThreeOfferCoversCarTwosDriveUntilItIsComplete) {
    // Runs the game once with the given number of adverts left and car 2 selected. Drive is
    // clicked through the pointer and not called as a method, since only a click can be stopped by
    // something lying on top. The store edits come before the first frames, so the garage runs
    // with them. Replies 5 and 7 are the click and the panel it should open.
    auto tapDrive = [&](const std::string& adsLeft) {
        std::vector<json> s = {
            req({{"do", "ads"}, {"consent", true}}),
            req({{"do", "setprefs"}, {"key", "welcomePref"}, {"value", 1}}),
            req({{"do", "setprefs"}, {"key", "SelectedVehicle"}, {"value", 2}}),
            req({{"do", "setprefs"}, {"key", "watch3AdsLeft"}, {"value", std::stoi(adsLeft)}}),
            frames(3),
            req({{"do", "pointer"}, {"object", kUi + "/Main Panel/Drive"}, {"action", "click"}}),  // 5
            frames(2),
            state(kUi + "/Drive Panel"),  // 7
            req({{"do", "quit"}}),
        };
        return play(store, s);
    };
    Replies blocked = tapDrive("1");
    ASSERT_EQ(blocked.replies.size(), 9u);
    // The refusal has to name the offer as what covers the button, so a click that failed for some
    // other reason does not pass.
    EXPECT_NE(blocked[5].dump().find("covered by UI/Safe Area/Main Panel/Watch Three"), std::string::npos) << blocked[5].dump();
    EXPECT_EQ(blocked[7]["activeSelf"], false);
    // Uses the same store as the run before. Each key that matters is written again by the script,
    // so nothing depends on what the first run left.
    Replies open = tapDrive("0");
    ASSERT_EQ(open.replies.size(), 9u);
    EXPECT_EQ(open[5]["ok"], true) << open[5].dump();
    EXPECT_EQ(open[7]["activeSelf"], true) << "the offer is complete: car 2 drives";
}

TEST_F(GarageDrive, AHandEditedStoreNeverCrashesTheGarage) {
    // Each value lies outside what normal play would store: a negative balance, indexes far past
    // either end, and counts below zero. The frames request then makes the garage run on them
    // before anything is read.
    std::vector<json> s = {
        req({{"do", "setprefs"}, {"key", "Currency"}, {"value", -500}}),
        req({{"do", "setprefs"}, {"key", "SelectedVehicle"}, {"value", 2147483647}}),
        req({{"do", "setprefs"}, {"key", "car3Color"}, {"value", 99999}}),
        req({{"do", "setprefs"}, {"key", "SelectedRimColor"}, {"value", -7}}),
        req({{"do", "setprefs"}, {"key", "Quality"}, {"value", 1000}}),
        req({{"do", "setprefs"}, {"key", "Level"}, {"value", -3}}),
        req({{"do", "setprefs"}, {"key", "watch3AdsLeft"}, {"value", -2147483647}}),
        frames(5),                                                   // 7
        getStatic("carSelection.carCurrentIndex"),                   // 8
        field(kUi + "/Main Panel/Buy", "Button", "interactable"),    // 9
        call("Garage", "carSelection", "NextCharacter"),             // 10
        call("Garage", "carSelection", "UnlockCar"),                 // 11: cannot afford
        prefs("Currency"),                                           // 12
        req({{"do", "setprefs"}, {"key", "Currency"}, {"value", 2147483600}}),
        call("Menu", "Manager", "ThankUForInstalling"),  // 14: no wrap-round
        prefs("Currency"),                                           // 15
        req({{"do", "quit"}}),
    };
    Replies r = play(store, s);
    // A crash would show here as a code other than 0, or below as fewer replies than requests.
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(r.replies.size(), s.size());
    // The stored car index, the largest 32-bit int, is past the end of the list, so the garage
    // falls back to car 0.
    EXPECT_EQ(r[8]["value"], 0);
    // NextCharacter moved to car 1, which costs 2000. With -500 the purchase is refused and the
    // negative balance is left as it was, not reset to 0.
    EXPECT_EQ(r[12]["value"], -500);
    // The balance was set 47 below the largest 32-bit int, so a larger gift must stop at
    // 2147483647 instead of wrapping to a negative number.
    EXPECT_EQ(r[15]["value"], 2147483647);
}

}  // namespace
}  // namespace sk::test
