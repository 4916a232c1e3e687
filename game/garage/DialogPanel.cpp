/*
 * Shows or holds back a prompt according to one stored number. At set-up, 0 schedules the drop-in,
 * 2 turns the opt-out flag on and 1 does neither. The buttons write the next state at once, and
 * RateUsPanelShow later decides whether the prompt is armed again. The flag is static, so it
 * outlasts any one dialog.
 */
#include "game/garage/DialogPanel.h"

#include "engine/anim/Tween.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/play/StoreLink.h"

namespace sk {

void DialogPanel::describe(Builder<DialogPanel>& t) {
    t.field("rectTransform", &DialogPanel::rectTransform)
        .field("nameString", &DialogPanel::nameString)
        .field("index", &DialogPanel::index)
        .field("indexref", &DialogPanel::indexref)
        .field("displayTiming", &DialogPanel::displayTiming)
        .staticField("RateUsboolcheck", &DialogPanel::RateUsboolcheck)
        .method("StartDisplay", &DialogPanel::StartDisplay)
        .method("OkButton", &DialogPanel::OkButton)
        .method("DontShowAgain", &DialogPanel::DontShowAgain)
        .method("RateUsBoolCheck", &DialogPanel::RateUsBoolCheck)
        .method("RateUs", &DialogPanel::RateUs)
        .method("RateUsPanelShow", &DialogPanel::RateUsPanelShow);
}

void DialogPanel::store(int state) { Prefs::current().setInt(nameString, state); }

void DialogPanel::onStart() {
    index = Prefs::current().getInt(nameString, indexref);
    // Called by the name under which describe registers the method, so the two must be changed
    // together.
    if (index == 0) invoke("StartDisplay", displayTiming);
    else if (index == 2) RateUsboolcheck = true;
}

void DialogPanel::StartDisplay() {
    RectTransform* r = &*rectTransform;
    // A zero-second step flattens the panel first, giving the half-second one its full height to
    // open.
    Tween::scaleY(r, 0.0f, 0.0f);
    Tween::scaleY(r, 1.0f, 0.5f).setEase(Ease::OutCubic);
}

void DialogPanel::OkButton() {
    RectTransform* r = &*rectTransform;
    Tween::scaleY(r, 1.0f, 0.0f);
    Tween::scaleY(r, 0.0f, 0.3f);
    index = 1;
    store(1);
}

void DialogPanel::DontShowAgain() {
    index = 1;
    store(1);
}

void DialogPanel::RateUsBoolCheck() {
    const bool was = RateUsboolcheck;
    RateUsboolcheck = !RateUsboolcheck;
    // Only switching the opt-out on writes a state. Switching it off leaves 2 stored until
    // RateUsPanelShow finds the flag clear and writes 0.
    if (!was) {
        index = 2;
        store(2);
    }
}

void DialogPanel::RateUs() {
    RateUsboolcheck = true;
    index = 2;
    store(2);
    StoreLink::open();
}

void DialogPanel::RateUsPanelShow() {
    if (RateUsboolcheck) {
        // Writes the current state back unchanged, whereas the other branch stores 0, which makes
        // the next onStart schedule the dialog.
        store(index);
    } else {
        index = 0;
        store(0);
    }
}

}  // namespace sk
