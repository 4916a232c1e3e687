#pragma once
// game/play: the in-level panels — pop open with a tween and stop time, shrink shut and restart it, collapse at
// once; plus the scene loads, the store page and the street lamps that go dark on terrain.
#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class RectTransform;

// The behaviour shared by GameManager and TerrainCheck, two names the scenes use for the same panel component.
// Its stop of time is separate from the pause menu's: gameIsPaused stays false throughout.
class LevelPanels : public Component {
public:
    static constexpr const char* kTypeName = "LevelPanels";
    Ref<Object> StreeLamp;        // street lamps, hidden while the car is on terrain
    Ease ease = Ease::OutElastic;  // ease of the opening tween

    static void describe(Builder<LevelPanels>& t);

    void onFrame() override;

    // Buttons; each panel passes its own rectangle.
    void OpenAnime(Object* rect);
    void CloseAnime(Object* rect);
    void HideAnime(Object* rect);
    void pauseBackground();
    void LoadLevel(std::string Name);
    void RateUs();

    static constexpr float kTweenSeconds = 0.3f;
};

}  // namespace sk
