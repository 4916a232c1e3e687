#include "game/vehicle/Controller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/math/Format.h"
#include "engine/math/Math.h"
#include "game/effects/EffectAnimation.h"
#include "game/effects/SkidMarks.h"
#include "game/vehicle/InputManager.h"

namespace sk {

namespace {

constexpr float kMsToMph = 2.2369363f;
constexpr float kMsToKph = 3.6f;
constexpr float kMsToSpeedo = 4.0f;
// A body at rest never reads exactly zero velocity (the solver leaves ~1e-7 m/s), so anything slower than this counts
// as standing still; its direction is noise and no angle is taken from it.
constexpr float kStandingSpeed = 0.05f;  // m/s

// Inputs from buttons and scripts may be anything; a NaN would poison every torque, so it counts as no input.
float clampInput(float v, float lo, float hi) {
    if (std::isnan(v)) return 0.0f;
    return v < lo ? lo : (v > hi ? hi : v);
}

// A NaN input counts as no input.
bool nonZero(float v) { return !std::isnan(v) && v != 0.0f; }

RigidBody& bodyOf(const PhysicsWheel& w) {
    RigidBody* b = w.attachedRigidbody();
    if (!b) throw MissingReferenceError("the wheel is not attached to a rigid body");
    return *b;
}

}  // namespace

int Controller::NoOfGears = 5;

void Controller::describe(Builder<Controller>& t) {
    t.field("m_CarDriveType", &Controller::m_CarDriveType)
        .field("m_PhysicsWheels", &Controller::m_PhysicsWheels)
        .field("m_WheelMeshes", &Controller::m_WheelMeshes)
        .field("m_CentreOfMassOffset", &Controller::m_CentreOfMassOffset)
        .field("m_MaximumSteerAngle", &Controller::m_MaximumSteerAngle)
        .field("m_SteerHelper", &Controller::m_SteerHelper)
        .field("m_TractionControl", &Controller::m_TractionControl)
        .field("m_FullTorqueOverAllWheels", &Controller::m_FullTorqueOverAllWheels)
        .field("m_ReverseTorque", &Controller::m_ReverseTorque)
        .field("m_MaxHandbrakeTorque", &Controller::m_MaxHandbrakeTorque)
        .field("m_Downforce", &Controller::m_Downforce)
        .field("m_SpeedType", &Controller::m_SpeedType)
        .field("m_Topspeed", &Controller::m_Topspeed)
        .staticField("NoOfGears", &Controller::NoOfGears)
        .field("m_RevRangeBoundary", &Controller::m_RevRangeBoundary)
        .field("m_SlipLimit", &Controller::m_SlipLimit)
        .field("m_BrakeTorque", &Controller::m_BrakeTorque)
        .field("speedNum", &Controller::speedNum)
        .field("thrust", &Controller::thrust)
        .field("m_DriftAssist", &Controller::m_DriftAssist)
        .field("m_DriftAngle", &Controller::m_DriftAngle)
        .property("IM", &Controller::inputManager)
        .property("m_SteerAngle", &Controller::CurrentSteerAngle)
        .property("m_GearNum", &Controller::gearNum)
        .property("m_GearFactor", &Controller::gearFactor)
        .property("m_OldRotation", &Controller::oldRotation)
        .property("m_CurrentTorque", &Controller::currentTorque)
        .property("m_CarBody", &Controller::carBody)
        .property("MaxSpeed", &Controller::maxSpeed)
        .property("BrakeInput", &Controller::BrakeInput)
        .property("CurrentSteerAngle", &Controller::CurrentSteerAngle)
        .property("CurrentSpeed", &Controller::CurrentSpeed)
        .property("Revs", &Controller::Revs)
        .property("AccelInput", &Controller::AccelInput)
        .property("speedoMetarCurrentSpeed", &Controller::speedoMetarCurrentSpeed);
}

// --- lifecycle ------------------------------------------------------------------------------------------------

void Controller::onStart() {
    IM.reset(getComponent<InputManager>());
    bodyOf(wheel(0)).setCenterOfMass(m_CentreOfMassOffset);
    // Any handbrake input at all locks the rear wheels.
    m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
    m_CarBody.reset(getComponent<RigidBody>());
    m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
}

void Controller::onPhysicsStep() {
    driftCar();
    Drifting();
    DriftAssist();
}

void Controller::onFrame() {
    // The label shows a whole number: format it only when that number changes (a headless run spends real time
    // here otherwise). Values near a half are formatted every time, so rounding is always the formatter's own.
    float v = speedoMetarCurrentSpeed();
    float nearest = std::round(v);
    long long shown = v >= 0.0f && v < 1e5f && std::abs(v - nearest) < 0.45f ? static_cast<long long>(nearest) : -1;
    if (shown >= 0 && shown == m_ShownSpeed && speedNum.get() == m_ShownLabel) return;
    speedNum->text = formatNumber(v, "000");
    m_ShownSpeed = shown;
    m_ShownLabel = speedNum.get();
}

// --- driving --------------------------------------------------------------------------------------------------

void Controller::Move(float steering, float accel, float footbrake, float handbrake, float Boost) {
    for (int i = 0; i < 4; ++i) {
        glm::vec3 pos;
        glm::quat rot;
        wheel(i).getWorldPose(pos, rot);
        wheelMesh(i).transform().setPositionAndRotation(pos, rot);
    }

    steering = clampInput(steering, -1.0f, 1.0f);
    m_AccelInput = accel = clampInput(accel, 0.0f, 1.0f);
    m_BrakeInput = footbrake = 0.0f - clampInput(footbrake, -1.0f, 0.0f);  // 0 - x: no -0 for "no brake"
    handbrake = clampInput(handbrake, 0.0f, 1.0f);
    Boost = clampInput(Boost, 0.0f, 1.0f);

    m_SteerAngle = steering * m_MaximumSteerAngle;
    wheel(0).steerAngle = m_SteerAngle;
    wheel(1).steerAngle = m_SteerAngle;

    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();

    // Overwrites what ApplyDrive gave the rear pair: with the handbrake off the foot brake acts on the front only.
    float rearBrake = handbrake > 0.0f ? handbrake * m_MaxHandbrakeTorque : 0.0f;
    wheel(2).brakeTorque = rearBrake;
    wheel(3).brakeTorque = rearBrake;

    if (Boost > 0.0f) m_CarBody->addForce(forward() * thrust);

    CalculateRevs();
    GearChanging();
    AddDownForce();
    TractionControl();
}

void Controller::SteerHelper() {
    for (int i = 0; i < 4; ++i) {
        const glm::vec3 n = wheel(i).groundHit().normal;
        // A wheel in the air: leave the velocity and the reference yaw alone.
        if (glm::dot(n, n) < 1e-10f) return;
    }
    float yaw = yawOf(m_CarBody->rotation());
    // A jump across 0/360, or a big turn made while airborne, is not a steering turn.
    if (std::abs(m_OldRotation - yaw) < 10.0f) {
        float turn = (yaw - m_OldRotation) * m_SteerHelper;
        m_CarBody->setVelocity(rotateAroundY(m_CarBody->velocity(), turn));
    }
    m_OldRotation = yaw;
}

void Controller::ApplyDrive(float accel, float footbrake) {
    // Reverse torque lasts only as long as the reverse input: a wheel outside the drive that no reverse writes this
    // step would otherwise keep pulling backwards after the brake is released.
    // A torque someone else has set since is theirs and stays.
    for (int i = 0; i < 4; ++i) {
        float& reversed = m_ReverseWritten[static_cast<std::size_t>(i)];
        if (reversed != 0.0f && wheel(i).motorTorque == reversed) wheel(i).motorTorque = 0.0f;
        reversed = 0.0f;
    }
    switch (m_CarDriveType) {
        case CarDriveType::FrontWheelDrive:
            wheel(1).motorTorque = wheel(0).motorTorque = m_CurrentTorque * 0.5f * accel;
            break;
        case CarDriveType::RearWheelDrive:
            wheel(3).motorTorque = wheel(2).motorTorque = m_CurrentTorque * 0.5f * accel;
            break;
        case CarDriveType::FourWheelDrive:
            for (int i = 0; i < 4; ++i) wheel(i).motorTorque = m_CurrentTorque * 0.25f * accel;
            break;
    }
    for (int i = 0; i < 4; ++i) {
        PhysicsWheel& w = wheel(i);
        if (CurrentSpeed() > 5.0f && angleBetween(forward(), m_CarBody->velocity()) < 50.0f) {
            w.brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0.0f) {
            // Standing or rolling backwards: the brake input reverses, on every wheel whatever the drive.
            w.brakeTorque = 0.0f;
            w.motorTorque = -m_ReverseTorque * footbrake;
            m_ReverseWritten[static_cast<std::size_t>(i)] = w.motorTorque;
        }
    }
}

void Controller::CapSpeed() {
    float factor;
    switch (m_SpeedType) {
        case SpeedType::MPH: factor = kMsToMph; break;
        case SpeedType::KPH: factor = kMsToKph; break;
        default: return;
    }
    glm::vec3 v = m_CarBody->velocity();
    float length = glm::length(v);
    if (length * factor > m_Topspeed) {
        glm::vec3 dir = length > 1e-5f ? v / length : glm::vec3(0.0f);
        m_CarBody->setVelocity(dir * (m_Topspeed / factor));
    }
}

void Controller::AddDownForce() {
    RigidBody& body = bodyOf(wheel(0));
    body.addForce(-upOf(m_CarBody->rotation()) * m_Downforce * glm::length(body.velocity()));
}

void Controller::TractionControl() {
    auto check = [this](int i) {
        AdjustTorque(wheel(i).groundHit().forwardSlip);  // no contact leaves a zero record: slip 0
    };
    switch (m_CarDriveType) {
        case CarDriveType::FrontWheelDrive: check(0); check(1); break;
        case CarDriveType::RearWheelDrive: check(2); check(3); break;
        case CarDriveType::FourWheelDrive: for (int i = 0; i < 4; ++i) check(i); break;
    }
}

void Controller::AdjustTorque(float forwardSlip) {
    // A NaN slip fails the comparison and counts as below the limit.
    if (forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0.0f) {
        m_CurrentTorque -= 10.0f * m_TractionControl;
    } else {
        m_CurrentTorque += 10.0f * m_TractionControl;
        if (m_CurrentTorque > m_FullTorqueOverAllWheels) m_CurrentTorque = m_FullTorqueOverAllWheels;
    }
}

// --- gearbox and revs -----------------------------------------------------------------------------------------

float Controller::CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }

