/*
 * Builds physics scenes in code and steps them at a fixed rate. The constructor registers the
 * physics types, installs the world in the engine and sets its fixed step; the add functions then
 * create objects, and the run functions advance frames of that same length. Cars are placed by the
 * rest height worked out from their tuning, so they start at their suspension target.
 */
#include "engine/physics/demo/PhysicsDemo.h"

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Module.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace sk::demo {

void Car::drive(float motorTorque, float brakeTorque, float steerDegrees) {
    for (int i = 0; i < 4; ++i) {
        // Indices 0 and 1 are the front pair, 2 and 3 the rear, matching the order in which addCar
        // fills the array.
        wheels[i]->motorTorque = i >= 2 ? motorTorque : 0.0f;
        wheels[i]->brakeTorque = brakeTorque;
        wheels[i]->steerAngle = i < 2 ? steerDegrees : 0.0f;
    }
}

float Car::forwardSpeed() const { return glm::dot(body->velocity(), body->rotation() * glm::vec3(0, 0, 1)); }

float Car::yawRate() const { return glm::dot(body->angularVelocity(), body->rotation() * glm::vec3(0, 1, 0)); }

float restHeight(const CarTuning& s) {
    // With the default tuning this is 0.1 + 0.5 * 0.2 + 0.34 = 0.54 m.
    return -s.hardPointY + (1.0f - s.spring.targetPosition) * s.suspensionDistance + s.radius;
}

DemoWorld::DemoWorld(float step) : step_(step) {
    registerPhysicsTypes();
    world_ = &installPhysics(engine_);
    engine_.time().fixedDeltaTime = step;
}

// Rounded, since the float quotient can land just under a whole number and truncation would then
// lose a step.
void DemoWorld::run(float seconds) { runSteps(static_cast<int>(std::lround(seconds / step_))); }

void DemoWorld::runSteps(int steps) {
    for (int i = 0; i < steps; ++i) engine_.runFrame(step_);
}

Object* DemoWorld::addGround(glm::vec3 size, glm::vec3 top, glm::quat rotation) {
    Object* g = engine_.createObject("Ground");
    g->transform().setLocalRotation(rotation);
    // The centre goes half the thickness below the top face along the box's own tilted up axis,
    // not the world's.
    g->transform().setLocalPosition(top - rotation * glm::vec3(0.0f, size.y * 0.5f, 0.0f));
    g->addComponent<BoxCollider>()->size = size;
    return g;
}

Object* DemoWorld::addBox(const char* name, glm::vec3 position, glm::vec3 size, float mass, bool trigger) {
    Object* o = engine_.createObject(name);
    o->transform().setLocalPosition(position);
    if (mass > 0.0f) o->addComponent<RigidBody>()->mass = mass;
    auto* box = o->addComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
}

Car DemoWorld::addCar(glm::vec3 ground, float yawDegrees, const CarTuning& s, glm::quat tilt) {
    Car car;
    // Yaw applies first and tilt second, so the car stays square to a slope tilted the same way,
    // whatever its heading.
    const glm::quat rot = tilt * glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    // Built inactive so every part is in place before the body and wheels join the world.
    car.root = engine_.createObject("Car");
    car.root->setActive(false);
    car.root->transform().setLocalPosition(ground + rot * glm::vec3(0.0f, restHeight(s), 0.0f));
    car.root->transform().setLocalRotation(rot);
    car.body = car.root->addComponent<RigidBody>();
    car.body->mass = s.mass;
    car.body->setCenterOfMass({0.0f, -s.comDrop, 0.0f});
    car.root->addComponent<BoxCollider>()->size = s.bodySize;
    Object* holder = engine_.createObject("Wheels", car.root);
    const char* names[4] = {"FL", "FR", "RL", "RR"};
    const float comHeight = restHeight(s) - s.comDrop;
    for (int i = 0; i < 4; ++i) {
        Object* w = engine_.createObject(names[i], holder);
        // Even indices go left and the first two go in front: by default FL sits at (-0.8, -0.1,
        // 1.3).
        w->transform().setLocalPosition({(i % 2 == 0 ? -0.5f : 0.5f) * s.track, s.hardPointY, (i < 2 ? 0.5f : -0.5f) * s.wheelBase});
        PhysicsWheel* pw = w->addComponent<PhysicsWheel>();
        pw->radius = s.radius;
        pw->mass = s.wheelMass;
        pw->suspensionDistance = s.suspensionDistance;
        pw->suspensionSpring = s.spring;
        pw->forwardFriction = s.forward;
        pw->sidewaysFriction = s.sideways;
        // By default the centre of mass rests at 0.54 - 0.15 = 0.39 m, which gives 0.39 - 0.3 =
        // 0.09 m here.
        pw->forceAppPointDistance = comHeight - s.forcePointBelowCom;
        car.wheels[i] = pw;
    }
    car.root->setActive(true);
    return car;
}

}  // namespace sk::demo
