/*
 * Detects skids of the player's car and turns them into marks, smoke, brake sound, camera shake
 * and currency. Each physics step checkDrift reads one wheel's slip and starts or stops the
 * effects; each frame onFrame refreshes the two texts and lets DisplayCoin pay for the slip that
 * the last physics step left in currentfrictionvalue. Trigger volumes set terraintrigged, which
 * decides between marks and dirt-coloured smoke. onStart must come first: it finds the controller
 * and seeds the running total from the store.
 */
#include "game/effects/SkidMarks.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/math/Format.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWheel.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Text.h"
#include "game/camera/CameraController.h"
#include "game/effects/CarEffects.h"
#include "game/effects/EffectAnimation.h"
#include "game/play/GameControl.h"
#include "game/play/PauseMenu.h"
#include "game/vehicle/Controller.h"

namespace sk {

namespace {
constexpr const char* kCurrencyKey = "Currency";
constexpr float kMarkAlpha = 0.5f;        // a fresh mark
constexpr float kFadeRate = 0.8f;         // share of the way to clear per second of physics
constexpr float kBrakeDrag = 0.3f;        // drag above this is the controller's braking
constexpr float kBrakeSpeedometer = 15.0f;
constexpr float kEarnSpeedMph = 20.0f;
constexpr float kSmokeAngle = 50.0f;      // degrees off the heading beyond which a slide throws no smoke
const Color kSmokeColor{0.5f, 0.5f, 0.5f, 1.0f};

Material& need(const std::shared_ptr<Material>& m) {
    if (!m) throw MissingReferenceError("SkidMarks has no SkidMat");
    return *m;
}

// Truncates toward zero, held inside the stored integer's range.
std::int32_t toStored(float v) {
    constexpr float lo = static_cast<float>(std::numeric_limits<std::int32_t>::min());
    // The integer maximum, 2^31 - 1, has no exact float and would round up to 2^31, which is
    // already out of range for the cast below. Floats here are 128 apart, hence 2^31 - 128.
    constexpr float hi = 2147483520.0f;  // the largest float below 2^31
    // Written as a negated comparison so that NaN lands here too and becomes 0; casting it, or a
    // value out of range, would be undefined behaviour.
    if (!(v > lo)) return std::isnan(v) ? 0 : std::numeric_limits<std::int32_t>::min();
    if (v > hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}
}  // namespace

void SkidMarks::describe(Builder<SkidMarks>& t) {
    t.field("currentfrictionvalue", &SkidMarks::currentfrictionvalue)
        .staticField("skidAt", &SkidMarks::skidAt)
        .field("CurrencyText", &SkidMarks::CurrencyText)
        .field("Displaytext", &SkidMarks::Displaytext)
        .field("brake", &SkidMarks::brake)
        .field("controller", &SkidMarks::controller)
        .field("tireMarks", &SkidMarks::tireMarks)
        .field("tireSmoke", &SkidMarks::tireSmoke)
        .field("colliders", &SkidMarks::colliders)
        .field("tiremarksFlag", &SkidMarks::tiremarksFlag)
        .field("SkidMat", &SkidMarks::SkidMat)
        .field("alphacolor", &SkidMarks::alphacolor)
        .staticField("terraintrigged", &SkidMarks::terraintrigged)
        .field("dirtColor", &SkidMarks::dirtColor)
        .field("CurrentCurrency", &SkidMarks::CurrentCurrency)
        .field("Anim", &SkidMarks::Anim)
        .field("waterSplash", &SkidMarks::waterSplash)
        .field("watersplashsound", &SkidMarks::watersplashsound)
        .field("addCurrency", &SkidMarks::addCurrency);
}

// Currency earned per second of drifting. Numbers without a case of their own, 0 to 2 included,
// earn 10.
std::int32_t SkidMarks::rateFor(int selectedVehicle) {
    switch (selectedVehicle) {
        case 3: return 12;
        case 4:
        case 5: return 13;
        case 6: return 15;
        case 7: return 17;
        case 8: return 25;
        case 9: return 20;
        default: return 10;
    }
}

// Either hard braking or sideways slip is enough, provided the wheel is on the ground. With drag
// 0.4 and the speedometer at 20 the car skids even at slip 0; at 10 the braking test fails and
// slip has to reach the threshold, where equality counts.
bool SkidMarks::isSkidding(float slip, float threshold, bool touching, float drag, float speedometer) {
    if (!touching) return false;
    return (drag > kBrakeDrag && speedometer > kBrakeSpeedometer) || slip >= threshold;
}

// --- lifecycle ------------------------------------------------------------------------------------------------

void SkidMarks::onStart() {
    controller.reset(Engine::current().findFirst<Controller>());
    auto* splash = object().addComponent<AudioSource>();
    splash->playOnAwake = false;
    splash->clip = waterSplash;
    watersplashsound.reset(splash);
    // A car without the mark material still earns at its own rate; the marks' steps report the missing material.
    if (SkidMat) alphacolor = SkidMat->color;
    // The running total is a float so that fractions earned per frame add up; the store holds
    // whole units.
    CurrentCurrency = static_cast<float>(Prefs::current().getInt(kCurrencyKey, 0));
    seeded_ = true;
    Anim.reset(Engine::current().findFirst<EffectAnimation>());
    terraintrigged = false;
    addCurrency = rateFor(GameControl::selectedVehicle);
}

void SkidMarks::onPhysicsStep() { checkDrift(); }

void SkidMarks::onFrame() {
    Text& total = *Displaytext;
    // Bit for bit, so that a -0 or a NaN total is formatted as before.
    const bool sameTotal = shown_ && std::memcmp(&CurrentCurrency, &shownTotal_, sizeof(float)) == 0;
    // The text itself is compared as well as the number, so a label changed from elsewhere is
    // written again, while an unchanged one costs no formatting.
    if (!sameTotal || total.text != shownTotalText_) {
        total.text = formatNumber(CurrentCurrency, "0");
        shownTotal_ = CurrentCurrency;
        shownTotalText_ = total.text;
    }
    Text& balanceText = *CurrencyText;
    // Read from the store each frame rather than taken from CurrentCurrency, so changes made to
    // the balance elsewhere show up here.
    const std::int32_t balance = Prefs::current().getInt(kCurrencyKey, 0);
    if (!shown_ || balance != shownBalance_ || balanceText.text != shownBalanceText_) {
        balanceText.text = " " + formatDecimal(balance);
        shownBalance_ = balance;
        shownBalanceText_ = balanceText.text;
    }
    shown_ = true;
    // Runs after the texts are written, so what this frame earns is displayed on the next one.
    DisplayCoin();
}

void SkidMarks::onTriggerEnter(Component& otherCollider) {
    const Object& volume = otherCollider.object();
    if (volume.compareTag("Terrain")) terraintrigged = true;
    if (volume.compareTag("Water")) watersplashsound->play();
}

void SkidMarks::onTriggerExit(Component& otherCollider) {
    if (otherCollider.object().compareTag("Terrain")) terraintrigged = false;
}

// --- skids ----------------------------------------------------------------------------------------------------

void SkidMarks::checkDrift() {
    WheelHit hit;  // stays zero (slip 0, no collider) while the wheel is in the air
    colliders->getGroundHit(hit);
    currentfrictionvalue = std::abs(hit.sidewaysSlip);
    const bool touching = static_cast<bool>(hit.collider);
    const float drag = controller->carBody()->drag;
    if (isSkidding(currentfrictionvalue, skidAt, touching, drag, controller->speedoMetarCurrentSpeed())) {
        CameraController::Shake = true;
        StartEmitting();
        StartSmoke();
    } else {
        // This branch runs on every step without a skid, not just the first, and the fade in
        // StopEmitting depends on that.
        CameraController::Shake = false;
        StopEmitting();
        StopSmoke();
    }
}

void SkidMarks::StartEmitting() {
    // checkDrift calls this on each step of a skid; the flag lets the sound and trails start once.
    if (tiremarksFlag) return;
    brake->play();
    // Set before the terrain return, so that a skid without marks still has its brake sound
    // stopped by StopEmitting.
    tiremarksFlag = true;
    // Decided once per skid: one that begins on terrain lays no marks even after it leaves.
    if (terraintrigged) return;
    alphacolor.a = kMarkAlpha;
    need(SkidMat).setColor({alphacolor.r, alphacolor.g, alphacolor.b, kMarkAlpha});
    for (const auto& trail : tireMarks) trail->emitting = true;
}

void SkidMarks::StopEmitting() {
    // The fade's target is the mark colour at alpha 0. With a step of 0.02 s the share is 0.016,
    // so alpha goes from 0.5 to 0.492 in the first step, and ever more slowly after that.
    alphacolor.a = 0.0f;
    Material& mat = need(SkidMat);
    // Every mark shares the material, so all of them fade together.
    mat.setColor(Color::lerp(mat.color, alphacolor, Time::fixedDeltaTime() * kFadeRate));
    // Comes after the fade, since marks must go on fading long after the skid has ended and the
    // flag has been cleared.
    if (!tiremarksFlag) return;
    for (const auto& trail : tireMarks) trail->emitting = false;
    brake->stop();
    tiremarksFlag = false;
}

void SkidMarks::StartSmoke() {
    const RigidBody& body = *controller->carBody();
    // Compares where the car points with where it moves; at 50 degrees or more the emitters are
    // left as they are.
    if (angleBetween(transform().forward(), body.velocity()) >= kSmokeAngle) return;
    for (const auto& smoke : tireSmoke) {
        smoke->play();
        // Chosen again on each step, so smoke follows a change of ground in mid-skid, whereas the
        // marks keep the decision made at the start.
        smoke->startColor = terraintrigged ? dirtColor : kSmokeColor;
    }
}

void SkidMarks::StopSmoke() {
    for (const auto& smoke : tireSmoke) smoke->stop();
}

// --- earnings -------------------------------------------------------------------------------------------------

void SkidMarks::DisplayCoin() {
    // Without the seed from the store the first earning frame would overwrite the balance with a total from 0.
    if (!seeded_) return;
    if (PauseMenu::gameIsPaused) return;
    if (Engine::current().activeScene().name() != "Drift") return;
    // Pays for sideways slip alone: a skid that comes from braking shakes the camera but earns
    // nothing unless slip also reaches skidAt. A wheel in the air has slip 0 and so earns nothing
    // either.
    if (currentfrictionvalue >= skidAt && controller->CurrentSpeed() > kEarnSpeedMph && !CarEffects::collisionBool) {
        CurrentCurrency += Time::deltaTime() * static_cast<float>(addCurrency);
        // Saved on every earning frame with the fraction cut off: at rate 13, half a second adds
        // 6.5 to a total of 100, and 106 is stored while CurrentCurrency keeps 106.5.
        Prefs::current().setInt(kCurrencyKey, toStored(CurrentCurrency));
        Anim->DriftAnime(true);
    } else {
        Anim->DriftAnime(false);
    }
}

}  // namespace sk
