#include "game/traffic/AIController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace sk {

namespace {

// The world pose of an object (its position, rotation and scale composed up the tree), for setting a child's
// world pose through its local values.
struct LocalFrame {
    glm::vec3 position{0.0f};
    glm::quat inverseRotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};

    static LocalFrame of(const Object* o) {
        LocalFrame f;
        glm::quat rot{1, 0, 0, 0};
        for (const Object* a = o; a; a = a->parent()) {
            const Transform& t = a->transform();
            f.position = t.localPosition() + t.localRotation() * (t.localScale() * f.position);
            rot = t.localRotation() * rot;
            f.scale = t.localScale() * f.scale;
        }
        f.inverseRotation = glm::conjugate(glm::normalize(rot));
        return f;
    }
    void place(Transform& t, glm::vec3 worldPos, glm::quat worldRot) const {
        glm::vec3 local = inverseRotation * (worldPos - position);
        for (int k = 0; k < 3; ++k)
            if (scale[k] != 0.0f) local[k] /= scale[k];
        t.setLocalPosition(local);
        t.setLocalRotation(inverseRotation * worldRot);
    }
};

// The slopes of the view's sides, each widened by kViewMargin, for the camera's field of view and the picture's
// aspect. A sphere is inside a side plane through the eye when its centre lies no further than its radius outside
// it, which is where the edge factors come in. Worked out again only when the view's shape changes.
struct ViewSlopes {
    float v = 0.0f, h = 0.0f;          // tangents of the widened half angles
    float vEdge = 0.0f, hEdge = 0.0f;  // sqrt(1 + tangent²)

    static const ViewSlopes& of(float fieldOfView, float aspect) {
        static float lastFov = -1.0f, lastAspect = -1.0f;
        static ViewSlopes s;
        if (fieldOfView == lastFov && aspect == lastAspect) return s;
        lastFov = fieldOfView;
        lastAspect = aspect;
        const float halfV = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f;
        const float halfH = std::atan(std::tan(halfV) * aspect);
        const float limit = glm::radians(89.0f), margin = glm::radians(AIController::kViewMargin);
        s.v = std::tan(std::min(halfV + margin, limit));
        s.h = std::tan(std::min(halfH + margin, limit));
        s.vEdge = std::sqrt(1.0f + s.v * s.v);
        s.hEdge = std::sqrt(1.0f + s.h * s.h);
        return s;
    }
};

}  // namespace

void AIController::describe(Builder<AIController>& t) {
    t.field("wayPoints", &AIController::wayPoints)
        .field("targetWaypoints", &AIController::targetWaypoints)
        .field("maxDistance", &AIController::maxDistance)
        .field("MoveSpeed", &AIController::MoveSpeed)
        .field("CurrentwaypointIndex", &AIController::CurrentwaypointIndex)
        .field("lastWayPoints", &AIController::lastWayPoints)
        .field("rotationSpeed", &AIController::rotationSpeed)
        .field("physicsWheels", &AIController::physicsWheels)
        .field("wheels", &AIController::wheels)
        .field("steerAngle", &AIController::steerAngle)
        .field("currentSpeed", &AIController::currentSpeed)
        .field("distance", &AIController::distance)
        .field("Maxspeed", &AIController::Maxspeed)
        .field("centerofMass", &AIController::centerofMass)
        .property("body", &AIController::body)
        .property("waiting", &AIController::waiting);
}

