// Physics benchmarks: one car's step with our wheels against Bullet's own raycast vehicle on the same chassis, and
// a thousand cars on one ground. The summary at the end prints the ratios.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/demo/PhysicsDemo.h"

namespace sk {
namespace {

constexpr float kStep = 0.02f;
constexpr float kCruise = 5.0f;   // m/s
constexpr float kSteer = 25.0f;   // degrees: tight circles, so cars stay on their patch of ground
constexpr float kTorque = 300.0f; // N·m per rear wheel below cruise speed

void cruise(demo::Car& car) { car.drive(car.forwardSpeed() < kCruise ? kTorque : 0.0f, 0.0f, kSteer); }

// --- ours -------------------------------------------------------------------------------------------------------

struct OurScene {
    demo::DemoWorld world{kStep};
    std::vector<demo::Car> cars;
    explicit OurScene(int count, bool drive = true) {
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
        const float spacing = 15.0f;
        world.addGround({side * spacing + 40.0f, 1.0f, side * spacing + 40.0f});
        for (int i = 0; i < count; ++i) {
            glm::vec3 at((i % side - side * 0.5f) * spacing, 0.0f, (i / side - side * 0.5f) * spacing);
            cars.push_back(world.addCar(at));
            if (drive) cars.back().body->sleepThreshold = 0.0f;
        }
        world.run(1.0f);  // settle
        if (drive)
            for (int s = 0; s < 100; ++s) step();
    }
    void step() {
        for (demo::Car& c : cars) cruise(c);
        world.physics().physicsTick(kStep);
    }
};

// --- Bullet's raycast vehicle on the same chassis -----------------------------------------------------------------

struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(250, 0.5f, 250)};
    std::unique_ptr<btRigidBody> ground;
    btBoxShape chassisBox{btVector3(0.9f, 0.25f, 2.1f)};
    btCompoundShape chassisShape;
    std::unique_ptr<btRigidBody> chassis;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    BulletScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, &groundShape);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addRigidBody(ground.get());
        // The demo car: the box about a centre of mass 0.15 m below its middle.
        const demo::CarTuning car;
        chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, car.comDrop, 0)), &chassisBox);
        btVector3 inertia;
        chassisBox.calculateLocalInertia(car.mass, inertia);
        const float comHeight = demo::restHeight(car) - car.comDrop;
        chassis = std::make_unique<btRigidBody>(car.mass, nullptr, &chassisShape, inertia);
        chassis->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, comHeight, 0)));
        chassis->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(chassis.get());
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        tuning.m_suspensionStiffness = car.spring.spring / car.mass;  // Bullet scales it by the chassis mass
        tuning.m_suspensionCompression = 2.3f;
        tuning.m_suspensionDamping = 4.4f;
        tuning.m_maxSuspensionTravelCm = car.suspensionDistance * 100.0f;
        tuning.m_frictionSlip = 1.2f;
        vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        world.addAction(vehicle.get());
        for (int i = 0; i < 4; ++i) {
            btVector3 hard((i % 2 == 0 ? -0.5f : 0.5f) * car.track, car.hardPointY + car.comDrop, (i < 2 ? 0.5f : -0.5f) * car.wheelBase);
            vehicle->addWheel(hard, btVector3(0, -1, 0), btVector3(-1, 0, 0), car.suspensionDistance, car.radius, tuning, i < 2);
        }
        for (int s = 0; s < 50; ++s) world.stepSimulation(kStep, 0, kStep);
        for (int s = 0; s < 100; ++s) step();
    }
    ~BulletScene() {
        world.removeAction(vehicle.get());
        world.removeRigidBody(chassis.get());
        world.removeRigidBody(ground.get());
    }
    void drive() {
        const float force = vehicle->getCurrentSpeedKmHour() / 3.6f < kCruise ? kTorque / 0.34f : 0.0f;
        for (int i = 0; i < 4; ++i) {
            vehicle->applyEngineForce(i >= 2 ? force : 0.0f, i);
            vehicle->setSteeringValue(i < 2 ? -glm::radians(kSteer) : 0.0f, i);
        }
    }
    void step() {
        drive();
        world.stepSimulation(kStep, 0, kStep);
    }
};

// --- benchmarks -------------------------------------------------------------------------------------------------

void BM_OurCarStep(benchmark::State& state) {
    OurScene scene(1);
    for (auto _ : state) scene.step();
    state.counters["speed"] = scene.cars[0].forwardSpeed();
}
BENCHMARK(BM_OurCarStep);

void BM_BulletVehicleStep(benchmark::State& state) {
    BulletScene scene;
    for (auto _ : state) scene.step();
    state.counters["speed"] = scene.vehicle->getCurrentSpeedKmHour() / 3.6f;
}
BENCHMARK(BM_BulletVehicleStep);

// The wheel work alone: our pre-tick (drag and the four wheels) against btRaycastVehicle::updateVehicle. The
// chassis velocity is put back each time so every call sees the same driving state.
void BM_OurWheelsOnly(benchmark::State& state) {
    OurScene scene(1);
    RigidBody& body = *scene.cars[0].body;
    const glm::vec3 v = body.velocity(), w = body.angularVelocity();
    for (auto _ : state) {
        body.setVelocity(v);
        body.setAngularVelocity(w);
        scene.world.physics().preTick(kStep);
    }
}
BENCHMARK(BM_OurWheelsOnly);

