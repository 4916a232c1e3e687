#include "game/play/PauseMenu.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace sk {

void PauseMenu::describe(Builder<PauseMenu>& t) {
    t.staticField("gameIsPaused", &PauseMenu::gameIsPaused)
        .field("pauseMenuUI", &PauseMenu::pauseMenuUI)
        .field("VehicleCanvas", &PauseMenu::VehicleCanvas)
        .field("player", &PauseMenu::player)
        .field("loadingPanel", &PauseMenu::loadingPanel)
        .field("pausefx", &PauseMenu::pausefx)
        .method("Pause", &PauseMenu::Pause)
        .method("Resume", &PauseMenu::Resume)
        .method("LoadMenu", &PauseMenu::LoadMenu)
        .method("ResartPosition", &PauseMenu::ResartPosition)
        .method("TiltUnPause", &PauseMenu::TiltUnPause)
        .method("lodingpaneldelay", &PauseMenu::lodingpaneldelay);
}

void PauseMenu::onStart() {
    auto* source = object().addComponent<AudioSource>();
    source->playOnAwake = false;  // the click sounds only when asked for
    source->clip = pausefx;
    audioSource.reset(source);
    invoke("lodingpaneldelay", 1.0f);
}

void PauseMenu::onFrame() {
    // A garage load that failed leaves play going on: the cover must not stay over it.
    if (menuLoad_ && menuLoad_->failed) {
        menuLoad_.reset();
        loadingPanel->setActive(false);
    }
    // The window lost the player (another window, minimised): pause as the back key does; only they resume.
    if (Input::focusLostThisFrame() && !gameIsPaused) Pause();
    if (Input::getKeyDown("Escape")) {
        if (gameIsPaused) Resume();
        else Pause();
    }
}

void PauseMenu::Pause() {
    pauseMenuUI->setActive(true);
    Time::setTimeScale(0.0f);
    gameIsPaused = true;
    audioPause();
    ClickFX();  // after the pause, so the click is heard over the held scene
}

void PauseMenu::Resume() {
    pauseMenuUI->setActive(false);
    Time::setTimeScale(1.0f);
    gameIsPaused = false;
    ClickFX();
    audioResume();
}

void PauseMenu::TiltUnPause() { Resume(); }

void PauseMenu::LoadMenu() {
    ClickFX();
    menuLoad_ = Engine::current().loadScene("Main Menu");
    // The load takes effect after this frame; the garage starts with time running and nothing paused.
    Resume();
    if (menuLoad_->failed) {
        menuLoad_.reset();
        return;
    }
    loadingPanel->setActive(true);
}

void PauseMenu::ResartPosition() {
    ClickFX();
    Engine& e = Engine::current();
    e.loadScene(e.activeScene().name());
    Resume();
}

void PauseMenu::lodingpaneldelay() { loadingPanel->setActive(false); }

void PauseMenu::audioPause() {
    // Judged by the source's own state, so a muted game (the global pause) is held just the same.
    for (AudioSource* s : Engine::current().findAll<AudioSource>()) {
        if (s->isPaused()) continue;
        s->pause();
        if (s->isPaused()) held_.emplace_back(s);  // only a started source pauses
    }
}

void PauseMenu::audioResume() {
    auto held = std::move(held_);
    held_.clear();
    for (const Ref<AudioSource>& r : held)
        if (AudioSource* s = r.get(); s && s->isPaused() && s->object().activeInHierarchy()) s->unPause();
}

void PauseMenu::ClickFX() { audioSource->play(); }

}  // namespace sk
