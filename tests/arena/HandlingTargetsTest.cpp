// The garage against its handling targets, measured as the tuning report measures them
// (bench/tuning/TuningDrive.h): every rear-drive car swings its tail out at least 30 degrees in a handbrake turn from
// 40 mph; every car holds an earning drift-mode slide for 5 s under a keyboard bot and 15 s under a steady one; and
// the garage spreads at least 40 percent in its stops from 60 mph and its turning circles at 20 mph, so the cars
// differ in more than pace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/tuning/TuningDrive.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "tests/support/GameFlags.h"

namespace sk::test {
namespace {

TEST(HandlingTargets, TheGarageSwingsHoldsSlidesAndSpreadsItsBrakingAndTurning) {
    registerAllTypes();
    Assets::setRoot(SKIDLINE_SOURCE_DIR "/assets");
    Log::setEcho(false);
    std::vector<float> stops, circles;
    for (int car = 0; car < 10; ++car) {
        SCOPED_TRACE("car" + std::to_string(car));
        resetGameFlags();
        const tuning::Row r = tuning::measure(car);
        tuning::Strip probe(car);
        ASSERT_TRUE(probe.car);
        if (probe.ctl->m_CarDriveType == CarDriveType::RearWheelDrive) {
            EXPECT_GE(r.handbrakeSlip, 30.0f);
        }
        EXPECT_GE(r.keyboardSlide, 5.0f);
        EXPECT_GE(r.steadySlide, 15.0f);
        EXPECT_FALSE(r.rolled);
        stops.push_back(r.stop60);
        circles.push_back(r.circle);
    }
    resetGameFlags();
    Log::setEcho(true);
    auto spread = [](const std::vector<float>& v) {
        const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
        return *hi / *lo - 1.0f;
    };
    EXPECT_GE(spread(stops), 0.4f) << "stops from 60 mph";
    EXPECT_GE(spread(circles), 0.4f) << "turning circles at 20 mph";
}

}  // namespace
}  // namespace sk::test
