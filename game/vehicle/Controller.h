#pragma once
// game/vehicle: the player car — drive model, gearbox and revs, drift handling, input collection, suspension tuning,
// brake lights.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/WheelFrictionCurve.h"
#include "engine/ui/Text.h"

namespace sk {

class InputManager;

SK_ENUM(CarDriveType, FrontWheelDrive, RearWheelDrive, FourWheelDrive)
SK_ENUM(SpeedType, MPH, KPH)

// The drive model of the player's car. InputManager calls Move once per physics step; Move turns throttle,
// steering, brakes and boost into steer angle, motor and brake torque on the four wheels and runs the aids
// (steering aid, speed cap, downforce, traction control), then the revs and the gear. Its own physics step is the
// drift handling: the tyre grip, the steering aid and the body's drag follow what the driver does.
// Wheels 0 and 1 are the front pair (steered), 2 and 3 the rear pair (handbrake).
class Controller : public Component {
    SK_COMPONENT(Controller)
public:
    CarDriveType m_CarDriveType = CarDriveType::FourWheelDrive;      // which wheels get motor torque
    std::vector<Ref<PhysicsWheel>> m_PhysicsWheels{4};                // front pair first, then the rear pair
    std::vector<Ref<Object>> m_WheelMeshes{4};                        // entry i is the visible wheel of physics wheel i
    glm::vec3 m_CentreOfMassOffset{0.0f};                             // m, body-local, given to the body at set-up
    float m_MaximumSteerAngle = 0.0f;                                 // degrees at full steering input
    float m_SteerHelper = 0.0f;                                       // 0..1, share of the yaw change given to the velocity
    float m_TractionControl = 0.0f;                                   // 0..1; torque moved per wheel check is 10 x this
    float m_FullTorqueOverAllWheels = 0.0f;                           // N·m shared out over the driven wheels
    float m_ReverseTorque = 0.0f;                                     // N·m per wheel at full reverse
    float m_MaxHandbrakeTorque = 0.0f;                                // N·m; set-up replaces it with the largest float
    float m_Downforce = 100.0f;                                       // N per m/s of speed
    SpeedType m_SpeedType = SpeedType::MPH;                           // unit of m_Topspeed
    float m_Topspeed = 200.0f;                                        // speed cap, in m_SpeedType
    static int NoOfGears;                                             // gears of every car (5)
    float m_RevRangeBoundary = 1.0f;                                  // shapes each gear's revs range
    float m_SlipLimit = 0.0f;                                         // forward slip at which traction control cuts in
    float m_BrakeTorque = 0.0f;                                       // N·m per wheel at full foot brake
    Ref<Text> speedNum;                                               // HUD speed label
    float thrust = 1000.0f;                                           // N along the car's forward axis while boosting
    // Our drift assist, 0 = off. While a slide is on (drift mode, or a handbrake turn) it turns the body towards a
    // held slip angle with a yaw acceleration, the way a drift car's gyro counter-steers for its driver, so a
    // slide can be held on keys. It touches no tyre, input or drag.
    float m_DriftAssist = 0.0f;                                       // 0..1, share of the full correction
    float m_DriftAngle = 35.0f;                                       // degrees of body slip the assist holds

    static void describe(Builder<Controller>& t);

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;

    // One physics step of driving. footbrake takes the throttle axis again: negative values brake or reverse.
    void Move(float steering, float accel, float footbrake, float handbrake, float Boost);

    float BrakeInput() const { return m_BrakeInput; }            // 0..1, from the last Move
    float CurrentSteerAngle() const { return m_SteerAngle; }     // degrees
    float CurrentSpeed() const;                                  // mph
    float Revs() const { return m_Revs; }                        // 0..1
    float AccelInput() const { return m_AccelInput; }            // 0..1, from the last Move
    float speedoMetarCurrentSpeed() const;                       // m/s x 4, the HUD unit

    int gearNum() const { return m_GearNum; }
    float gearFactor() const { return m_GearFactor; }
    float currentTorque() const { return m_CurrentTorque; }
    float oldRotation() const { return m_OldRotation; }
    float maxSpeed() const { return MaxSpeed; }
    Ref<InputManager> inputManager() const { return IM; }
    Ref<RigidBody> carBody() const { return m_CarBody; }

    // Traction control's rule for one driven wheel: take torque away while it spins, give it back otherwise.
    void AdjustTorque(float forwardSlip);

    static float CurveFactor(float factor);
    static float ULerp(float from, float to, float value);

private:
    void SteerHelper();
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void AddDownForce();
    void TractionControl();
    void CalculateGearFactor();
    void CalculateRevs();
    void GearChanging();
    void driftCar();
    void Drifting();
    void frictionPass(int k, float& smoothing);
    void driftDrag();
    void DriftAssist();

    PhysicsWheel& wheel(int i) const;
    Object& wheelMesh(int i) const;
    float speedMs() const;
    bool standing() const;  // slower than the solver's rest noise
    glm::vec3 forward() const;

    Ref<InputManager> IM;
    WheelFrictionCurve forwardFriction;   // working copies for the drift handling
    WheelFrictionCurve sidewaysFriction;
    float m_SteerAngle = 0.0f;
    int m_GearNum = 0;
    float m_GearFactor = 0.0f;
    float m_OldRotation = 0.0f;
    float m_CurrentTorque = 0.0f;
    Ref<RigidBody> m_CarBody;
    float m_BrakeInput = 0.0f;
    float MaxSpeed = 150.0f;  // mph at which the top gear's range ends
    float m_Revs = 0.0f;
    float m_AccelInput = 0.0f;
    float m_LastCourse = 0.0f;  // degrees, the velocity's heading at the last assist step
    bool m_Assisting = false;
    std::array<float, 4> m_ReverseWritten{};  // N·m the reverse gave each wheel last step, 0 where it gave none
};

}  // namespace sk
