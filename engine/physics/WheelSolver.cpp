#include "engine/physics/WheelSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/Pose.h"
#include "engine/physics/RayNormal.h"
#include "engine/physics/RecordLookup.h"
#include "engine/physics/RigidBody.h"

// The wheel model, per body and step h (all inside Bullet's pre-tick, so gravity has not moved anything yet):
//
// 1. Ray from the hard point P along -up, length D + r. Compression x = D - clamp(hit - r, 0, D).
// 2. Suspension load F = max(0, m_s·g + k·(x - t·D)) + c·ẋ, F >= 0, N = F·max(0, n·up), pushed along the ground
//    normal at A = P - up·((1 - t)·D + r - forceAppPointDistance). The preload m_s·g makes the body rest at the
//    target position t for any k; ẋ comes from the chassis point's velocity relative to the ground. At full
//    compression an extra impulse cancels the closing speed (a bump stop).
// 3. Slips, reported in WheelHit, from the motion at the start of the step (before this step's torques and tyre
//    impulses), in the tyre's frame f (rolling direction) and s (its right) on the ground plane:
//        forward  = (ωr - v_f) / max(|v_f|, |ωr|, 1 m/s)      + wheelspin, - braking / locked
//        sideways = atan(v_s / (|v_f| + 1 m/s))                radians, + sliding toward s
//    The 1 m/s floors keep a parked car from reading as a skid.
// 4. Spin: motor torque and wheel damping integrated implicitly, ω ← (ω + h·T/I) / (1 + h·c/I), I = m r² / 2.
//    The brake takes h·T_b/I off |ω| and never reverses it: a wheel it can stop is locked for this step.
// 5. Grip µ per direction: the curve's highest value between the slip at the start of the step and the slip
//    the step's torques and forces would leave if the tyre gave nothing back. Reading the curve at the start
//    slip alone gives no grip to a tyre that has just stopped slipping, so the motor spins it up unopposed in the
//    next step and the wheel cycles between grip and spin at every speed below ~10 m/s; sweeping the step's range
//    lets a tyre hold up to the curve's peak and only spin once the torque asks for more. Below 0.3 m/s of contact
//    and slip speed the tyre grips with its peak (static friction), fading into the curve by 0.6 m/s, so a
//    braked car holds on a slope instead of creeping.
// 6. Tyre impulses (4 passes, accumulated): the impulse that would stop the contact slipping this step,
//        free wheel:   ΔJf = -(v_f - ωr) / (1/k_f + r²/I),  and the wheel gets -ΔJf·r/I back
//        locked wheel: ΔJf = -v_f·k_f, at most T_b·h/r (what the brake can hold)
//        sideways:     ΔJs = -v_s·k_s
//    with k = 1 / (the body's impulse denominator at A), and v the contact velocity including what gravity and
//    the other forces will add this step. The totals are clamped to |Jf| <= µ_f·N·h and |Js| <= µ_s·N·h, and
//    together to the ellipse of the curves' peaks (not of µ: a direction that needs almost nothing, its slip near
//    zero, must not use up the other). A capped impulse is what makes a spinning, locked or sliding tyre; being
//    an impulse, not a force from the curve, it is stable at any step length.
// A dynamic ground body gets the opposite impulses.

namespace sk {

namespace {

constexpr int kPasses = 4;
constexpr float kStaticBelow = 0.3f;  // m/s
constexpr float kStaticFade = 0.3f;   // m/s

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    int childIndex = -1;
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* me)
        : ClosestRayResultCallback(from, to), self(me) {
        // The default ray test misses or misjudges very large boxes.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;  // not our own body, no trigger
        // A box (the ground, kerbs, walls, ramps) is tested right here, exactly: far cheaper than Bullet's convex
        // cast. Planes and triangle surfaces go to Bullet's own ray test against their triangles, which is direct.
        if (o->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const_cast<WheelRay*>(this)->hitBox(*o);
            return false;
        }
        return true;
    }
    void hitBox(const btCollisionObject& o) {
        const auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
        btScalar f;
        btVector3 n;
        if (!rayHitsBox(o.getWorldTransform(), box->getHalfExtentsWithMargin(), m_rayFromWorld, m_rayToWorld, f, n)) return;
        if (f >= m_closestHitFraction) return;
        m_closestHitFraction = f;
        m_collisionObject = &o;
        m_hitNormalWorld = n;
        m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
        childIndex = -1;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// Everything in the broadphase whose box meets a region, in the order Bullet's own ray test would visit it.
struct Candidates : btBroadphaseAabbCallback {
    std::vector<const btCollisionObject*>& out;
    explicit Candidates(std::vector<const btCollisionObject*>& list) : out(list) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// The same as world.rayTest with this callback, against a list that holds at least what the ray's path meets.
void castAmong(const std::vector<const btCollisionObject*>& candidates, const btVector3& from, const btVector3& to, WheelRay& ray) {
    btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
    for (const btCollisionObject* o : candidates) {
        if (ray.m_closestHitFraction == btScalar(0)) return;
        if (!ray.needsCollision(const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle()))) continue;
        btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), o->getCollisionShape(), o->getWorldTransform(), ray);
    }
}

