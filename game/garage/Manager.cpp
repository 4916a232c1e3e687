/*
 * Drives the menu's panels by scaling and sliding them, with two flags steering the back key:
 * canshow blocks it while a shrink panel is open, and QuitPanel tells whether the next press opens
 * or folds the quit confirmation. The sound sources and canshow are static, so the static panel
 * animations work without an instance, and onStart sets them afresh. Mute lives in the audio
 * listener's pause state, with a stored copy that is applied again at set-up.
 */
#include "game/garage/Manager.h"

#include "engine/anim/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Asset.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/services/Links.h"
#include "engine/services/Platform.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/garage/CarBluePrints.h"

namespace sk {

namespace {
// Turns a button's object argument into its rectangle, throwing an error that names the panel, so
// a wrongly wired button fails before any animation starts.
RectTransform* rectOf(Object* o) {
    if (!o) throw MissingReferenceError("a panel was not set");
    if (auto* r = o->getComponent<RectTransform>()) return r;
    throw MissingReferenceError("the panel \"" + o->name() + "\" has no RectTransform");
}
// An unset source is skipped, so the static animations still run before a Manager has filled the
// sources in.
void playIfSet(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.get()) a->play();
}
}  // namespace

void Manager::describe(Builder<Manager>& t) {
    t.field("checkActive", &Manager::checkActive)
        .field("QuitConfirm", &Manager::QuitConfirm)
        .field("mute", &Manager::mute)
        .field("quitRectAnime", &Manager::quitRectAnime)
        .field("QuitPanel", &Manager::QuitPanel)
        .staticField("canshow", &Manager::canshow)
        .field("panelCloseClip", &Manager::panelCloseClip)
        .field("panelOpenClip", &Manager::panelOpenClip)
        .field("mat", &Manager::mat)
        .field("RewardPanel", &Manager::RewardPanel)
        .method("ShrinkOpen", &Manager::ShrinkOpenPanel)
        .method("ShrinkClose", &Manager::ShrinkClosePanel)
        .method("PopAnime", &Manager::PopAnime)
        .method("UpSlideAnime", &Manager::UpSlideAnime)
        .method("QuitAnime", &Manager::QuitAnime)
        .method("Cancel", &Manager::Cancel)
        .method("Quit", &Manager::Quit)
        .method("Mute", &Manager::Mute)
        .method("ColorWhite", &Manager::ColorWhite)
        .method("ColorBlack", &Manager::ColorBlack)
        .method("OpenLink", &Manager::OpenLink)
        .method("PanelOpenForAppInstalling", &Manager::PanelOpenForAppInstalling)
        .method("ThankUForInstalling", &Manager::ThankUForInstalling)
        .method("delay", &Manager::delay);
}

void Manager::onStart() {
    // Fetched before the two sources below are added, so it cannot pick up one of those.
    ButtonSource.reset(getComponent<AudioSource>());
    // Being static, the flag could still be false from a menu left with a panel open, which would
    // block the back key here.
    canshow = true;
    auto* close = object().addComponent<AudioSource>();
    close->playOnAwake = false;
    close->clip = panelCloseClip;
    panelCloseSource.reset(close);
    auto* open = object().addComponent<AudioSource>();
    open->playOnAwake = false;
    open->clip = panelOpenClip;
    panelOpenSource.reset(open);
    restoreMute(mute.get());
    const int stripe = Prefs::current().getInt("PlyMountBody", 0);
    // Stripe 0 is black, 3 and 7 are white; any other number, such as 5, leaves the material's
    // colour alone.
    if (stripe == 0) mat->setColor({0, 0, 0, 1});
    else if (stripe == 3 || stripe == 7) mat->setColor({1, 1, 1, 1});
}

void Manager::onFrame() {
    if (!checkActive->activeInHierarchy() || !Input::getKeyDown("Escape") || !canshow) return;
    // The back key toggles: the first press unfolds the confirmation, the next folds it. Folding
    // only brings the height to 0; the object stays active.
    if (QuitPanel) {
        Tween::scale(&*quitRectAnime, {1, 0, 1}, 0.3f);
        QuitPanel = false;
    } else {
        QuitConfirm->setActive(true);
        // Flattened before the tween, so the panel unfolds from nothing whatever height it had.
        quitRectAnime->setLocalScale({1, 0, 1});
        Tween::scale(&*quitRectAnime, {1, 1, 1}, 0.3f);
        QuitPanel = true;
    }
}

