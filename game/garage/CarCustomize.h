#pragma once
// game/garage: one car's body paint shop. Tapping a swatch previews it; an owned colour becomes the applied one
// (saved under ColorData), an unowned one can be bought or won with an advert; leaving puts the applied one back.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "game/garage/CarBluePrints.h"

namespace sk {

class Button;
class PlayerMat;
class RectTransform;

class CarCustomize : public Component {
    SK_COMPONENT(CarCustomize)
public:
    std::vector<Color> BodyPaints;
    Ref<PlayerMat> playermat;          // on this object, found at set-up
    std::string ColorData;             // store key of the applied colour
    Ref<Button> BuyButton;
    Ref<RectTransform> BuyButtonrect;  // found at set-up
    std::vector<CarBluePrints> bluePrints;  // one per colour
    int CurrentIndex = 0;              // applied (owned)
    int SelectedColorint = 0;          // previewed
    std::vector<Ref<Object>> lockMarks;  // per colour: the locked look, shown while it is not owned

    static void describe(Builder<CarCustomize>& t);
    void onStart() override;
    void onFrame() override;

    void setcolorCar(int index);
    void BuyColors();
    void ShowRewardedAd();
    void BackButton();
    // Reward action: the colour asked for, free.
    void UnlockColorReward();

private:
    void unlock(int index, bool charge);
    std::size_t size() const { return std::min(BodyPaints.size(), bluePrints.size()); }
};

}  // namespace sk
