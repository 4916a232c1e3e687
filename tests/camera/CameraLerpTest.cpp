// CameraLerp: each frame the camera covers lerpTime x frame time of the way to the target pose.
#include "CameraFixture.h"
#include "engine/core/Time.h"
#include "game/camera/CameraLerp.h"

namespace sk::test {
namespace {

using CameraLerpTest = CameraFixture;

// Every row builds its own pair, with the camera left at the origin. The gap is then the length of
// (12, 3, -6), about 13.75, and at 5/s one frame leaves 11/12 of it, about 12.6, and 55 of the 60
// degrees.
TEST_F(CameraLerpTest, EasesPositionAndRotationByLerpTimeTimesTheFrame) {
    const struct {
        float lerpTime;
        float left;  // share of the gap (and of the angle) left after one 1/60 s frame
        const char* why;
    } rows[] = {
        {5, 1.0f - 5.0f / 60.0f, "5/s x 1/60 s = 1/12 of the way"},
        {0, 1.0f, "a rate of 0 never moves"},
        {120, 0.0f, "120/s x 1/60 s = 2, clamped to 1: lands on the target"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.why);
        Object* cam = engine.createObject("Cam");
        Object* target = engine.createObject("Target");
        target->transform().setPosition({12, 3, -6});
        target->transform().setRotation(eulerToQuat({0, 60, 0}));
        auto* lerp = cam->addComponent<CameraLerp>();
        lerp->lerpTime = r.lerpTime;
        lerp->_camera = cam;
        lerp->lerpPos = target;
        engine.runFrame(1.0 / 60.0);
        EXPECT_NEAR(glm::length(target->transform().position() - cam->transform().position()),
                    glm::length(glm::vec3(12, 3, -6)) * r.left, 1e-4f);
        EXPECT_NEAR(angleBetween(cam->transform().rotation(), target->transform().rotation()), 60.0f * r.left, 0.01f);
        // Both objects go and one more frame runs before the next row creates its pair, so no row
        // starts from a camera that an earlier one moved.
        Object::destroy(cam);
        Object::destroy(target);
        engine.runFrame(1.0 / 60.0);
    }
}

// With the time scale at 0 the frame still runs but its scaled time is zero, so the share covered
// is zero as well. The comparison is therefore exact, without a tolerance.
TEST_F(CameraLerpTest, HoldsStillWhileTimeIsStopped) {
    Object* cam = engine.createObject("Cam");
    Object* target = engine.createObject("Target");
    target->transform().setPosition({0, 0, 10});
    auto* lerp = cam->addComponent<CameraLerp>();
    lerp->_camera = cam;
    lerp->lerpPos = target;
    Time::setTimeScale(0.0f);
    engine.runFrame(1.0 / 60.0);
    EXPECT_EQ(cam->transform().position(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace sk::test