float Controller::ULerp(float from, float to, float value) { return (1.0f - value) * from + value * to; }

void Controller::CalculateGearFactor() {
    float r = 1.0f / static_cast<float>(NoOfGears);
    float lo = r * static_cast<float>(m_GearNum);
    float hi = r * static_cast<float>(m_GearNum + 1);
    float target = lo == hi ? 0.0f : clamp01((std::abs(CurrentSpeed() / MaxSpeed) - lo) / (hi - lo));
    m_GearFactor += (target - m_GearFactor) * clamp01(Time::deltaTime() * 5.0f);
}

void Controller::CalculateRevs() {
    CalculateGearFactor();
    float a = static_cast<float>(m_GearNum) / static_cast<float>(NoOfGears);
    float low = ULerp(0.0f, m_RevRangeBoundary, CurveFactor(a));
    float high = ULerp(m_RevRangeBoundary, 1.0f, a);
    m_Revs = ULerp(low, high, m_GearFactor);
}

void Controller::GearChanging() {
    float f = std::abs(CurrentSpeed() / MaxSpeed);
    float r = 1.0f / static_cast<float>(NoOfGears);
    float up = r * static_cast<float>(m_GearNum + 1);
    float down = r * static_cast<float>(m_GearNum);
    if (m_GearNum > 0 && f < down) --m_GearNum;
    if (f > up && m_GearNum < NoOfGears - 1) ++m_GearNum;
}

