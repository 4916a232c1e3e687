#pragma once
// game/garage: the welcome gift — a panel that opens a second after the garage starts until the player collects
// 1000 from it, once.
#include <string>

#include "engine/core/Component.h"

namespace sk {

class RectTransform;

class RewardPlayer : public Component {
    SK_COMPONENT(RewardPlayer)
public:
    Ref<RectTransform> welcomerect;
    int welcomeindex = 0;  // 1 once collected
    std::string welcomepref = "welcomePref";

    static void describe(Builder<RewardPlayer>& t);
    void onStart() override;
    void WelcomeReward();

private:
    Routine openLater();
};

}  // namespace sk
