#pragma once
// game/effects: the car's skids — tyre marks, smoke, squeal and camera shake; in the drift arena, the earnings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace sk {

class AudioClip;
class AudioSource;
class Controller;
class EffectAnimation;
class Material;
class ParticleSystem;
class PhysicsWheel;
class Text;
class TrailRenderer;

// Each physics step samples one wheel's ground contact: a slide at or past skidAt, or hard braking, is a skid,
// which lays marks (unless it began on terrain), smokes, squeals and shakes the camera. All marks share SkidMat,
// whose alpha snaps to 0.5 when a skid starts and fades while none is in progress. In scene "Drift" each second
// of a fast slide pays addCurrency into the stored balance.
class SkidMarks : public Component {
    SK_COMPONENT(SkidMarks)
public:
    float currentfrictionvalue = 0.0f;        // |sideways slip| of the sampled wheel, radians; 0 without contact
    static inline float skidAt = 0.5f;        // slip at which a slide counts as a skid and earns
    Ref<Text> CurrencyText;                   // HUD label: the stored balance
    Ref<Text> Displaytext;                    // HUD label: the running drift total
    Ref<AudioSource> brake;                   // brake squeal
    Ref<Controller> controller;               // the scene's car controller, found at set-up
    std::vector<Ref<TrailRenderer>> tireMarks;
    std::vector<Ref<ParticleSystem>> tireSmoke;
    Ref<PhysicsWheel> colliders;              // the one wheel whose contact is sampled
    bool tiremarksFlag = false;               // a skid is in progress
    std::shared_ptr<Material> SkidMat;        // shared by every mark trail
    Color alphacolor;                         // SkidMat's colour at set-up; only the alpha changes afterwards
    static inline bool terraintrigged = false;  // the car is inside a "Terrain" volume
    Color dirtColor{0.33f, 0.27f, 0.23f, 0.5f};  // smoke colour on terrain
    float CurrentCurrency = 0.0f;             // running balance while drifting, seeded from the store
    Ref<EffectAnimation> Anim;                // the HUD's effects, found at set-up
    std::shared_ptr<AudioClip> waterSplash;   // splash sound
    Ref<AudioSource> watersplashsound;        // made on the car at set-up; plays waterSplash
    std::int32_t addCurrency = 10;            // currency per second of qualifying slide, by car at set-up

    static void describe(Builder<SkidMarks>& t);

    void onStart() override;
    void onPhysicsStep() override;
    void onFrame() override;
    void onTriggerEnter(Component& otherCollider) override;
    void onTriggerExit(Component& otherCollider) override;

    // Earning rate of the car with this index in the garage's order.
    static std::int32_t rateFor(int selectedVehicle);
    // The skid rule: a slide at or past the threshold, or the drag of braking at speed, with the wheel touching.
    static bool isSkidding(float slip, float threshold, bool touching, float drag, float speedometer);

private:
    void checkDrift();
    void StartEmitting();
    void StopEmitting();
    void StartSmoke();
    void StopSmoke();
    void DisplayCoin();

    bool seeded_ = false;  // set-up has read the stored balance
    // The two labels as last written and what they were written from: most frames neither number moves, and
    // formatting them again would give the same text.
    bool shown_ = false;
    float shownTotal_ = 0.0f;
    std::int32_t shownBalance_ = 0;
    std::string shownTotalText_, shownBalanceText_;
};

}  // namespace sk
