#pragma once
// game/levels: a level's goal — the marker turns until the player's car drives in, then the reward is paid
// (a bigger one the first time), the level-complete panel grows open and its label counts up with a sound.
// It also runs the level's hints: an ordered list of hint objects, exactly one on show, and hint panels opened
// by paying or by watching an advert.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioClip;
class AudioSource;
class Button;
class InputManager;
class RectTransform;
class Text;

// On the goal object: a trigger volume, with the turning marker as its first child.
class LevelManager : public Component {
    SK_COMPONENT(LevelManager)
public:
    Ref<RectTransform> LevelCompletePanel;     // hidden until completion
    std::vector<Ref<Object>> Hints;            // in order; exactly the one at the hint index is on show
    std::vector<Ref<RectTransform>> hintRect;  // the hint panels
    Ref<Button> hintButton;                    // the HUD's hint button: child 0 while hints remain, child 1 after
    Ref<Button> buyButton;                     // pays for a hint; open exactly while the balance covers the price
    std::string hintprefs;                     // store key of this level's hint progress
    std::int32_t hintPrice = 500;
    std::int32_t levelReward = 5000;           // the first completion
    float rewardFloat = 0.0f;                  // what the reward label shows
    Ref<Text> rewardText;
    bool noHintForThisLevel = false;
    Ref<InputManager> Im;                      // kept for the scenes that set it; not used
    Ref<Object> coinObject;                    // the marker, found at set-up, destroyed at completion
    std::string levelCompletedPrefs;           // store key of this level's completion flag (1: done before)
    std::int32_t levelCompletedReward = 2000;  // every later completion
    std::int32_t reward = 0;                   // paid at this completion; 0 before it
    std::shared_ptr<AudioClip> ScoreFx;        // the counting sound

    static constexpr float kTurnDegreesPerSecond = 30.0f;
    static constexpr float kCountPerSecond = 1500.0f;

    static void describe(Builder<LevelManager>& t);

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Component& other) override;

    // Buttons.
    void NextLevel(std::string nextLevel);
    void RetryLevel(std::string nextLevel);
    void Hint();
    void UnlockHint();
    void WatchHintAd();
    void HintAdReward();
    void openAnime(Object* rect);
    // Pays the completion reward; called at completion.
    void LevelReward();

    int hintIndexValue() const { return hintIndex; }
    bool completed() const { return coinBool; }
    bool scoreSoundPlaying() const;

private:
    void openHintPanels();

    int hintIndex = 0;
    bool coinBool = false;
    Ref<AudioSource> ScoreSound;
};

}  // namespace sk
