#pragma once
// game/garage: the simple colour shop — parallel lists of colours, prices, owned flags and ownership keys, one
// material. The selected colour's index is kept under "ColorPrice" and the last colour bought under
// "SelectedColorData"; prices stay in the list and are never stored.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace sk {

class Button;
class Material;
class Text;

class VehicleCustomisation : public Component {
    SK_COMPONENT(VehicleCustomisation)
public:
    std::vector<Color> _Color;
    std::shared_ptr<Material> _material;
    int currentIndex = 0;
    std::vector<int> Unlocked;    // owned flag per colour (0 or 1)
    Ref<Button> BuyButton;
    Ref<Text> PriceText;
    std::vector<int> ColorPrice;  // price per colour
    std::vector<std::string> carName;  // ownership key per colour
    // Developer builds only: a large balance at every start, for trying the shop. Off in the game.
    bool developerBalance = false;

    static constexpr const char* SelectedPref = "SelectedColorData";
    static constexpr const char* SelectedKey = "ColorPrice";  // the selected colour's index

    static void describe(Builder<VehicleCustomisation>& t);
    void onStart() override;
    void onFrame() override;

    void SetColor(int index);
    void BuyColor();

private:
    void refreshButton();
    std::size_t size() const;
};

}  // namespace sk
