// A headless drive of the physics test car, printed as a table: settle, launch, cruise, corner, brake, and a corner
// with a loosened rear that slides the tail. Run it to see what the wheel model does with a change:
//   physics_demo [step seconds, 0.02] [print every seconds, 0.5]
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/demo/PhysicsDemo.h"

using namespace sk;

namespace {

void print(const char* phase, float t, demo::Car& car) {
    WheelHit front, rear;
    car.wheels[0]->getGroundHit(front);
    car.wheels[2]->getGroundHit(rear);
    glm::vec3 p = car.body->position();
    std::printf("%-8s %6.2f  speed %6.2f m/s  yaw %6.3f rad/s  height %5.3f  slip F(%6.3f %6.3f) R(%6.3f %6.3f)  rpm %7.1f\n", phase, t,
                car.forwardSpeed(), car.yawRate(), p.y, front.forwardSlip, front.sidewaysSlip, rear.forwardSlip, rear.sidewaysSlip,
                car.wheels[2]->rpm());
}

}  // namespace

int main(int argc, char** argv) {
    const float step = argc > 1 ? static_cast<float>(std::atof(argv[1])) : 0.02f;
    const float printEvery = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 0.5f;  // seconds
    struct Phase {
        const char* name;
        float seconds, motor, brake, steer, rearGrip;
    };
    const Phase phases[] = {
        {"settle", 1.0f, 0, 0, 0, 1},       {"launch", 4.0f, 500, 0, 0, 1},   {"cruise", 1.0f, 0, 0, 0, 1},
        {"corner", 3.0f, 150, 0, 8, 1},     {"brake", 3.0f, 0, 1500, 0, 1},   {"relaunch", 4.0f, 500, 0, 0, 1},
        {"drift", 3.0f, 300, 0, 10, 0.5f},
    };
    demo::DemoWorld world(step);
    world.addGround();
    demo::Car car = world.addCar({0, 0, 0});
    std::printf("step %.4f s, rest height %.3f m, sprung masses %.1f %.1f %.1f %.1f kg\n", step, demo::restHeight({}),
                car.wheels[0]->sprungMass(), car.wheels[1]->sprungMass(), car.wheels[2]->sprungMass(), car.wheels[3]->sprungMass());
    float t = 0.0f;
    for (const Phase& ph : phases) {
        for (int i = 2; i < 4; ++i) car.wheels[i]->sidewaysFriction.stiffness = ph.rearGrip;
        car.drive(ph.motor, ph.brake, ph.steer);
        const int steps = static_cast<int>(std::lround(ph.seconds / step));
        const int every = std::max(1, static_cast<int>(std::lround(printEvery / step)));
        for (int i = 1; i <= steps; ++i) {
            world.runSteps(1);
            t += step;
            if (i % every == 0) print(ph.name, t, car);
        }
    }
    return 0;
}
