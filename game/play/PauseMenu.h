#pragma once
// game/play: the pause menu — stops and resumes play, and switches the car between the touch and tilt schemes.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace sk {

class AudioClip;
class AudioSource;
struct SceneLoad;

// Playing (time scale 1) and Paused (time scale 0, every sound held, pause panel shown), toggled by the HUD's
// pause button, the pause panel's buttons and the back key. Also hides the scene's loading cover 1 s after start.
class PauseMenu : public Component {
    SK_COMPONENT(PauseMenu)
public:
    static inline bool gameIsPaused = false;  // true while the pause menu holds play paused
    Ref<Object> pauseMenuUI;                  // the pause panel
    Ref<Object> VehicleCanvas;                // the touch-control HUD
    Ref<Object> player;                       // not used; kept so scenes that set it still load
    Ref<Object> loadingPanel;                 // the loading cover, visible when the scene starts
    std::shared_ptr<AudioClip> pausefx;       // the click
    static inline Ref<AudioSource> audioSource;  // the click's source, made by the latest pause menu's set-up

    static void describe(Builder<PauseMenu>& t);

    void onStart() override;
    void onFrame() override;

    // Buttons of the HUD and the pause panel.
    void Pause();
    void Resume();
    void LoadMenu();
    void ResartPosition();
    // The control-scheme buttons resume through this.
    void TiltUnPause();
    // Delayed call: the loading cover goes once the scene has had a second to settle.
    void lodingpaneldelay();

    // Holds every sound playing on an active object; the panels use these too.
    static void audioPause();
    // Resumes the sounds audioPause held that are still paused. Sounds paused by anything else stay paused, and
    // the global audio pause (the player's mute) is never touched.
    static void audioResume();
    // Plays the click from the start.
    static void ClickFX();

private:
    static inline std::vector<Ref<AudioSource>> held_;
    std::shared_ptr<SceneLoad> menuLoad_;
};

}  // namespace sk