void BM_BulletVehicleOnly(benchmark::State& state) {
    BulletScene scene;
    const btVector3 v = scene.chassis->getLinearVelocity(), w = scene.chassis->getAngularVelocity();
    for (auto _ : state) {
        scene.chassis->setLinearVelocity(v);
        scene.chassis->setAngularVelocity(w);
        scene.vehicle->updateVehicle(kStep);
    }
}
BENCHMARK(BM_BulletVehicleOnly);

void BM_ThousandCarsDriving(benchmark::State& state) {
    OurScene scene(1000);
    for (auto _ : state) scene.step();
    state.SetItemsProcessed(state.iterations() * 1000);
    float speed = 0.0f;
    for (demo::Car& c : scene.cars) speed += c.forwardSpeed() / 1000.0f;
    state.counters["mean_speed"] = speed;
}
BENCHMARK(BM_ThousandCarsDriving)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ThousandCarsParked(benchmark::State& state) {
    OurScene scene(1000, false);
    scene.world.run(3.0f);  // long enough to fall asleep
    for (auto _ : state) scene.world.physics().physicsTick(kStep);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandCarsParked)->Unit(benchmark::kMillisecond);

// A car among 5,000 static boxes (a city's worth of scenery): what the world pays each step for scenery that game
// code might move.
void BM_CarInStaticScenery(benchmark::State& state) {
    OurScene scene(1);
    for (int i = 0; i < 5000; ++i) {
        glm::vec3 at(-150.0f + (i % 70) * 4.3f, 0.5f, 20.0f + (i / 70) * 4.3f);
        scene.world.addBox("Prop", at, {1, 1, 1});
    }
    scene.world.physics().syncStructure();
    for (auto _ : state) scene.step();
}
BENCHMARK(BM_CarInStaticScenery);

// The chase camera's sight check: a ray from 6 m behind and above a car to its centre of mass, through four walls
// of boxes; the body is a compound of one box, as every car's is.
void BM_SightRayToACar(benchmark::State& state) {
    OurScene scene(1, false);
    for (int i = 0; i < 4; ++i) scene.world.addBox("Wall", {(i - 1.5f) * 30.0f, 2.0f, 40.0f}, {20, 4, 1});
    scene.world.physics().syncStructure();
    const glm::vec3 target = scene.cars[0].body->worldCenterOfMass();
    const glm::vec3 eye = target + glm::vec3(0.0f, 2.5f, -6.0f);
    RaycastHit hit;
    for (auto _ : state) benchmark::DoNotOptimize(scene.world.physics().raycast(eye, target - eye, glm::length(target - eye), hit));
    if (hit.body.get() != scene.cars[0].body) state.SkipWithError("the ray should meet the car");
}
BENCHMARK(BM_SightRayToACar);

// The same sight check as the camera makes it: only which body the ray meets first.
void BM_SightRayBodyOnly(benchmark::State& state) {
    OurScene scene(1, false);
    for (int i = 0; i < 4; ++i) scene.world.addBox("Wall", {(i - 1.5f) * 30.0f, 2.0f, 40.0f}, {20, 4, 1});
    scene.world.physics().syncStructure();
    const glm::vec3 target = scene.cars[0].body->worldCenterOfMass();
    const glm::vec3 eye = target + glm::vec3(0.0f, 2.5f, -6.0f);
    RigidBody* body = nullptr;
    for (auto _ : state) benchmark::DoNotOptimize(scene.world.physics().raycastBody(eye, target - eye, glm::length(target - eye), body));
    if (body != scene.cars[0].body) state.SkipWithError("the ray should meet the car");
}
BENCHMARK(BM_SightRayBodyOnly);

// Keeps each run's seconds per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace sk

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sk::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    auto ratio = [&](const char* ours, const char* theirs, const char* what) {
        if (s.count(ours) && s.count(theirs))
            std::printf("%-34s ours %7.2f us, Bullet's vehicle %7.2f us: ratio %.2f\n", what, s[ours] * 1e6, s[theirs] * 1e6, s[ours] / s[theirs]);
    };
    std::printf("\n");
    ratio("BM_OurCarStep", "BM_BulletVehicleStep", "one car, whole physics step:");
    ratio("BM_OurWheelsOnly", "BM_BulletVehicleOnly", "one car, wheel update only:");
    if (s.count("BM_CarInStaticScenery") && s.count("BM_OurCarStep"))
        std::printf("%-34s %7.2f us per step more than on bare ground\n", "5,000 static boxes:", (s["BM_CarInStaticScenery"] - s["BM_OurCarStep"]) * 1e6);
    for (const char* name : {"BM_ThousandCarsDriving/min_time:3.000", "BM_ThousandCarsParked"})
        if (s.count(name)) std::printf("%-34s %7.2f us per car per step\n", name, s[name] * 1e6 / 1000.0);
    benchmark::Shutdown();
    return 0;
}
