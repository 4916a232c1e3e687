// The game's --prefs option as a player types it: an empty path is a usage error, a store that cannot be used
// stops the start with a clear message, and a file that is not a store is kept aside.
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/storage/StoreFiles.h"
#include "tests/storage/TempDir.h"

namespace sk::test {
namespace {

struct GameRun {
    int code = -1;
    std::string err;
};

// Runs the game headless for one frame with args, its data folder inside dir; gives up (code -1) after a minute.
GameRun runGame(const TempDir& dir, std::vector<std::string> args) {
    const std::string errFile = dir.file("stderr.txt");
    args.insert(args.begin(), {SKIDLINE_BINARY, "--headless", "--frames", "1"});
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    GameRun r;
    int status = 0;
    for (int i = 0; i < 600 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return r;
    }
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = readBytes(errFile);
    return r;
}

TEST(PrefsCommandLine, AnEmptyPathIsAUsageError) {
    TempDir dir;
    GameRun r = runGame(dir, {"--prefs", ""});
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find("--prefs"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Usage"), std::string::npos) << "the usage follows the error";
    EXPECT_FALSE(fs::exists(dir.file("data"))) << "nothing was written at the default place";
}

TEST(PrefsCommandLine, AStoreThatCannotBeUsedStopsTheStartWithItsReason) {
    TempDir dir;
    const std::string readOnly = dir.file("read-only.db");
    makeStore(readOnly, {{"Currency", 238}});
    chmod(readOnly.c_str(), 0444);
    const std::string before = readBytes(readOnly);
    mkfifo(dir.file("pipe").c_str(), 0644);
    const std::pair<std::string, std::string> cases[] = {
        {readOnly, "the file is read-only"},
        {dir.file("pipe"), "not a regular file"},
        {dir.path.string(), "is a folder"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        GameRun r = runGame(dir, {"--prefs", path});
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    }
    EXPECT_TRUE(readBytes(readOnly) == before);
}

TEST(PrefsCommandLine, AOneByteFileIsKeptAsideAndTheGameStarts) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    writeBytes(path, "x");
    GameRun r = runGame(dir, {"--prefs", path});
    EXPECT_EQ(r.code, 0) << r.err;
    auto moved = filesStartingWith(dir.path, "prefs.db.damaged-");
    ASSERT_EQ(moved.size(), 1u) << r.err;
    EXPECT_EQ(readBytes(moved[0]), "x");
}

}  // namespace
}  // namespace sk::test
