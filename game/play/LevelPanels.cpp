#include "game/play/LevelPanels.h"

#include "engine/anim/Tween.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/effects/SkidMarks.h"
#include "game/play/PauseMenu.h"
#include "game/play/StoreLink.h"

namespace sk {

namespace {

RectTransform& rectOf(Object* o) {
    if (!o) throw MissingReferenceError("a panel button passed no panel");
    auto* r = o->getComponent<RectTransform>();
    if (!r) throw MissingReferenceError("the panel \"" + o->path() + "\" has no RectTransform");
    return *r;
}

}  // namespace

void LevelPanels::describe(Builder<LevelPanels>& t) {
    t.field("StreeLamp", &LevelPanels::StreeLamp)
        .field("ease", &LevelPanels::ease)
        .method("OpenAnime", &LevelPanels::OpenAnime)
        .method("CloseAnime", &LevelPanels::CloseAnime)
        .method("HideAnime", &LevelPanels::HideAnime)
        .method("pauseBackground", &LevelPanels::pauseBackground)
        .method("LoadLevel", &LevelPanels::LoadLevel)
        .method("RateUs", &LevelPanels::RateUs);
}

void LevelPanels::onFrame() {
    // Scenes without street lamps leave the field empty.
    if (Object* lamps = StreeLamp.get()) lamps->setActive(!SkidMarks::terraintrigged);
}

void LevelPanels::OpenAnime(Object* rect) {
    RectTransform& r = rectOf(rect);
    const glm::vec3 s = r.localScale();
    // Already open: a second press neither restarts the pop nor stops time again.
    if (s.y > 0.0f) return;
    Tween::scale(&r, {s.x, 0.0f, 0.0f}, 0.0f);
    // The pop runs in game time, so the scene keeps moving until it has finished.
    Tween::scale(&r, {s.x, 1.0f, 0.0f}, kTweenSeconds).setEase(ease).onComplete([] { Time::setTimeScale(0.0f); });
    PauseMenu::audioPause();
}

void LevelPanels::CloseAnime(Object* rect) {
    RectTransform& r = rectOf(rect);
    Time::setTimeScale(1.0f);
    PauseMenu::audioResume();
    const float x = r.localScale().x;
    // Replaces an unfinished pop, whose stop of time then never comes.
    Tween::scale(&r, {x, 1.0f, 0.0f}, 0.0f);
    Tween::scale(&r, {x, 0.0f, 0.0f}, kTweenSeconds).setEase(Ease::InCirc);
}

void LevelPanels::HideAnime(Object* rect) {
    RectTransform& r = rectOf(rect);
    // A pop still running would grow the panel back and then stop time behind it.
    Tween::cancel(&r);
    const glm::vec3 s = r.localScale();
    r.setLocalScale({s.x, 0.0f, 0.0f});
}

void LevelPanels::pauseBackground() { Time::setTimeScale(0.0f); }

void LevelPanels::LoadLevel(std::string Name) {
    Engine::current().loadScene(Name);
    Time::setTimeScale(1.0f);
}

void LevelPanels::RateUs() { StoreLink::open(); }

}  // namespace sk