// --- drift handling -------------------------------------------------------------------------------------------

void Controller::driftCar() {
    // One smoothing state per step, shared by every smoothing call of the step.
    float smoothing = 0.0f;
    for (int k = 2; k < static_cast<int>(m_PhysicsWheels.size()); ++k) frictionPass(k, smoothing);
    driftDrag();
}

// One pass over the rear template wheel k. Every copy reads wheel k afresh, so a write to k earlier in the pass
// is seen by the copies after it; in the softening branches the pass for wheel 3 therefore smooths further.
void Controller::frictionPass(int k, float& smoothing) {
    // Drift mode owns the tyres: Drifting() loosens them after this.
    if (EffectAnimation::drifting) return;
    const InputManager& im = *IM;
    const PhysicsWheel& source = wheel(k);
    const float dt = Time::deltaTime();

    // Copies k's curve (forward or sideways) into the working copy, lets edit change it, and assigns it to wheel to.
    auto write = [&](bool sideways, int to, auto edit) {
        WheelFrictionCurve& work = sideways ? sidewaysFriction : forwardFriction;
        work = sideways ? source.sidewaysFriction : source.forwardFriction;
        edit(work);
        PhysicsWheel& target = wheel(to);
        (sideways ? target.sidewaysFriction : target.forwardFriction) = work;
    };
    // The rear pair eases towards a loose grip: the tail steps out gradually instead of snapping.
    auto softenRear = [&](float stiffness, bool looseSlip) {
        for (bool sideways : {false, true})
            for (int to : {2, 3})
                write(sideways, to, [&](WheelFrictionCurve& c) {
                    c.stiffness = dampedApproach(c.stiffness, stiffness, smoothing, 2.0f * dt, dt);
                    if (looseSlip) c.extremumSlip = 0.6f;
                });
    };
    auto set = [](float stiffness, float slip) {
        return [=](WheelFrictionCurve& c) {
            c.stiffness = stiffness;
            if (slip >= 0.0f) c.extremumSlip = slip;
        };
    };

    const bool steering = nonZero(im.Steer);
    const float speedo = speedoMetarCurrentSpeed();
    if (im.Brake > 0.0f && steering) {
        softenRear(0.7f, false);                          // handbrake turn
    } else if (im.Accel < 0.0f && steering) {
        softenRear(0.5f, true);                           // braking or reversing into a turn
    } else if (speedo > 100.0f && speedo < 200.0f) {
        m_SteerHelper = 0.6f;                             // fast: the tyres keep what they had
    } else if (speedo > 200.0f) {
        m_SteerHelper = 0.7f;
    } else if (standing() || angleBetween(-forward(), m_CarBody->velocity()) < 50.0f) {
        // Rolling backwards or standing: a neutral grip at the front, and skids count early.
        SkidMarks::skidAt = 0.3f;
        for (bool sideways : {false, true})
            for (int to : {0, 1}) write(sideways, to, set(1.0f, -1.0f));
    } else {
        // Plain driving forward: a firm grip, the rear firmer than the front.
        m_SteerHelper = 0.3f;
        SkidMarks::skidAt = 0.7f;
        for (bool sideways : {false, true})
            for (int to : {0, 1}) write(sideways, to, set(1.5f, 0.2f));
        for (int to : {2, 3}) write(false, to, set(2.0f, 0.2f));
        for (int to : {2, 3}) write(true, to, set(1.8f, 0.2f));
    }
}

