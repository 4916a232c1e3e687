/*
 * Pays a single reward for sharing, using two stored flags as its whole state. ShareGame sets the
 * first flag, which makes onStart open the reward button; SharedReward pays and sets the second,
 * which makes later starts hide the popup.
 */
#include "game/garage/Share.h"

#include "engine/services/ShareSheet.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/garage/CarBluePrints.h"
#include "game/play/StoreLink.h"

namespace sk {

void Share::describe(Builder<Share>& t) {
    t.field("shareSubject", &Share::shareSubject)
        .field("sharepref", &Share::sharepref)
        .field("rewardcollected", &Share::rewardcollected)
        .field("mutePlacement", &Share::mutePlacement)
        .field("rewardbtn", &Share::rewardbtn)
        .field("Sharedpopup", &Share::Sharedpopup)
        .method("ShareGame", &Share::ShareGame)
        .method("SharedReward", &Share::SharedReward);
}

void Share::onStart() {
    Prefs& p = Prefs::current();
    if (p.getInt(sharepref, 0) == 1) {
        rewardbtn->interactable = true;
        // Children count from 0, so this is the second one; a button without it is left alone.
        if (Object* c = rewardbtn->object().child(1)) c->setActive(false);
    }
    if (p.getInt(rewardcollected, 0) == 1) {
        Sharedpopup->setActive(false);
        // SharedReward hides the popup at once, but this shift happens only at a start that finds
        // the reward collected.
        mutePlacement->anchoredPosition.x = 180;
    }
}

void Share::ShareGame() {
    ShareSheet::share(shareSubject, StoreLink::url);
    Prefs::current().setInt(sharepref, 1);
}

void Share::SharedReward() {
    // Paid once: the popup hides, and a tap that still reaches the button finds the reward collected.
    if (Prefs::current().getInt(rewardcollected, 0) == 1) return;
    wallet::add(1000);
    Sharedpopup->setActive(false);
    Prefs::current().setInt(rewardcollected, 1);
}

}  // namespace sk
