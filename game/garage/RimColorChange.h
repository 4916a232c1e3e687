#pragma once
// game/garage: the rim paint shop — one rim material shared by every car. Preview, buy, and back as the body shop,
// without the advert unlock and the buy button's slide.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "game/garage/CarBluePrints.h"

namespace sk {

class Button;
class Material;
class Text;

class RimColorChange : public Component {
    SK_COMPONENT(RimColorChange)
public:
    std::vector<Color> _Colors;
    std::shared_ptr<Material> _Material;
    int SelectedColorint = 0;               // previewed
    std::vector<CarBluePrints> bluePrints;  // one per colour
    Ref<Button> BuyButton;
    int CurrentIndex = 0;                   // applied (owned)
    Ref<Text> Currency;                     // the shop's label: "$" and the colour previewed a frame ago
    std::string SelectedColorString = "SelectedRimColor";
    std::vector<Ref<Object>> lockMarks;  // per colour: the locked look, shown while it is not owned
    // Developer builds only: start every garage visit with a large balance for trying the shops. Off in the game.
    bool developerBalance = false;

    static void describe(Builder<RimColorChange>& t);
    void onStart() override;
    void onFrame() override;

    void SetColors(int index);
    void BuyColors();
    void BackButton();

private:
    std::size_t size() const { return std::min(_Colors.size(), bluePrints.size()); }
};

}  // namespace sk
