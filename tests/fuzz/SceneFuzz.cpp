// Scene-file mutation run: takes the game's own scene files, damages them at random (flipped, cut, repeated and
// inserted bytes, numbers swapped for extreme ones, deep nesting, keys and values from elsewhere) and loads each
// result into a running engine, then runs a few frames of it. A bad file must end in one load error; anything else
// (a crash, a sanitizer report, an escape of another exception, a load or frame that takes too long) is a finding.
//
//   scene_fuzz [--seconds S] [--iterations N] [--seed N] [--frames N] [--out DIR]
//
// The input being tried is kept in DIR/current.json while it runs, so a crash leaves it behind; hangs are written to
// DIR/hang-<n>.json. Prints one summary line of figures at the end.
#include <atomic>
#include <chrono>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/Modules.h"
#include "engine/core/Asset.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/io/FileSceneSource.h"
#include "engine/io/JsonFile.h"
#include "engine/io/SceneBuilder.h"
#include "engine/storage/Prefs.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace sk {
namespace {

// One scene, "Fuzz", whose text is whatever the run puts in; every other asset is the game's own.
class MutatedSource : public SceneSource {
public:
    std::string text;
    std::vector<std::string> sceneList() const override { return {"Fuzz"}; }
    std::shared_ptr<const void> parse(const std::string&) const override {
        try {
            return std::make_shared<const json>(parseJsonText(text, kMaxJsonDepth, true));
        } catch (const JsonTextError& e) {
            throw DataError("fuzz.json", "", "invalid JSON at line " + std::to_string(e.line) + ": " + e.what());
        }
    }
    std::unique_ptr<Scene> build(const std::string& name, int index, std::shared_ptr<const void> parsed) const override {
        return buildScene(*std::static_pointer_cast<const json>(parsed), "fuzz.json", name, index);
    }
};

const char* kNumbers[] = {"1e39", "-1e39", "1e400", "-1e400", "1e-45", "0", "-0", "-1", "2147483647", "2147483648", "-2147483649",
                          "4294967296", "18446744073709551615", "18446744073709551616", "1e300", "NaN", "0.5", "1e9", "3"};
const char* kTokens[] = {"null", "true", "false", "[]", "{}", "\"\"", "\"/\"", "\"..\"", "\"@Controller\"", "[1,2]", "[1,2,3,4,5]",
                         "{\"template\":\"car0\"}", "{\"template\":\"sparks\"}", "\"car8\"", "\"Start Points/Start A\"",
                         "{\"type\":\"ParticleSystem\",\"maxParticles\":2147483647,\"emissionRate\":1e9}"};

struct Mutator {
    std::mt19937_64 rng;
    explicit Mutator(std::uint64_t seed) : rng(seed) {}
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng() % n); }

    // Offsets of the numbers in a text.
    static std::vector<std::pair<std::size_t, std::size_t>> numbers(const std::string& t) {
        std::vector<std::pair<std::size_t, std::size_t>> out;
        for (std::size_t i = 0; i < t.size();) {
            if ((t[i] == '-' || std::isdigit(static_cast<unsigned char>(t[i]))) && (i == 0 || std::strchr(":[, \n", t[i - 1]))) {
                std::size_t j = i + 1;
                while (j < t.size() && std::strchr("0123456789.eE+-", t[j])) ++j;
                out.emplace_back(i, j - i);
                i = j;
            } else {
                ++i;
            }
        }
        return out;
    }

    std::string mutate(std::string t, const std::vector<std::string>& corpus) {
        // Mostly one change, so that many inputs get past the parser and exercise the builder and the frames.
        int rounds = below(3) == 0 ? 2 + static_cast<int>(below(3)) : 1;
        for (int r = 0; r < rounds && !t.empty(); ++r) {
            std::size_t at = below(t.size());
            switch (below(13)) {
                case 0: t[at] = static_cast<char>(t[at] ^ (1 << below(8))); break;  // flip a bit
                case 1: t.resize(at); break;                                          // cut the end off
                case 2: t.erase(at, 1 + below(64)); break;                            // drop a run of bytes
                case 3: {                                                             // repeat a run
                    std::size_t len = 1 + below(std::min<std::size_t>(4096, t.size() - at));
                    t.insert(at, t.substr(at, len));
                    break;
                }
                case 4:
                case 5:
                case 10:
                case 11:
                case 12: {  // a number becomes an extreme one
                    auto nums = numbers(t);
                    if (nums.empty()) break;
                    auto [pos, len] = nums[below(nums.size())];
                    t.replace(pos, len, kNumbers[below(std::size(kNumbers))]);
                    break;
                }
                case 6: {  // a value becomes another kind of value
                    auto colon = t.find(':', at);
                    if (colon == std::string::npos) break;
                    auto end = t.find_first_of(",}\n", colon + 1);
                    if (end == std::string::npos) break;
                    t.replace(colon + 1, end - colon - 1, kTokens[below(std::size(kTokens))]);
                    break;
                }
                case 7: {  // deep nesting inside a list
                    auto open = t.find('[', at);
                    if (open == std::string::npos) break;
                    std::size_t depth = below(4) == 0 ? 20000 : 1 + below(600);
                    std::string wrap = below(2) ? "{\"children\":[" : "[";
                    std::string close = wrap.size() > 1 ? "]}" : "]";
                    std::string deep;
                    for (std::size_t i = 0; i < depth; ++i) deep += wrap;
                    deep += "{}";
                    for (std::size_t i = 0; i < depth; ++i) deep += close;
                    t.insert(open + 1, deep + ",");
                    break;
                }
                case 8: {  // a piece of another file
                    const std::string& other = corpus[below(corpus.size())];
                    std::size_t from = below(other.size()), len = 1 + below(std::min<std::size_t>(2048, other.size() - from));
                    t.insert(at, other.substr(from, len));
                    break;
                }
                default: t.insert(at, 1, "{}[]\",:/*\\0"[below(11)]); break;  // a stray structural character
            }
        }
        return t;
    }
};