void AIController::onStart() {
    renderer_ = Renderer::tryCurrent();
    rb.reset(getComponent<RigidBody>());
    rb->setCenterOfMass(centerofMass);
    // The front face the look ahead starts from: the first solid box of the car's own body.
    for (BoxCollider* box : getComponentsInChildren<BoxCollider>()) {
        if (box->isTrigger || box->attachedRigidbody() != rb.get()) continue;
        const bool own = &box->object() == &object();
        const Transform& t = box->transform();
        const glm::vec3 scale = own ? glm::vec3(1.0f) : t.localScale();
        const glm::vec3 c = own ? box->center : t.localPosition() + t.localRotation() * (scale * box->center);
        const glm::vec3 half = 0.5f * box->size * scale;
        front_ = {c.x, c.y, c.z + half.z};
        halfWidth_ = half.x;
        break;
    }
    lastWayPoints = static_cast<std::int32_t>(wayPoints.size()) - 1;
    if (wayPoints.empty()) {
        // One line for the designer, not one per step: the car simply stands where it was placed.
        noPath = true;
        Log::error("{}: AIController has no waypoints; the car stays put", object().path());
        return;
    }
    if (CurrentwaypointIndex < 0 || CurrentwaypointIndex > lastWayPoints) {
        Log::error("{}: AIController starts at waypoint {} of a path of {}; starting at 0", object().path(),
                   CurrentwaypointIndex, wayPoints.size());
        CurrentwaypointIndex = 0;
    }
    targetWaypoints = wayPoints[static_cast<std::size_t>(CurrentwaypointIndex)];
}

void AIController::onPhysicsStep() {
    if (noPath) return;
    RigidBody& body = *rb;
    const float dt = Time::fixedDeltaTime();
    glm::vec3 pos = body.position();
    glm::quat rot = body.rotation();

    // 1. Turn the body itself toward the target.
    glm::vec3 target = positionOf(*targetWaypoints);
    // On the waypoint itself there is no direction: keep the heading.
    if (target != pos) {
        rot = slerpClamped(rot, lookRotation(target - pos), rotationSpeed * dt);
        body.teleport(pos, rot);
    }

    // 2-3. Arrival moves on round the loop.
    distance = glm::length(target - pos);
    if (distance <= maxDistance) {
        ++CurrentwaypointIndex;
        if (CurrentwaypointIndex > lastWayPoints) CurrentwaypointIndex = 0;
        targetWaypoints = wayPoints[static_cast<std::size_t>(CurrentwaypointIndex)];
    }

    // 4. Steer the front pair toward the (possibly new) waypoint.
    glm::vec3 local = glm::inverse(rot) * (positionOf(waypoint(CurrentwaypointIndex)) - pos);
    float steer = steerFor(local);
    for (std::size_t i = 0; i < 2 && i < physicsWheels.size(); ++i) physicsWheels[i]->steerAngle = steer;

    // 5. Drive under the cap, coast above it; the decision uses last step's speed. A car close ahead in the lane
    // holds it: no torque, brakes on.
    glm::vec3 v = body.velocity();
    if (--lookIn_ <= 0) {
        lookIn_ = kLookEvery;
        waiting_ = carAhead(pos, rot, glm::length(v));
    }
    float torque = waiting_ ? 0.0f : currentSpeed < Maxspeed ? MoveSpeed : 0.0f;
    float brake = waiting_ ? kWaitBrake : 0.0f;
    for (auto& w : physicsWheels) {
        w->motorTorque = torque;
        w->brakeTorque = brake;
    }

    // 6. Rolling backwards (or standing) is held back by drag.
    glm::vec3 back = -forwardOf(rot);
    bool still = glm::length(back) * glm::length(v) < 1e-15f;
    body.setDrag(still || angleBetween(back, v) < kBackwardAngle ? kBackwardDrag : 0.0f);

    // 7.
    currentSpeed = glm::length(v) * 10.0f;
}

void AIController::onFrame() {
    if (!mayBeSeen()) return;
    // The wheel models are set through their local transforms: Transform's world setters invert a matrix per
    // call, which for a city of traffic cost more than their physics. All four models usually share one parent,
    // whose world pose is worked out once.
    const Object* parent = nullptr;
    LocalFrame frame;
    for (std::size_t i = 0; i < physicsWheels.size() && i < wheels.size(); ++i) {
        glm::vec3 p;
        glm::quat q;
        physicsWheels[i]->getWorldPose(p, q);
        Object& model = *wheels[i];
        if (i == 0 || model.parent() != parent) {
            parent = model.parent();
            frame = LocalFrame::of(parent);
        }
        frame.place(model.transform(), p, q);
    }
}

