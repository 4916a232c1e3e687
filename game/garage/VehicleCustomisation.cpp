/*
 * Sells colours for one material, with currentIndex as the selection that every step works on.
 * SetColor moves it and paints, onFrame shows its price and sets the buy button to match, and
 * BuyColor charges for it. Selecting and buying write different store keys, and onStart reads back
 * only the one written by a purchase, so an unpaid preview does not return at the next start.
 */
#include "game/garage/VehicleCustomisation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Material.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/garage/CarBluePrints.h"
#include "game/garage/PaintShop.h"

namespace sk {

void VehicleCustomisation::describe(Builder<VehicleCustomisation>& t) {
    t.field("_Color", &VehicleCustomisation::_Color)
        .field("_material", &VehicleCustomisation::_material)
        .field("currentIndex", &VehicleCustomisation::currentIndex)
        .field("Unlocked", &VehicleCustomisation::Unlocked)
        .field("BuyButton", &VehicleCustomisation::BuyButton)
        .field("PriceText", &VehicleCustomisation::PriceText)
        .field("ColorPrice", &VehicleCustomisation::ColorPrice)
        .field("carName", &VehicleCustomisation::carName)
        .field("developerBalance", &VehicleCustomisation::developerBalance)
        .method("SetColor", &VehicleCustomisation::SetColor)
        .method("BuyColor", &VehicleCustomisation::BuyColor);
}

// The shortest list sets the limit, so an index below it is valid in all three: 5 colours, 4
// prices and 5 names give 4.
std::size_t VehicleCustomisation::size() const { return std::min({_Color.size(), ColorPrice.size(), carName.size()}); }

void VehicleCustomisation::onStart() {
    Prefs& p = Prefs::current();
    if (developerBalance) p.setInt("Currency", 500000);
    // Unlocked only ever grows, with new flags at 0, and must cover size() before the methods
    // below index it. A flag set beforehand survives the loop, and a price of 0 counts as owned.
    Unlocked.resize(std::max(Unlocked.size(), size()), 0);
    // Every colour's ownership comes back from the store, so a colour bought in an earlier run stays bought.
    for (std::size_t i = 0; i < size(); ++i)
        Unlocked[i] = Unlocked[i] != 0 || ColorPrice[i] == 0 || p.getInt(carName[i], 0) != 0;
    currentIndex = paint::storedIndex(SelectedPref, size(), "VehicleCustomisation");
    if (paint::inRange(currentIndex, size())) _material->setColor(_Color[static_cast<std::size_t>(currentIndex)]);
}

void VehicleCustomisation::onFrame() {
    if (!paint::inRange(currentIndex, size())) return;
    if (Text* t = PriceText.get()) t->text = "$" + std::to_string(ColorPrice[static_cast<std::size_t>(currentIndex)]);
    refreshButton();
}

void VehicleCustomisation::SetColor(int index) {
    if (!paint::inRange(index, size())) {
        Log::error("VehicleCustomisation: there is no colour {}", index);
        return;
    }
    currentIndex = index;
    _material->setColor(_Color[static_cast<std::size_t>(index)]);
    Prefs::current().setInt(SelectedKey, currentIndex);
}

// Needs currentIndex in range; onFrame checks that before calling. An owned colour hides the
// button, while one the balance cannot cover still shows its price on a button that cannot be
// pressed.
void VehicleCustomisation::refreshButton() {
    const auto i = static_cast<std::size_t>(currentIndex);
    if (Unlocked[i]) {
        BuyButton->object().setActive(false);
        return;
    }
    BuyButton->object().setActive(true);
    if (Text* label = BuyButton->getComponentInChildren<Text>(true)) label->text = "$" + std::to_string(ColorPrice[i]);
    BuyButton->interactable = wallet::covers(ColorPrice[i]);
    Prefs::current().setInt(SelectedKey, currentIndex);
}

void VehicleCustomisation::BuyColor() {
    if (!paint::inRange(currentIndex, size())) return;
    const auto i = static_cast<std::size_t>(currentIndex);
    if (Unlocked[i] || !wallet::covers(ColorPrice[i])) return;  // never twice, never on credit
    // The flag is set before the charge, so another call for this colour returns at the check
    // above.
    Unlocked[i] = 1;
    BuyButton->object().setActive(false);
    Prefs::current().setInt(carName[i], 1);
    // The price is widened before its sign is flipped, so the negation happens in the wider type.
    wallet::add(-static_cast<long long>(ColorPrice[i]));
    Prefs::current().setInt(SelectedPref, currentIndex);
    Log::info("Bought colour {}", currentIndex);
}

}  // namespace sk