// Braking and the handbrake slow the body; coasting on the ground adds a light drag, the air none.
void Controller::driftDrag() {
    const InputManager& im = *IM;
    RigidBody& body = *m_CarBody;
    float drag = 0.0f;
    if (im.Accel < 0.0f && (standing() || angleBetween(forward(), body.velocity()) < 50.0f)) drag = 0.8f;
    else if (im.Brake > 0.0f) drag = 0.8f;
    else if (wheel(0).isGrounded()) drag = nonZero(im.Accel) ? 0.0f : 0.3f;
    body.setDrag(drag);
}

// Drift mode: every tyre slides early and holds little sideways; the forward stiffness stays as it was.
void Controller::Drifting() {
    if (!EffectAnimation::drifting) return;
    for (int i = 0; i < static_cast<int>(m_PhysicsWheels.size()); ++i) {
        PhysicsWheel& w = wheel(i);
        forwardFriction = w.forwardFriction;
        forwardFriction.extremumSlip = 0.6f;
        w.forwardFriction = forwardFriction;
        sidewaysFriction = w.sidewaysFriction;
        sidewaysFriction.stiffness = 0.6f;
        sidewaysFriction.extremumSlip = 0.6f;
        w.sidewaysFriction = sidewaysFriction;
    }
}

// A PD law on the body's slip angle: it pulls the slip towards m_DriftAngle on the side the slide already
// leans (or, from straight, the side steered) and damps how fast the slip changes. The slip's rate is the
// velocity's turn rate less the yaw rate, so a steady circle at the held angle needs no correction at all.
void Controller::DriftAssist() {
    constexpr float kMinSpeed = 5.0f;     // m/s: slower than this there is no slide to hold
    constexpr float kStiffness = 30.0f;   // 1/s^2 per radian of slip error, at full assist
    constexpr float kDamping = 9.0f;      // 1/s per radian per second of slip rate
    constexpr float kMaxYawAccel = 12.0f; // rad/s^2
    const InputManager& im = *IM;
    RigidBody& body = *m_CarBody;
    const glm::vec3 v = body.velocity(), f = forward();
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    const bool handbrakeTurn = im.Brake > 0.0f && nonZero(im.Steer);
    // Lifting off with the wheel straight lets the slide die: the driver holds it with power or steering.
    const bool driving = nonZero(im.Steer) || im.Accel > 0.0f;
    const bool on = m_DriftAssist > 0.0f && (EffectAnimation::drifting || handbrakeTurn) && driving && flat > kMinSpeed &&
                    wheel(0).isGrounded() && wheel(2).isGrounded();
    const float course = std::atan2(v.x, v.z) * kRadToDeg;
    const float dt = Time::deltaTime();
    const float courseRate = m_Assisting && dt > 0.0f ? deltaAngle(m_LastCourse, course) * kDegToRad / dt : 0.0f;
    m_LastCourse = course;
    m_Assisting = on;
    if (!on) return;

    const float slip = deltaAngle(std::atan2(f.x, f.z) * kRadToDeg, course);  // + : the velocity right of the nose
    // The side of the slide: the tail out to the left in a right-hander reads a negative slip.
    float side = 0.0f;
    if (std::abs(slip) > 5.0f) side = slip > 0.0f ? 1.0f : -1.0f;
    else if (nonZero(im.Steer)) side = im.Steer > 0.0f ? -1.0f : 1.0f;
    if (side == 0.0f) return;
    const float error = (slip - side * m_DriftAngle) * kDegToRad;
    const float slipRate = courseRate - body.angularVelocity().y;
    const float accel = std::clamp(m_DriftAssist * (kStiffness * error + kDamping * slipRate), -kMaxYawAccel, kMaxYawAccel);
    body.addTorque(glm::vec3(0.0f, accel, 0.0f), ForceMode::Acceleration);
}

// --- speeds and partners --------------------------------------------------------------------------------------

// The body's own pose, not the Transform: with interpolation on, the Transform lags the physics for drawing.
glm::vec3 Controller::forward() const { return forwardOf(m_CarBody->rotation()); }

float Controller::speedMs() const { return glm::length(m_CarBody->velocity()); }

bool Controller::standing() const { return speedMs() < kStandingSpeed; }

float Controller::CurrentSpeed() const { return speedMs() * kMsToMph; }

float Controller::speedoMetarCurrentSpeed() const { return speedMs() * kMsToSpeedo; }

PhysicsWheel& Controller::wheel(int i) const {
    if (static_cast<std::size_t>(i) >= m_PhysicsWheels.size()) throw MissingReferenceError("m_PhysicsWheels has fewer than four wheels");
    return *m_PhysicsWheels[static_cast<std::size_t>(i)];
}

Object& Controller::wheelMesh(int i) const {
    if (static_cast<std::size_t>(i) >= m_WheelMeshes.size()) throw MissingReferenceError("m_WheelMeshes has fewer than four meshes");
    return *m_WheelMeshes[static_cast<std::size_t>(i)];
}

}  // namespace sk
