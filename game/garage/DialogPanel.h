#pragma once
// game/garage: a timed prompt (the rate-the-game dialog). State in the store: 0 show at the next garage start,
// 1 dismissed until the player next leaves for a play scene, 2 rated or opted out for good.
#include <string>

#include "engine/core/Component.h"

namespace sk {

class RectTransform;

class DialogPanel : public Component {
    SK_COMPONENT(DialogPanel)
public:
    Ref<RectTransform> rectTransform;  // the dialog, shown by its vertical scale
    std::string nameString = "rateDialog";
    int index = 0;                     // the state
    int indexref = 0;                  // the state when the key is absent
    float displayTiming = 1.0f;        // seconds from set-up to its drop-in
    static inline bool RateUsboolcheck = false;  // opt-out: the garage's re-arm keeps the stored state

    static void describe(Builder<DialogPanel>& t);
    void onStart() override;

    void StartDisplay();
    void OkButton();
    void DontShowAgain();
    void RateUsBoolCheck();
    void RateUs();
    void RateUsPanelShow();

private:
    void store(int state);
};

}  // namespace sk