struct Contact {
    PhysicsWheel* wheel;
    btRigidBody* ground;  // a dynamic body under the wheel, or null
    btVector3 rA;         // force point from the body's centre of mass
    btVector3 rG;         // contact point from the ground body's centre of mass
    btVector3 vGround;    // velocity of a static or kinematic ground at the contact
    btVector3 f, s;
    float load;           // N
    float muF, muS;
    float peakF, peakS;   // the curves' peak impulses, N·s
    float kF, kS;         // effective masses at A along f and s
    float jF = 0, jS = 0; // accumulated impulses
    bool locked;
    float brakeImpulse;   // most a locked wheel can pass on, N·s
    float radius, inertia;
    float maxF, maxS;        // the step's impulse limits, N·s (a locked wheel's also by its brake)
    float freeDenominator;   // 1/k_f + r²/I
};

// The most the curve gives between two slips: within one step the tyre's slip sweeps from where it was toward
// where the torques push it, passing the peak on the way if it lies between.
float sweptFriction(const WheelFrictionCurve& c, float a, float b) {
    float lo = std::fabs(a), hi = std::fabs(b);
    if ((a < 0.0f) != (b < 0.0f)) {
        hi = std::max(lo, hi);
        lo = 0.0f;
    } else if (lo > hi) {
        std::swap(lo, hi);
    }
    float best = std::max(evaluateFriction(c, lo), evaluateFriction(c, hi));
    if (lo <= c.extremumSlip && c.extremumSlip <= hi) best = std::max(best, evaluateFriction(c, c.extremumSlip));
    return best;
}

float peakFriction(const WheelFrictionCurve& c) {
    return std::max(evaluateFriction(c, c.extremumSlip), evaluateFriction(c, c.asymptoteSlip));
}

btVector3 groundVelocity(const btCollisionObject* o, const btVector3& p) {
    const btRigidBody* g = btRigidBody::upcast(o);
    if (!g || g->isStaticObject()) return btVector3(0, 0, 0);
    return g->getVelocityInLocalPoint(p - g->getCenterOfMassPosition());
}

}  // namespace

glm::vec3 WheelSolver::hardPoint(PhysicsWheel& wheel, const BodyRecord& body) {
    const Object& wo = wheel.object();
    const Object& bo = body.component->object();
    if (&wo == &bo) return glm::vec3(0.0f);
    // The wheel's place under its body only changes when a transform between them is set, which leaves a newer
    // stamp on that link: the pose is worked out again only then.
    std::uint64_t stamp = 0;
    for (const Object* a = &wo; a && a != &bo; a = a->parent()) stamp = std::max(stamp, a->transform().changeStamp());
    if (stamp != wheel.hardPointStamp_ || &bo != wheel.hardPointBody_) {
        wheel.hardPointLocal_ = relativePose(wo, &bo).position;
        wheel.hardPointStamp_ = stamp;
        wheel.hardPointBody_ = &bo;
    }
    return body.scale * wheel.hardPointLocal_;
}

void WheelSolver::clearContact(PhysicsWheel& w) {
    w.grounded_ = false;
    w.hit_ = WheelHit{};
    w.travel_ = std::max(0.0f, finiteOr(w.suspensionDistance, 0.0f));
}

