// "Drift" end to end: the chase camera never loses the car behind the arena's walls. The car reverses flat out
// into each wall and keeps pushing; once it stops the rig swings round to look along the nose, which would put the
// camera beyond the wall if nothing pulled it in.
#include <string>

#include "ArenaFixture.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"

namespace sk::test {
namespace {

struct WallCase {
    const char* wall;
    glm::vec3 start;  // clear of the islands and the rocks on the way back to the wall
    float yaw;        // the nose points away from the wall
    float reach;      // m from the middle, along the way back, that the car gets to against the wall
};

TEST(ChaseCamera, ReversingIntoEachWallKeepsTheCarInSight) {
    const WallCase cases[] = {
        // The straight walls' inside faces are 80 m from the middle; the corners sweep round 48 m out on each
        // axis on a 32 m radius, 100 m from the middle on the diagonal.
        {"Wall North", {0, 0.05f, 30}, 180, 76},
        {"Wall South", {0, 0.05f, -30}, 0, 76},
        {"Wall East", {40, 0.05f, 25}, 270, 76},
        {"Wall West", {-40, 0.05f, 25}, 90, 76},
        {"Corner North East", {30, 0.05f, 30}, 225, 95},
    };
    for (const WallCase& c : cases) {
        SCOPED_TRACE(c.wall);
        Game g;
        g.prefs->setInt("SelectedVehicle", 8);
        ASSERT_TRUE(g.load("Drift"));
        g.seconds(1.25);
        Object* car = selectObject(*g.engine, "@Controller");
        ASSERT_TRUE(car);
        RigidBody& body = *car->getComponent<RigidBody>();
        InputManager& im = *car->getComponent<InputManager>();
        body.teleport(c.start, eulerToQuat({0, c.yaw, 0}));
        body.setVelocity(glm::vec3(0.0f));
        body.setAngularVelocity(glm::vec3(0.0f));
        im.Brake = 1;
        g.seconds(2.0);  // the rig catches up with the car
        im.Brake = 0;

        PhysicsWorld& world = *PhysicsWorld::current();
        int blocked = 0, frames = 0;
        std::string firstBlock;
        auto look = [&] {
            const glm::vec3 eye = Camera::main()->transform().position(), target = body.worldCenterOfMass();
            RaycastHit hit;
            const bool any = world.raycast(eye, target - eye, glm::length(target - eye), hit);
            ++frames;
            if (!any || hit.body.get() != &body) {
                if (blocked++ == 0)
                    firstBlock = "frame " + std::to_string(frames) + ": " + (any ? hit.collider->object().name() : "nothing");
            }
        };
        // Touch mode: the throttle stays where it is set.
        im.Accel = -1;
        for (int i = 0; i < 600; ++i) {
            g.frames(1);
            look();
        }
        im.Accel = 0;
        for (int i = 0; i < 120; ++i) {
            g.frames(1);
            look();
        }
        const glm::vec3 back = -forwardOf(eulerToQuat({0, c.yaw, 0}));
        EXPECT_GT(glm::dot(body.position(), back), c.reach) << "the car reached the wall";
        EXPECT_EQ(blocked, 0) << blocked << " frames with something between the camera and the car, of " << frames << "; first "
                              << firstBlock;
    }
}

}  // namespace
}  // namespace sk::test
