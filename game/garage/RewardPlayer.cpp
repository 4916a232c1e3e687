#include "game/garage/RewardPlayer.h"

#include "engine/storage/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "game/garage/CarBluePrints.h"
#include "game/garage/Manager.h"

namespace sk {

void RewardPlayer::describe(Builder<RewardPlayer>& t) {
    t.field("welcomerect", &RewardPlayer::welcomerect)
        .field("welcomeindex", &RewardPlayer::welcomeindex)
        .field("welcomepref", &RewardPlayer::welcomepref)
        .method("WelcomeReward", &RewardPlayer::WelcomeReward);
}

void RewardPlayer::onStart() {
    welcomeindex = Prefs::current().getInt(welcomepref, 0);
    startRoutine(openLater());
}

Routine RewardPlayer::openLater() {
    co_await waitSeconds(1.0f);
    if (welcomeindex == 0) Manager::ShrinkOpen(&*welcomerect);
}

void RewardPlayer::WelcomeReward() {
    // The panel's button is the only way here; a second tap while the panel shrinks must not pay again.
    if (welcomeindex != 0) return;
    welcomeindex = 1;
    Prefs::current().setInt(welcomepref, 1);
    wallet::add(1000);
    Manager::ShrinkClose(&*welcomerect);
}

}  // namespace sk
