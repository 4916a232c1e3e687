#pragma once
// game/garage: share for a reward — the share button hands the game's line and store link to the share sheet;
// from the next garage visit the reward button pays 1000, once.
#include <string>

#include "engine/core/Component.h"

namespace sk {

class Button;
class RectTransform;

class Share : public Component {
    SK_COMPONENT(Share)
public:
    std::string shareSubject = "Let's Ride! Till We Burn The Tires!!! ";
    std::string sharepref = "shared";
    std::string rewardcollected = "shareRewardCollected";
    Ref<RectTransform> mutePlacement;  // moved over once the popup is gone
    Ref<Button> rewardbtn;             // its second child is hidden once sharing happened
    Ref<Object> Sharedpopup;

    static void describe(Builder<Share>& t);
    void onStart() override;
    void ShareGame();
    void SharedReward();
};

}  // namespace sk
