// The tuning report: every car of the garage on a long flat strip, headless, driven by small bots as a player would,
// one row per car. Run it after changing a car's template:
//
//   build/bench/tuning/tuning_report            all ten cars
//   build/bench/tuning/tuning_report 3 8        only cars 3 and 8
//
// Columns: 0-60 mph (s); the top speed reached in 60 s (mph); the stop from 60 mph on the foot brake and then the
// handbrake (m); the turning circle, kerb to kerb of the body's path, at 20 mph on full lock (m); the largest body
// slip angle of a handbrake turn at full lock from 40 mph (degrees); and the longest earning slide in drift mode
// (s, out of 25) for a keyboard bot (keys on or off, seeing the car 0.15 s late) and for a steady bot (smooth
// inputs, no delay). A slide earns while the sampled rear wheel's sideways slip is at or above the skid threshold
// above 20 mph, as in the arena.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/tuning/TuningDrive.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
    using namespace sk;
    using namespace sk::tuning;
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    std::vector<int> cars;
    // --trace CAR keys|steady: the drift-mode slides of one bot, a line every 0.1 s, as CSV.
    if (argc == 4 && std::string(argv[1]) == "--trace") {
        Row row;
        if (std::string(argv[3]) == "keys") longestSlide<KeyboardBot>(std::atoi(argv[2]), row, true);
        else longestSlide<SteadyBot>(std::atoi(argv[2]), row, true);
        return 0;
    }
    for (int i = 1; i < argc; ++i) cars.push_back(std::atoi(argv[i]));
    if (cars.empty())
        for (int i = 0; i < 10; ++i) cars.push_back(i);
    std::printf("car  drive  kg    0-60 s  top mph  60-0 m  circle m  hb slip deg  keys slide s  steady slide s\n");
    for (int index : cars) {
        const Row r = measure(index);
        Strip probe(index);
        if (!probe.car) {
            std::printf("%3d  no such car\n", index);
            continue;
        }
        const char* drive[] = {"FWD", "RWD", "4WD"};
        std::printf("%3d  %5s  %4.0f  %6.1f  %7.1f  %6.1f  %8.1f  %11.0f  %12.1f  %14.1f%s\n", index,
                    drive[static_cast<int>(probe.ctl->m_CarDriveType)], probe.body->mass, r.zeroTo60, r.topSpeed,
                    r.stop60, r.circle, r.handbrakeSlip, r.keyboardSlide, r.steadySlide, r.rolled ? "  ROLLED" : "");
        std::fflush(stdout);
    }
    return 0;
}