bool AIController::mayBeSeen() const {
    const Camera* cam = Camera::displayed();
    if (!cam) return true;  // nothing to judge by: keep them placed for whoever reads them
    // Poses put together from the local values: cheaper than Transform's matrices, and near enough for a test
    // with metres of slack.
    const LocalFrame eye = LocalFrame::of(&cam->object());
    const glm::vec3 at = rb ? rb->position() : object().transform().position();
    const glm::vec3 v = eye.inverseRotation * (at - eye.position);
    if (v.z < -kViewRadius || v.z > cam->farClipPlane + kViewRadius) return false;
    float aspect = 16.0f / 9.0f;
    if (renderer_) {
        const glm::ivec2 size = renderer_->viewportSize();
        if (size.x > 0 && size.y > 0) aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
    }
    const ViewSlopes& k = ViewSlopes::of(cam->fieldOfView, aspect);
    const float r = kViewRadius;
    return std::abs(v.x) <= v.z * k.h + r * k.hEdge && std::abs(v.y) <= v.z * k.v + r * k.vEdge;
}

float AIController::steerFor(glm::vec3 p) const {
    float len = glm::length(p);
    if (!(len > 0.0f)) return 0.0f;
    return p.x / len * steerAngle;
}

bool AIController::carAhead(glm::vec3 pos, glm::quat rot, float speed) {
    PhysicsWorld* world = PhysicsWorld::current();
    if (!world) return false;
    // On the move one ray a look, taking the middle, a corner, the middle, the other corner in turn: far enough
    // to stop short of what it finds, with what is driven until that ray comes round again. Waiting, all three,
    // so a car is only let go once the whole front is clear.
    const float turn = kLookEvery * static_cast<float>(kLookTurns) * Time::fixedDeltaTime();
    const float reach = kWaitGap + speed * turn + speed * speed / (2.0f * kWaitDeceleration);
    const glm::vec3 ahead = rot * glm::vec3(0, 0, 1);
    const float offsets[kLookTurns] = {0.0f, -halfWidth_, 0.0f, halfWidth_};
    const int first = waiting_ ? 0 : lookTurn_, last = waiting_ ? kLookTurns - 1 : lookTurn_;
    lookTurn_ = (lookTurn_ + 1) % kLookTurns;
    for (int k = first; k <= last; ++k) {
        if (waiting_ && k == 2) continue;  // the middle again
        RaycastHit hit;
        const glm::vec3 from = pos + rot * (front_ + glm::vec3(offsets[k], 0.0f, 0.02f));
        if (!world->raycast(from, ahead, reach, hit)) continue;
        // Only cars count: scenery knocked into the road (a lamp, a crate) is pushed aside as before.
        const RigidBody* other = hit.body.get();
        const Component* collider = hit.collider.get();
        if (!other || other == rb.get()) continue;
        if (other->getComponent<AIController>() || other->object().compareTag("Player") ||
            (collider && collider->object().compareTag("Player")))
            return true;
    }
    return false;
}

glm::vec3 AIController::positionOf(const Object& w) {
    // Working out a world position multiplies a matrix per ancestor; a waypoint that nothing moved is where it was.
    const std::uint64_t stamp = w.transform().worldChangeStamp();
    if (&w != seenWaypoint_ || stamp != seenStamp_) {
        seenWaypoint_ = &w;
        seenStamp_ = stamp;
        seenPosition_ = w.transform().position();
    }
    return seenPosition_;
}

Object& AIController::waypoint(std::int32_t i) const {
    return *wayPoints[static_cast<std::size_t>(i)];
}

}  // namespace sk