void WheelSolver::step(btCollisionWorld& world, BodyRecord& b, float h) {
    btRigidBody& body = *b.body;
    const btTransform& T = body.getWorldTransform();
    const btMatrix3x3& basis = T.getBasis();
    const btVector3 up = basis.getColumn(1);
    const btVector3 bodyForward = basis.getColumn(2);
    const btVector3 com = T.getOrigin();
    const float gravity = body.getGravity().length();
    // What gravity and the other forces will add to the body's velocity in this step.
    const btVector3 dv = body.getTotalForce() * body.getInvMass() * h;
    const btVector3 dw = body.getInvInertiaTensorWorld() * body.getTotalTorque() * h;

    // Slips and the damper read the motion at the start of the step, not what earlier wheels already changed.
    const btVector3 v0 = body.getLinearVelocity();
    const btVector3 w0 = body.getAngularVelocity();
    auto startVelocity = [&](const btVector3& r) { return v0 + w0.cross(r); };

    thread_local std::vector<Contact> contacts;
    contacts.clear();

    // One broadphase query for all the body's wheel rays instead of a walk of the whole tree per ray.
    thread_local std::vector<btVector3> rayFrom, rayTo;
    thread_local std::vector<const btCollisionObject*> candidates;
    rayFrom.clear();
    rayTo.clear();
    candidates.clear();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (PhysicsWheel* wp : b.wheels) {
        PhysicsWheel& w = *wp;
        const float r = std::max(0.01f, finiteOr(w.radius, 0.34f));
        const float D = std::max(0.0f, finiteOr(w.suspensionDistance, 0.0f));
        glm::vec3 hp = hardPoint(w, b);
        if (hp != w.hardPoint_) {
            w.hardPoint_ = hp;
            b.sprungDirty = true;
        }
        const btVector3 P = T * toBt(hp - b.com);
        const btVector3 to = P - up * (D + r);
        rayFrom.push_back(P);
        rayTo.push_back(to);
        lo.setMin(P);
        lo.setMin(to);
        hi.setMax(P);
        hi.setMax(to);
    }
    if (!b.wheels.empty()) {
        Candidates found(candidates);
        world.getBroadphase()->aabbTest(lo, hi, found);
    }

    std::size_t wheelIndex = 0;
    for (PhysicsWheel* wp : b.wheels) {
        PhysicsWheel& w = *wp;
        const float r = std::max(0.01f, finiteOr(w.radius, 0.34f));
        const float D = std::max(0.0f, finiteOr(w.suspensionDistance, 0.0f));
        const float target = std::clamp(finiteOr(w.suspensionSpring.targetPosition, 0.5f), 0.0f, 1.0f);
        const float k = std::max(0.0f, finiteOr(w.suspensionSpring.spring, 0.0f));
        const float c = std::max(0.0f, finiteOr(w.suspensionSpring.damper, 0.0f));
        const float inertia = 0.5f * std::max(0.1f, finiteOr(w.mass, 20.0f)) * r * r;
        const float motor = finiteOr(w.motorTorque, 0.0f);
        const float brake = std::max(0.0f, std::isnan(w.brakeTorque) ? 0.0f : w.brakeTorque);
        w.lastSteer_ = w.steerAngle;
        w.lastBrake_ = w.brakeTorque;

        const btVector3 P = rayFrom[wheelIndex];
        const float length = D + r;
        const btVector3 to = rayTo[wheelIndex];
        ++wheelIndex;
        WheelRay ray(P, to, &body);
        castAmong(candidates, P, to, ray);

        // Spin from motor and damping (implicit), then the brake, which only ever stops the wheel.
        const float omega0 = w.omega_;
        float omega = (w.omega_ + h * motor / inertia) / (1.0f + h * std::max(0.0f, finiteOr(w.wheelDampingRate, 0.0f)) / inertia);
        bool locked = false;
        if (brake > 0.0f) {
            const float stop = h * brake / inertia;
            if (std::fabs(omega) <= stop) {
                omega = 0.0f;
                locked = true;
            } else {
                omega -= std::copysign(stop, omega);
            }
        }
        w.omega_ = omega;

        if (!ray.hasHit()) {
            w.grounded_ = false;
            w.hit_ = WheelHit{};
            w.travel_ = D;
            continue;
        }
        const float hit = ray.m_closestHitFraction * length;
        btVector3 n = exactNormal(ray.m_collisionObject, ray.childIndex, ray.m_hitPointWorld, ray.m_hitNormalWorld);
        n = n.length2() > 1e-12f ? n.normalized() : up;
        const btVector3 C = ray.m_hitPointWorld;
        btRigidBody* ground = nullptr;
        if (btRigidBody* g = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject)); g && !g->isStaticOrKinematicObject()) {
            ground = g;
            ground->activate();  // it takes our reaction impulses, so it must move with them
        }
        const btVector3 vGround = groundVelocity(ray.m_collisionObject, C);
        const btVector3 rG = ground ? C - ground->getCenterOfMassPosition() : btVector3(0, 0, 0);

        const float travel = std::clamp(hit - r, 0.0f, D);
        const float x = D - travel;
        const btVector3 A = P - up * ((1.0f - target) * D + r - finiteOr(w.forceAppPointDistance, 0.0f));
        const btVector3 rA = A - com;

        // Tyre frame on the ground plane.
        const btVector3 steered = bodyForward.rotate(up, glm::radians(finiteOr(w.steerAngle, 0.0f)));
        btVector3 f = steered - n * steered.dot(n);
        if (f.length2() < 1e-8f) f = n.cross(basis.getColumn(0)).cross(n);
        f.normalize();
        const btVector3 s = n.cross(f).normalized();

        // Slips from the state at the start of the step.
        const btVector3 vA0 = startVelocity(rA) - vGround;
        const float vf0 = vA0.dot(f), vs0 = vA0.dot(s);
        const float wr0 = omega0 * r;
        const float forwardSlip = (wr0 - vf0) / std::max({std::fabs(vf0), std::fabs(wr0), 1.0f});
        const float sidewaysSlip = std::atan(vs0 / (std::fabs(vf0) + 1.0f));
        // Where this step's torques and forces would take the slips if the tyre gave nothing back.
        const btVector3 vA1 = vA0 + dv + dw.cross(rA);
        const float vf1 = vA1.dot(f), vs1 = vA1.dot(s);
        const float wr1 = omega * r;
        const float forwardSlip1 = (wr1 - vf1) / std::max({std::fabs(vf1), std::fabs(wr1), 1.0f});
        const float sidewaysSlip1 = std::atan(vs1 / (std::fabs(vf1) + 1.0f));
        const float slowness = std::max(std::sqrt(vf0 * vf0 + vs0 * vs0), std::fabs(wr0 - vf0));
        const float grip = std::clamp((kStaticBelow + kStaticFade - slowness) / kStaticFade, 0.0f, 1.0f);
        const WheelFrictionCurve& fc = w.forwardFriction;
        const WheelFrictionCurve& sc = w.sidewaysFriction;
        const float muF = std::max({0.0f, sweptFriction(fc, forwardSlip, forwardSlip1), grip * fc.extremumValue * fc.stiffness});
        const float muS = std::max({0.0f, sweptFriction(sc, sidewaysSlip, sidewaysSlip1), grip * sc.extremumValue * sc.stiffness});

        // Suspension.
        const btVector3 vP = startVelocity(P - com) - vGround;
        const float xdot = -vP.dot(up);
        float F = std::max(0.0f, w.sprung_ * gravity + k * (x - target * D)) + c * xdot;
        F = std::max(F, 0.0f);
        float load = F * std::max(0.0f, n.dot(up));
        const float denN = body.computeImpulseDenominator(A, n) + (ground ? ground->computeImpulseDenominator(C, n) : 0.0f);
        if (load > 0.0f) {
            body.applyImpulse(n * (load * h), rA);
            if (ground) ground->applyImpulse(-n * (load * h), rG);
        }
        if (travel <= 0.0f && denN > 0.0f) {
            // Bump stop: no further closing at full compression.
            const btVector3 v = body.getVelocityInLocalPoint(rA) + dv + dw.cross(rA) - groundVelocity(ray.m_collisionObject, C);
            const float closing = -v.dot(n);
            if (closing > 0.0f) {
                const float j = closing / denN;
                body.applyImpulse(n * j, rA);
                if (ground) ground->applyImpulse(-n * j, rG);
                load += j / h;
            }
        }

        Contact ct;
        ct.wheel = &w;
        ct.ground = ground;
        ct.rA = rA;
        ct.rG = rG;
        ct.vGround = vGround;
        ct.f = f;
        ct.s = s;
        ct.load = load;
        ct.muF = muF;
        ct.muS = muS;
        ct.peakF = std::max(muF, peakFriction(fc)) * load * h;
        ct.peakS = std::max(muS, peakFriction(sc)) * load * h;
        const float groundF = ground ? ground->computeImpulseDenominator(C, f) : 0.0f;
        const float groundS = ground ? ground->computeImpulseDenominator(C, s) : 0.0f;
        ct.kF = 1.0f / std::max(1e-9f, body.computeImpulseDenominator(A, f) + groundF);
        ct.kS = 1.0f / std::max(1e-9f, body.computeImpulseDenominator(A, s) + groundS);
        ct.locked = locked;
        ct.brakeImpulse = brake * h / r;
        ct.radius = r;
        ct.inertia = inertia;
        ct.maxF = ct.muF * ct.load * h;
        ct.maxS = ct.muS * ct.load * h;
        if (locked) ct.maxF = std::min(ct.maxF, ct.brakeImpulse);
        ct.freeDenominator = 1.0f / ct.kF + ct.radius * ct.radius / ct.inertia;
        contacts.push_back(ct);

        w.grounded_ = true;
        w.travel_ = travel;
        WheelHit& wh = w.hit_;
        wh.point = toGlm(C);
        wh.normal = toGlm(n);
        wh.forwardDir = toGlm(f);
        wh.sidewaysDir = toGlm(s);
        wh.force = load;
        wh.forwardSlip = forwardSlip;
        wh.sidewaysSlip = sidewaysSlip;
        ColliderRecord* touched = colliderAt(ray.m_collisionObject, ray.childIndex);
        Component* collider = touched ? static_cast<Component*>(touched->component) : nullptr;
        if (wh.collider.get() != collider) wh.collider = collider;  // a new reference costs a shared count
    }

    for (int pass = 0; pass < kPasses && !contacts.empty(); ++pass) {
        for (Contact& ct : contacts) {
            PhysicsWheel& w = *ct.wheel;
            btVector3 v = body.getVelocityInLocalPoint(ct.rA) + dv + dw.cross(ct.rA);
            if (ct.ground) v -= ct.ground->getVelocityInLocalPoint(ct.rG);
            else v -= ct.vGround;
            const float vf = v.dot(ct.f), vs = v.dot(ct.s);
            const float maxF = ct.maxF, maxS = ct.maxS;
            const float dF = ct.locked ? -vf * ct.kF : -(vf - w.omega_ * ct.radius) / ct.freeDenominator;
            const float dS = -vs * ct.kS;
            float jF = std::clamp(ct.jF + dF, -maxF, maxF);
            float jS = std::clamp(ct.jS + dS, -maxS, maxS);
            // The friction ellipse is drawn with the curves' peaks: a direction that needs almost nothing (its
            // curve near zero slip) must not use up the other one.
            if (ct.peakF > 0.0f && ct.peakS > 0.0f) {
                const float e = (jF / ct.peakF) * (jF / ct.peakF) + (jS / ct.peakS) * (jS / ct.peakS);
                if (e > 1.0f) {
                    const float scale = 1.0f / std::sqrt(e);
                    jF *= scale;
                    jS *= scale;
                }
            }
            const float deltaF = jF - ct.jF, deltaS = jS - ct.jS;
            ct.jF = jF;
            ct.jS = jS;
            const btVector3 impulse = ct.f * deltaF + ct.s * deltaS;
            body.applyImpulse(impulse, ct.rA);
            if (ct.ground) ct.ground->applyImpulse(-impulse, ct.rG);
            if (!ct.locked) w.omega_ -= deltaF * ct.radius / ct.inertia;
        }
    }

    for (PhysicsWheel* wp : b.wheels) {
        PhysicsWheel& w = *wp;
        w.angle_ = std::fmod(w.angle_ + w.omega_ * h, 6.2831853f);
    }
}

}  // namespace sk
