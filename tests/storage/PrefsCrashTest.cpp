/*
 * Forks a writer process that reports its preference writes as lines on a pipe, kills it with
 * SIGKILL while it is still writing, then opens the same store in the parent. ChildOutput stamps
 * each line on arrival, and the test compares those times with the moment of the kill to decide
 * which writes must have survived. The store is opened only after waitpid has reaped the writer,
 * so the two processes never use it at once.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/Prefs.h"
#include "tests/storage/TempDir.h"

namespace sk {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Lines from the writer child, each stamped with when it arrived (which is after the write it reports).
struct ChildOutput {
    // Borrowed: the test closes it, not this struct.
    int fd = -1;
    std::string partial;
    bool burstDone = false;
    // Set on end of file or a read error; later calls to readUntil then return at once.
    bool ended = false;
    std::vector<std::pair<Clock::time_point, int>> counters;

    // Reads until `until`, or until stop() holds or the child's output ends.
    template <class Stop>
    void readUntil(Clock::time_point until, Stop stop) {
        while (!ended && !stop()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return;
            pollfd p{fd, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, where the time left is worked out
            // afresh and ends the loop.
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char buf[4096];
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) {
                ended = true;
                return;
            }
            const auto now = Clock::now();
            partial.append(buf, static_cast<std::size_t>(n));
            // A read can cut a line in two, so the tail waits for the next one: "12\n13" yields 12
            // and keeps "13".
            for (std::size_t eol; (eol = partial.find('\n')) != std::string::npos; partial.erase(0, eol + 1)) {
                std::string line = partial.substr(0, eol);
                if (line == "burst") burstDone = true;
                else counters.emplace_back(now, std::stoi(line));
            }
        }
    }
};

TEST(PrefsCrash, KillLosesOnlyTheLastFractionOfASecond) {
    test::TempDir dir;
    const std::string path = dir.file("prefs.db");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(PREFS_CRASH_WRITER, PREFS_CRASH_WRITER, path.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails; _exit keeps the forked copy from running the test program's
        // exit handlers.
        _exit(127);
    }
    // With the parent's write end open, read would never report end of file after the child dies.
    close(fds[1]);
    ChildOutput out;
    out.fd = fds[0];

    out.readUntil(Clock::now() + 30s, [&] { return out.burstDone; });
    const bool started = out.burstDone;
    if (started) out.readUntil(Clock::now() + 600ms, [] { return false; });  // the child keeps writing
    kill(pid, SIGKILL);
    const auto killedAt = Clock::now();
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(started) << "the writer never finished its burst";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer stopped before it was killed";

    // Every write reported at least 300 ms before the kill must have reached the file.
    int mustHave = 0;
    for (const auto& [at, value] : out.counters)
        if (at <= killedAt - 300ms) mustHave = std::max(mustHave, value);
    ASSERT_GT(mustHave, 0) << "no write was reported early enough to check";
    // back() is valid here, as mustHave above 0 means at least one counter arrived.
    const int lastReported = out.counters.back().second;

    auto prefs = Prefs::open(path);
    int missing = 0;
    // The default -1 matches no i, so an absent key counts as missing just like a wrong value.
    for (int i = 0; i < 1000; ++i) missing += prefs->getInt("burst" + std::to_string(i), -1) != i;
    EXPECT_EQ(missing, 0) << "keys of the burst were lost";
    const int counter = prefs->getInt("counter");
    EXPECT_GE(counter, mustHave);
    // A write comes before its report, so the store may be one ahead: after 41 is read, 42 passes
    // and 43 fails.
    EXPECT_LE(counter, lastReported + 1);
    for (const auto& e : std::filesystem::directory_iterator(dir.path))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << "a kill is not damage";

    // Prints nothing when the stored counter was never reported.
    for (const auto& [at, value] : out.counters)
        if (value == counter) {
            auto lost = std::chrono::duration_cast<std::chrono::milliseconds>(killedAt - at).count();
            std::printf("kill lost the writes of the last %lld ms (%d of %d counter writes kept)\n",
                        static_cast<long long>(lost), counter, lastReported);
        }
}

}  // namespace
}  // namespace sk
