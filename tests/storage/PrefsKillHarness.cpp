// Kills the game with SIGKILL at random moments of a drift that is paying currency, over and over on the same
// store, and counts what each kill cost: stores found damaged afterwards and the currency lost (the balance the
// game last reported before the kill, less the balance the store holds after it).
//
//   prefs_kill_harness GAME_BINARY KILLS [SEED [MAX_LOSS_MS]]
//
// The drift runs at the real frame rate, as a player's would. Exits 1 when a store was damaged, when a kill lost
// more than the last MAX_LOSS_MS (500) of earnings, or when the drift never paid.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Holds one run of the game as a child process, driven by JSON lines over two pipes. The
// constructor starts it; the destructor kills and reaps it if killNow has not already done so, so
// leaving a loop turn early with continue leaves no game running on the store.
struct Game {
    pid_t pid = -1;
    int in = -1, out = -1;
    // Bytes read after the last newline. A reply can arrive split over two reads, so its first
    // half waits here for the next call of replies.
    std::string partial;

    Game(const std::string& binary, const std::string& store) {
        int toGame[2], fromGame[2];
        if (pipe(toGame) != 0 || pipe(fromGame) != 0) std::abort();
        pid = fork();
        if (pid == 0) {
            dup2(toGame[0], STDIN_FILENO);
            dup2(fromGame[1], STDOUT_FILENO);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            // The child keeps the pipes only as its standard input and output. If it also kept
            // toGame[1], it would hold a writer to its own input and never see end of file there.
            for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1], devnull}) close(fd);
            execl(binary.c_str(), binary.c_str(), "--headless", "--scene", "Drift", "--car", "8", "--prefs", store.c_str(),
                  "--script", "-", static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent by fork.
            _exit(127);
        }
        // With the parent's copy of the read end closed, a write to a game that has gone fails
        // with EPIPE, which is how send notices it.
        close(toGame[0]);
        close(fromGame[1]);
        in = toGame[1];
        out = fromGame[0];
        // Reading must not block: replies drains the pipe until read reports that nothing is left,
        // and a blocking read would hang there instead.
        fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    }
    ~Game() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        close(in);
        close(out);
    }
    // Set only by send, so a game that exits is noticed at the next request and not while waiting
    // for replies.
    bool ended = false;  // the game went away before it was killed

    void send(const nlohmann::json& request) {
        std::string line = request.dump() + "\n";
        if (!ended && write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ended = true;
    }
    // Replies that have arrived, waiting up to `wait` for the first.
    std::vector<nlohmann::json> replies(std::chrono::milliseconds wait) {
        std::vector<nlohmann::json> got;
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(wait.count())) <= 0) return got;
        char buf[8192];
        for (ssize_t n; (n = read(out, buf, sizeof buf)) > 0;) partial.append(buf, static_cast<std::size_t>(n));
        // Cuts off each complete line and leaves the unfinished tail. Parsing does not throw: a
        // line that is not JSON becomes a discarded value, which the is_object checks of the
        // callers reject.
        for (std::size_t eol; (eol = partial.find('\n')) != std::string::npos; partial.erase(0, eol + 1))
            got.push_back(nlohmann::json::parse(partial.substr(0, eol), nullptr, false));
        return got;
    }
    // Sends a request and waits for its reply.
    nlohmann::json ask(const nlohmann::json& request) {
        send(request);
        const auto deadline = Clock::now() + 30s;
        // Gives up when the game is gone or after 30 seconds. The null value returned then is not
        // an object, so the setup check counts the run as a failed start.
        while (!ended && Clock::now() < deadline) {
            auto r = replies(100ms);
            if (!r.empty()) return r.back();
        }
        return nullptr;
    }
    // Waiting for the process after the signal matters: once waitpid returns, the game no longer
    // holds the store's files or locks. Clearing pid keeps the destructor from signalling a number
    // the system may have given to another process.
    void killNow() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// Counts files bearing either marker in their names. The number means little by itself; main