void Manager::ShrinkOpen(RectTransform* rect) {
    if (!rect) throw MissingReferenceError("ShrinkOpen has no panel");
    canshow = false;
    playIfSet(panelOpenSource);
    // The panel's own width scale is kept and only the height moves: one at 0.8 goes from (0.8, 0,
    // 1) to (0.8, 1, 1).
    const float x = rect->localScale().x;
    rect->setLocalScale({x, 0, 1});
    Tween::scale(rect, {x, 1, 1}, 0.3f);
}

void Manager::ShrinkClose(RectTransform* rect) {
    if (!rect) throw MissingReferenceError("ShrinkClose has no panel");
    playIfSet(panelCloseSource);
    canshow = true;
    const float x = rect->localScale().x;
    // Starts from full height even if the opening tween had not finished, then folds to 0 without
    // deactivating the panel.
    rect->setLocalScale({x, 1, 1});
    Tween::scale(rect, {x, 0, 1}, 0.3f);
}

void Manager::ShrinkOpenPanel(Object* panel) { ShrinkOpen(rectOf(panel)); }
void Manager::ShrinkClosePanel(Object* panel) { ShrinkClose(rectOf(panel)); }

// Grows on all three axes, and leaves canshow alone, so the back key keeps working while such a
// panel is up.
void Manager::PopAnime(Object* panel) {
    RectTransform* r = rectOf(panel);
    r->setLocalScale({0, 0, 0});
    Tween::scale(r, {1, 1, 1}, 0.3f);
}

void Manager::UpSlideAnime(Object* panel) {
    // Resolved first, so a missing panel throws before anything is activated or played.
    RectTransform* r = rectOf(panel);
    panel->setActive(true);
    playIfSet(ButtonSource);
    r->anchoredPosition = {r->anchoredPosition.x, -30};
    Tween::move(r, {r->anchoredPosition.x, 70}, 0.3f);
}

void Manager::QuitAnime() { Tween::scale(&*quitRectAnime, {1, 1, 1}, 0.3f); }

void Manager::Cancel() {
    Tween::scale(&*quitRectAnime, {1, 0, 1}, 0.3f);
    // Cleared so that the next press of the back key opens the confirmation instead of folding it
    // again.
    QuitPanel = false;
}

void Manager::Quit() { Platform::quit(); }

void Manager::restoreMute(Object* indicator) {
    // Any value but 1 leaves the pause as it stands; nothing is unpaused here.
    if (Prefs::current().getInt("MuteCheck", 0) != 1) return;
    AudioListener::setPause(true);
    if (indicator) indicator->setActive(true);
}

void Manager::toggleMute(Object* indicator) {
    // Flips the listener's live state, not the stored one, so the indicator and the store both
    // follow what is actually heard.
    const bool paused = !AudioListener::paused();
    AudioListener::setPause(paused);
    if (indicator) indicator->setActive(paused);
    Prefs::current().setInt("MuteCheck", paused ? 1 : 0);
}

void Manager::Mute() { toggleMute(mute.get()); }

void Manager::ColorWhite(std::string material) { Assets::require<Material>(material)->setColor({1, 1, 1, 1}); }
void Manager::ColorBlack(std::string material) { Assets::require<Material>(material)->setColor({0, 0, 0, 1}); }

void Manager::OpenLink(std::string link) { Links::open(link); }

void Manager::PanelOpenForAppInstalling(std::string name) {
    if (Prefs::current().getInt(name, 0) != 0) return;
    // The name doubles as the store key, and is marked before the one-second wait, so a second tap
    // within that second stops at the check above.
    Prefs::current().setInt(name, 1);
    invoke("delay", 1.0f);
}

void Manager::delay() {
    RectTransform* r = &*RewardPanel;
    // Only the height is driven to 1; the width scale stays as the panel has it.
    Tween::scale(r, {r->localScale().x, 1, 1}, 0.3f);
}

void Manager::ThankUForInstalling() { wallet::add(1000); }

}  // namespace sk