std::atomic<long long> g_iteration{0};
std::atomic<bool> g_busy{false};
std::atomic<std::int64_t> g_startedMs{0};

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace
}  // namespace sk

int main(int argc, char** argv) {
    using namespace sk;
    double seconds = 0;
    long long iterations = 0;
    std::uint64_t seed = 1;
    int frames = 20;
    double hangSeconds = 20;
    fs::path out = fs::temp_directory_path() / "skidline-fuzz";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--seconds") seconds = std::stod(v);
        else if (a == "--iterations") iterations = std::stoll(v);
        else if (a == "--seed") seed = std::stoull(v);
        else if (a == "--frames") frames = std::stoi(v);
        else if (a == "--hang") hangSeconds = std::stod(v);
        else if (a == "--out") out = v;
        else {
            std::fprintf(stderr, "usage: scene_fuzz [--seconds S] [--iterations N] [--seed N] [--frames N] [--hang S] [--out DIR]\n");
            return 2;
        }
    }
    if (seconds <= 0 && iterations <= 0) iterations = 200;
    fs::create_directories(out);

    registerAllTypes();
    Log::setEcho(false);
    std::vector<std::string> corpus;
    for (const auto& entry : fs::directory_iterator(fs::path(Assets::root()) / "scenes")) {
        if (entry.path().extension() != ".json" || entry.path().filename() == "scenes.json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        corpus.push_back(ss.str());
    }
    if (corpus.empty()) {
        std::fprintf(stderr, "scene_fuzz: no scene files under %s\n", (fs::path(Assets::root()) / "scenes").c_str());
        return 1;
    }

    auto prefs = Prefs::open(":memory:");
    Prefs::setCurrent(prefs.get());
    long long loaded = 0, refused = 0, escaped = 0, hangs = 0, slowest = 0;
    // A load or a few frames that run past the limit count as a hang: the input is kept and the run stops there.
    std::thread watchdog([&] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (g_iteration.load() < 0) return;
            if (g_busy.load() && nowMs() - g_startedMs.load() > static_cast<std::int64_t>(hangSeconds * 1000)) {
                fs::copy_file(out / "current.json", out / ("hang-" + std::to_string(g_iteration.load()) + ".json"),
                              fs::copy_options::overwrite_existing);
                std::printf("scene_fuzz: HANG at iteration %lld (input kept in %s)\n", g_iteration.load(), out.c_str());
                std::fflush(stdout);
                std::_Exit(3);
            }
        }
    });

    Mutator m(seed);
    auto start = std::chrono::steady_clock::now();
    long long i = 0;
    for (;; ++i) {
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (iterations > 0 && i >= iterations) break;
        if (seconds > 0 && elapsed >= seconds) break;
        std::string text = m.mutate(corpus[m.below(corpus.size())], corpus);
        {
            std::ofstream(out / "current.json", std::ios::binary | std::ios::trunc) << text;
        }
        g_iteration = i;
        g_startedMs = nowMs();
        g_busy = true;
        try {
            Engine engine;
            engine.random().setSeed(seed + static_cast<std::uint64_t>(i));
            AppOptions o;
            o.headless = true;
            installSystems(engine, o);
            auto src = std::make_unique<MutatedSource>();
            src->text = text;
            engine.setSceneSource(std::move(src));
            if (engine.loadSceneNow("Fuzz")) {
                ++loaded;
                for (int f = 0; f < frames; ++f) engine.runFrame(1.0 / 60.0);
            } else {
                ++refused;
            }
        } catch (const std::exception& e) {
            // Nothing may escape a load or a frame: the engine turns bad data into a load error.
            ++escaped;
            std::printf("scene_fuzz: iteration %lld let an exception out: %s\n", i, e.what());
            fs::copy_file(out / "current.json", out / ("escape-" + std::to_string(i) + ".json"), fs::copy_options::overwrite_existing);
        }
        g_busy = false;
        slowest = std::max<long long>(slowest, nowMs() - g_startedMs.load());
        Log::clear();
        Assets::clear();
    }
    g_iteration = -1;
    watchdog.join();
    Prefs::setCurrent(nullptr);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("scene_fuzz: %lld mutated scene files in %.0f s: %lld loaded and ran %d frames, %lld refused with a load error, "
                "%lld escaped exceptions, %lld hangs, slowest %lld ms\n",
                i, elapsed, loaded, frames, refused, escaped, hangs, slowest);
    return escaped == 0 ? 0 : 1;
}