// compares it before and after opening the store.
int keptAside(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        n += name.find(".damaged-") != std::string::npos || name.find(".foreign-log-") != std::string::npos;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: prefs_kill_harness GAME_BINARY KILLS [SEED [MAX_LOSS_MS]]\n");
        return 2;
    }
    const std::string binary = argv[1];
    const int kills = std::max(1, std::atoi(argv[2]));
    // One generator supplies both the steering key and the kill delay, so a seed repeats the same
    // sequence of draws.
    std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 5u);
    const std::chrono::milliseconds maxLoss(argc > 4 ? std::max(1, std::atoi(argv[4])) : 500);
    std::uniform_int_distribution<int> killAfterMs(200, 4000);
    sk::Log::setEcho(false);
    std::signal(SIGPIPE, SIG_IGN);  // a game that went away is counted, not fatal

    std::string tmpl = (fs::temp_directory_path() / "skidline-kills-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    const fs::path dir = tmpl;
    const std::string store = (dir / "prefs.db").string();
    {
        auto prefs = sk::Prefs::open(store);
        prefs->setInt("Currency", 1000);
        // Cars 0, 3, 6 and so on hold 1 and the others hold 0. The game is not expected to change
        // them, so any difference after a kill counts as damage.
        for (int i = 0; i < 30; ++i) prefs->setInt("Car" + std::to_string(i), i % 3 == 0);
    }

    int damaged = 0, tooMuchLost = 0, noPay = 0, failedStarts = 0;
    long long mostLost = 0, totalLost = 0, totalEarned = 0, mostMsLost = 0;
    std::vector<long long> losses;
    for (int k = 0; k < kills; ++k) {
        Game game(binary, store);
        // The requests go one at a time, each waiting for its reply. The balance query must stay
        // last, because only the final reply is kept and it supplies atStart.
        const std::vector<nlohmann::json> setup = {
            {{"do", "seconds"}, {"t", 1.25}},
            {{"do", "key"}, {"key", "K"}, {"action", "tap"}},
            {{"do", "key"}, {"key", "W"}, {"action", "down"}},
            {{"do", "seconds"}, {"t", 3.2}},
            {{"do", "key"}, {"key", rng() % 2 ? "D" : "A"}, {"action", "down"}},
            {{"do", "key"}, {"key", "Space"}, {"action", "down"}},
            {{"do", "frames"}, {"n", 12}},
            {{"do", "key"}, {"key", "Space"}, {"action", "up"}},
            {{"do", "pointer"}, {"object", "HUD/HUD Canvas/Buttons/Drift Button"}, {"action", "down"}},
            {{"do", "pointer"}, {"object", "HUD/HUD Canvas/Buttons/Drift Button"}, {"action", "up"}},
            {{"do", "prefs"}, {"key", "Currency"}},
        };
        nlohmann::json last;
        for (const auto& r : setup) last = game.ask(r);
        if (!last.is_object() || !last.value("ok", false)) {
            ++failedStarts;
            continue;
        }
        const long long atStart = last["value"].is_number() ? last["value"].get<long long>() : 0;

        // The drift, one frame every sixtieth of a second, the balance asked for every sixth frame.
        std::vector<std::pair<Clock::time_point, long long>> reported;
        const auto start = Clock::now();
        const auto killAt = start + std::chrono::milliseconds(killAfterMs(rng));
        // Frame times are added to a fixed schedule and not to the current time, so a late frame
        // does not push back the ones after it.
        auto nextFrame = start;
        for (int frame = 0; Clock::now() < killAt; ++frame) {
            game.send({{"do", "frames"}, {"n", 1}});
            // Every sixth frame is about every 100 ms, which is also how finely the time lost can
            // be measured.
            if (frame % 6 == 0) game.send({{"do", "prefs"}, {"key", "Currency"}});
            nextFrame += std::chrono::microseconds(16667);
            // The wait is cut at killAt so that the kill does not slip to the end of a frame. A
            // late frame makes it negative, and it is raised to zero below because poll takes a
            // negative timeout as waiting forever.
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(nextFrame, killAt) - Clock::now());
            do {
                for (const auto& r : game.replies(std::max(wait, 0ms)))
                    if (r.is_object() && r.contains("value") && r["value"].is_number())
                        reported.emplace_back(Clock::now(), r["value"].get<long long>());
                wait = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(nextFrame, killAt) - Clock::now());
            } while (wait.count() > 0);
        }
        if (game.ended) {
            ++failedStarts;
            std::fprintf(stderr, "kill %d: the game stopped before it was killed\n", k);
            continue;
        }
        game.killNow();
        const auto killedAt = Clock::now();

        // Log messages and files set aside are compared with their state just before this open, so
        // traces of earlier kills are not counted again.
        const std::size_t mark = sk::Log::count();
        const int asideBefore = keptAside(dir);
        long long now = 0;
        try {
            auto prefs = sk::Prefs::open(store);
            now = prefs->getInt("Currency");
            // The default of -1 matches neither 0 nor 1, so a missing key counts as damage even
            // for a car whose value was 0.
            for (int i = 0; i < 30; ++i)
                if (prefs->getInt("Car" + std::to_string(i), -1) != (i % 3 == 0)) {
                    ++damaged;
                    break;
                }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kill %d: the store does not open: %s\n", k, e.what());
            ++damaged;
            continue;
        }
        if (keptAside(dir) != asideBefore || sk::Log::contains("preferences store", mark, sk::LogLevel::Warning)) ++damaged;

        const long long lastReported = reported.empty() ? atStart : reported.back().second;
        long long mustHave = atStart;  // the balance as it was maxLoss before the kill is saved
        // Reports are in time order, so the last one old enough wins. With maxLoss at 500 and the
        // kill at 3000 ms, reports of 1100 at 2400, 1150 at 2480 and 1200 at 2600 give 1150; a
        // stored 1150 passes and 1149 does not.
        for (const auto& [at, value] : reported)
            if (at <= killedAt - maxLoss) mustHave = value;
        // The store may hold more than the last report, when earnings made after it were saved,
        // and that is no loss.
        const long long lost = std::max(0LL, lastReported - now);
        // How long before the kill the first balance the store did not keep was reported.
        for (const auto& [at, value] : reported)
            if (value > now) {
                // The oldest report above the stored balance gives this kill's longest time lost,
                // so the search stops there.
                mostMsLost = std::max(mostMsLost, static_cast<long long>(
                                                      std::chrono::duration_cast<std::chrono::milliseconds>(killedAt - at).count()));
                break;
            }
        if (std::getenv("SKIDLINE_KILL_DETAIL"))
            std::fprintf(stderr, "kill %d: start %lld, last reported %lld, stored %lld, %lld ms before %lld, %zu reports\n",
                         k, atStart, lastReported, now, static_cast<long long>(maxLoss.count()), mustHave, reported.size());
        losses.push_back(lost);
        mostLost = std::max(mostLost, lost);
        totalLost += lost;
        totalEarned += std::max(0LL, lastReported - atStart);
        if (now < mustHave) ++tooMuchLost;
        // A short drift may not have paid yet. A 31st report is asked for at frame 180, about 3
        // seconds in, so only longer drifts are judged.
        if (lastReported <= atStart && reported.size() > 30) ++noPay;
    }

    std::sort(losses.begin(), losses.end());
    // For an even number of losses this takes the upper of the middle two: with four, the one at
    // index 2.
    const long long median = losses.empty() ? 0 : losses[losses.size() / 2];
    std::printf("| kills | damaged stores | most currency lost | median lost | longest time lost | currency earned | "
                "kills losing more than %lld ms |\n", static_cast<long long>(maxLoss.count()));
    std::printf("|---|---|---|---|---|---|---|\n");
    std::printf("| %d | %d | %lld | %lld | %lld ms | %lld | %d |\n", kills - failedStarts, damaged, mostLost, median,
                mostMsLost, totalEarned, tooMuchLost);
    if (failedStarts) std::printf("%d runs did not reach the drift or stopped before the kill\n", failedStarts);
    if (noPay) std::printf("%d drifts paid nothing\n", noPay);
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Runs that never reached a measured kill also fail the harness, since they prove nothing
    // about the store.
    return damaged || tooMuchLost || failedStarts || totalEarned == 0 ? 1 : 0;
}
