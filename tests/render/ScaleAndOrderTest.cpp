// The order opaque meshes are drawn in, and the adaptive render scale.
#include <gtest/gtest.h>

#include "engine/render/FrameBuilder.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderScaler.h"

namespace sk::test {
namespace {

// Near things first, so what they hide is never shaded; one mesh with one material stays one run (one instanced
// draw), near to far inside it, and the runs go by their nearest member.
TEST(DrawOrder, OpaqueGoesNearToFarByRunsOfOneMeshAndMaterial) {
    Mesh box, sphere;
    Material grey, red;
    auto draw = [](const Mesh& m, const Material& mat, float d, bool shadows = true) {
        MeshDraw x;
        x.mesh = &m;
        x.material = &mat;
        x.distance = d;
        x.receiveShadows = shadows;
        return x;
    };
    std::vector<MeshDraw> draws{draw(box, grey, 40), draw(sphere, red, 10), draw(box, grey, 5), draw(box, red, 3),
                                draw(box, grey, 20), draw(sphere, red, 50), draw(box, grey, 8, false)};
    FrameBuilder::sortOpaque(draws);
    struct Want { const Mesh* mesh; const Material* material; float distance; } want[] = {
        {&box, &red, 3},                                          // the nearest of all, alone in its run
        {&box, &grey, 5}, {&box, &grey, 20}, {&box, &grey, 40},  // the grey boxes' run starts at 5
        {&box, &grey, 8},                                         // not shadowed: a run of its own
        {&sphere, &red, 10}, {&sphere, &red, 50},
    };
    ASSERT_EQ(draws.size(), std::size(want));
    for (std::size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].mesh, want[i].mesh) << i;
        EXPECT_EQ(draws[i].material, want[i].material) << i;
        EXPECT_FLOAT_EQ(draws[i].distance, want[i].distance) << i;
    }
}

TEST(RenderScale, DropsToTheFloorWhileLateAndComesBackWithHeadroom) {
    RenderScaler s;
    const float ceiling = 1.0f, floor = 0.6f;
    auto run = [&](int frames, double busy) {
        for (int i = 0; i < frames; ++i) s.addFrame(busy, ceiling, floor);
        return s.scaleFor(ceiling, floor);
    };
    EXPECT_FLOAT_EQ(run(600, 0.05), ceiling) << "no target frame rate: the quality's own scale";

    s.setTargetFrameRate(60.0);
    EXPECT_FLOAT_EQ(run(RenderScaler::kWindow, 0.02), ceiling - RenderScaler::kStep) << "one late window: one step";
    EXPECT_NEAR(run(RenderScaler::kWindow * 20, 0.05), floor, 1e-5f) << "never below the floor";
    EXPECT_NEAR(run(RenderScaler::kWindow * 20, 1.0 / 60.0), floor, 1e-5f) << "on budget: held where it is";
    EXPECT_FLOAT_EQ(run(RenderScaler::kWindow * 20, 0.005), ceiling) << "headroom: back to the quality's scale";

    // Three times the budget: several steps in one window (half the way a frame of pixels alone would need), so
    // the floor is reached in a few windows rather than one step each.
    EXPECT_NEAR(run(RenderScaler::kWindow, 0.05), ceiling - 4 * RenderScaler::kStep, 1e-5f);
    EXPECT_NEAR(run(RenderScaler::kWindow * 20, 0.005), ceiling, 1e-5f);

    // A window that is late on average steps down even if some frames were quick.
    for (int i = 0; i < RenderScaler::kWindow; ++i) s.addFrame(i % 2 ? 0.004 : 0.04, ceiling, floor);
    EXPECT_FLOAT_EQ(s.scaleFor(ceiling, floor), ceiling - RenderScaler::kStep);

    // Busy shares of the budget, from the top: a window just under the budget is already too close to it (one slow
    // frame misses the cap), a comfortable one holds, and only real headroom climbs back.
    struct Row {
        double share;
        float after;  // steps below the ceiling after one window, from one step down
    };
    for (Row r : {Row{0.97, 2}, Row{0.85, 1}, Row{0.75, 1}, Row{0.6, 0}}) {
        s.setTargetFrameRate(60.0);
        run(RenderScaler::kWindow, 0.02);
        EXPECT_NEAR(run(RenderScaler::kWindow, r.share / 60.0), ceiling - r.after * RenderScaler::kStep, 1e-5f) << r.share;
    }

    // Another quality level starts again at its own scale.
    EXPECT_FLOAT_EQ(s.scaleFor(0.75f, 0.5f), 0.75f);
    s.addFrame(0.05, 0.75f, 0.5f);
    EXPECT_FLOAT_EQ(s.scaleFor(0.75f, 0.5f), 0.75f);
    // A floor above the ceiling never raises the scale.
    EXPECT_FLOAT_EQ(s.scaleFor(0.5f, 0.8f), 0.5f);
}

}  // namespace
}  // namespace sk::test
