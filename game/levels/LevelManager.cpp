/*
 * Runs one level's finish and its hints. When the player enters the trigger, the reward is paid,
 * the completion panel opens and onFrame counts the shown amount up with a sound. Hints form a
 * list of which one is active at a time; paying or watching an advert opens the hint panels, and
 * Hint then moves to the next entry, closes the panels and saves the position. onStart must run
 * first, because it creates the sound source and brings hintIndex into range.
 */
#include "game/levels/LevelManager.h"

#include <algorithm>

#include "engine/anim/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Format.h"
#include "engine/math/Math.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/garage/CarBluePrints.h"
#include "game/vehicle/InputManager.h"

namespace sk {

namespace {

// A button without a child at this position is left unchanged.
void setChildActive(Button& b, std::size_t i, bool on) {
    if (Object* c = b.object().child(i)) c->setActive(on);
}

}  // namespace

void LevelManager::describe(Builder<LevelManager>& t) {
    t.field("LevelCompletePanel", &LevelManager::LevelCompletePanel)
        .field("Hints", &LevelManager::Hints)
        .field("hintRect", &LevelManager::hintRect)
        .field("hintButton", &LevelManager::hintButton)
        .field("buyButton", &LevelManager::buyButton)
        .field("hintprefs", &LevelManager::hintprefs)
        .field("hintPrice", &LevelManager::hintPrice)
        .field("levelReward", &LevelManager::levelReward)
        .field("rewardFloat", &LevelManager::rewardFloat)
        .field("rewardText", &LevelManager::rewardText)
        .field("noHintForThisLevel", &LevelManager::noHintForThisLevel)
        .field("Im", &LevelManager::Im)
        .field("coinObject", &LevelManager::coinObject)
        .field("levelCompletedPrefs", &LevelManager::levelCompletedPrefs)
        .field("levelCompletedReward", &LevelManager::levelCompletedReward)
        .field("reward", &LevelManager::reward)
        .field("ScoreFx", &LevelManager::ScoreFx)
        .property("hintIndex", &LevelManager::hintIndexValue)
        .property("coinBool", &LevelManager::completed)
        .property("scoreSoundPlaying", &LevelManager::scoreSoundPlaying)
        .method("NextLevel", &LevelManager::NextLevel)
        .method("RetryLevel", &LevelManager::RetryLevel)
        .method("Hint", &LevelManager::Hint)
        .method("UnlockHint", &LevelManager::UnlockHint)
        .method("WatchHintAd", &LevelManager::WatchHintAd)
        .method("HintAdReward", &LevelManager::HintAdReward)
        .method("openAnime", &LevelManager::openAnime)
        .method("LevelReward", &LevelManager::LevelReward);
}

void LevelManager::onStart() {
    // The clamp below needs at least one hint: an empty list would put its upper bound at -1,
    // under the lower bound of 0.
    if (Hints.empty()) throw MissingReferenceError("LevelManager on \"" + object().path() + "\" has no hints");
    hintIndex = Prefs::current().getInt(hintprefs, 0);
    // A stored index the list does not reach (a level that lost hints, a hand-edited store) would show no hint at
    // all and let the button run past the end: hold it at the last hint.
    hintIndex = std::clamp(hintIndex, 0, static_cast<int>(Hints.size()) - 1);
    for (Ref<Object>& h : Hints) h->setActive(false);
    // The first child is taken as the marker, which onTriggerEnter destroys when the level is
    // finished.
    coinObject.reset(object().child(0));
    Hints[static_cast<std::size_t>(hintIndex)]->setActive(true);
    auto* source = object().addComponent<AudioSource>();
    source->clip = ScoreFx;
    source->playOnAwake = false;
    ScoreSound.reset(source);
    if (noHintForThisLevel) {
        hintButton->interactable = false;
        setChildActive(*hintButton, 0, false);
    }
}

void LevelManager::onFrame() {
    buyButton->interactable = wallet::covers(hintPrice);
    object().transform().rotate(glm::vec3(0.0f, kTurnDegreesPerSecond * Time::deltaTime(), 0.0f));
    // With 3 hints the button closes at index 2. A level with a single hint closes it from the
    // first frame.
    if (hintIndex >= static_cast<int>(Hints.size()) - 1) {
        hintButton->interactable = false;
        setChildActive(*hintButton, 0, false);
        setChildActive(*hintButton, 1, true);
    }
    const float r = static_cast<float>(reward);
    // Only the displayed number climbs here; the money was added in full by LevelReward.
    if (coinBool && rewardFloat < r) {
        // Each step is rounded to a whole number, with halves going to the even one: 2.5 adds 2
        // and 3.5 adds 4.
        rewardFloat += static_cast<float>(roundHalfEvenD(static_cast<double>(Time::deltaTime() * kCountPerSecond)));
        if (!ScoreSound->isPlaying()) ScoreSound->play();
    } else if (rewardFloat > r) {
        // A step may pass the target and is pulled back a frame later. For a reward of 500, 498
        // plus 7 shows 505, then 500, and the frame after that stops the sound.
        rewardFloat = r;
    } else {
        ScoreSound->stop();
    }
    rewardText->text = formatGeneral(rewardFloat);
}

void LevelManager::onTriggerEnter(Component& other) {
    if (coinBool) return;
    if (!other.object().compareTag("Player")) return;
    // Set before anything is paid, so entering the trigger again in the same run of the level does
    // nothing.
    coinBool = true;
    LevelCompletePanel->object().setActive(true);
    // Must come before the completion flag is stored below. LevelReward reads that flag to choose
    // the amount, and the other order would pay a first finish as a repeat.
    LevelReward();
    const float x = LevelCompletePanel->localScale().x;
    // Grows the panel's height to 1 in 0.4 seconds and keeps its width.
    Tween::scale(LevelCompletePanel.get(), {x, 1.0f, 0.0f}, 0.4f);
    if (Object* marker = coinObject.get()) Object::destroy(marker);
    Prefs::current().setInt(levelCompletedPrefs, 1);
}

void LevelManager::NextLevel(std::string nextLevel) {
    Engine::current().loadScene(nextLevel);
    // The time scale is not tied to a scene, so it is set to normal here and not left to the next
    // level.
    Time::setTimeScale(1.0f);
}

// The same load as NextLevel, so the caller has to pass the name of the level being replayed.
void LevelManager::RetryLevel(std::string nextLevel) { NextLevel(std::move(nextLevel)); }

void LevelManager::Hint() {
    // The button closes on the last hint; a call past it (a stale press, the driver) has nothing to show.
    if (hintIndex + 1 >= static_cast<int>(Hints.size())) return;
    Hints[static_cast<std::size_t>(hintIndex)]->setActive(false);
    ++hintIndex;
    Hints[static_cast<std::size_t>(hintIndex)]->setActive(true);
    // Height 0 folds the panels away, which leaves the newly activated hint in view.
    for (Ref<RectTransform>& p : hintRect) {
        const glm::vec3 s = p->localScale();
        p->setLocalScale({s.x, 0.0f, 0.0f});
    }
    Prefs::current().setInt(hintprefs, hintIndex);
}

// Pays for access only: hintIndex stays where it is until Hint is called.
void LevelManager::UnlockHint() {
    // The buy button is only open while the balance covers the price; a press in the frame the balance dropped
    // must not run it into debt.
    if (!wallet::covers(hintPrice)) return;
    wallet::add(-static_cast<long long>(hintPrice));
    openHintPanels();
}

void LevelManager::WatchHintAd() {
    if (!AdManager::instance) throw MissingReferenceError("no advert service in this run");
    // The reward may arrive later, so the callback checks its Ref and opens nothing if the manager
    // cannot be reached.
    Ref<LevelManager> self(this);
    AdManager::instance->ShowRewardedAds([self] {
        if (LevelManager* s = self.get()) s->HintAdReward();
    });
}

void LevelManager::HintAdReward() { openHintPanels(); }

// Opens whichever panel the caller passes, growing its height to 1 over 0.3 seconds. A null object
// or one without a RectTransform throws.
void LevelManager::openAnime(Object* rect) {
    if (!rect) throw MissingReferenceError("openAnime was passed no panel");
    auto* r = rect->getComponent<RectTransform>();
    if (!r) throw MissingReferenceError("the panel \"" + rect->path() + "\" has no RectTransform");
    Tween::scale(r, {r->localScale().x, 1.0f, 0.0f}, 0.3f);
}

void LevelManager::LevelReward() {
    Prefs& prefs = Prefs::current();
    const int c = prefs.getInt(levelCompletedPrefs, 0);
    // A stored 1 means the level was finished before and selects levelCompletedReward; otherwise
    // levelReward is paid. The same amount becomes the target for the count in onFrame.
    const std::int32_t amount = c == 1 ? levelCompletedReward : levelReward;
    wallet::add(amount);
    reward = amount;
}

// The source does not exist until onStart, so a query before that answers false.
bool LevelManager::scoreSoundPlaying() const { return ScoreSound && ScoreSound->isPlaying(); }

void LevelManager::openHintPanels() {
    for (Ref<RectTransform>& p : hintRect) {
        // The zero-length tween brings the panel to height 0, so the next one opens it from closed
        // even if it was already open.
        Tween::scaleY(p.get(), 0.0f, 0.0f);
        Tween::scaleY(p.get(), 1.0f, 0.3f);
    }
    Time::setTimeScale(1.0f);
}

}  // namespace sk
