/*
 * Lets the player try rim colours on one material and pay for those not yet owned. Two indices
 * carry the state: SelectedColorint follows the last valid tap, while SetColors and BuyColors move
 * CurrentIndex only to an owned colour. SetColors starts a preview, BuyColors turns it into the
 * applied colour and BackButton drops it. CurrentIndex is what goes to the store, and onStart
 * paints the rims from it.
 */
#include "game/garage/RimColorChange.h"

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Material.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/garage/PaintShop.h"

namespace sk {

void RimColorChange::describe(Builder<RimColorChange>& t) {
    t.field("_Colors", &RimColorChange::_Colors)
        .field("_Material", &RimColorChange::_Material)
        .field("SelectedColorint", &RimColorChange::SelectedColorint)
        .field("lockMarks", &RimColorChange::lockMarks)
        .field("bluePrints", &RimColorChange::bluePrints)
        .field("BuyButton", &RimColorChange::BuyButton)
        .field("CurrentIndex", &RimColorChange::CurrentIndex)
        .field("Currency", &RimColorChange::Currency)
        .field("SelectedColorString", &RimColorChange::SelectedColorString)
        .field("developerBalance", &RimColorChange::developerBalance)
        .method("SetColors", &RimColorChange::SetColors)
        .method("BuyColors", &RimColorChange::BuyColors)
        .method("BackButton", &RimColorChange::BackButton);
}

void RimColorChange::onStart() {
    if (developerBalance) Prefs::current().setInt("Currency", 5000000);
    for (CarBluePrints& b : bluePrints) b.refreshOwnership();
    // size() is the shorter of the colour and blueprint lists, so one range check covers both: 5
    // colours with 4 blueprints allow 0 to 3.
    CurrentIndex = paint::storedIndex(SelectedColorString, size(), "RimColorChange");
    SelectedColorint = CurrentIndex;
    if (paint::inRange(CurrentIndex, size())) _Material->setColor(_Colors[static_cast<std::size_t>(CurrentIndex)]);
}

void RimColorChange::onFrame() {
    Prefs& p = Prefs::current();
    if (Text* t = Currency.get()) t->text = "$" + std::to_string(p.getInt("Rimprice", 0));
    if (paint::inRange(CurrentIndex, size())) p.setInt("Rimprice", bluePrints[static_cast<std::size_t>(CurrentIndex)].Price);
    if (paint::inRange(SelectedColorint, size())) paint::refreshBuyButton(*BuyButton, bluePrints[static_cast<std::size_t>(SelectedColorint)]);
    p.setInt("Rimprice", SelectedColorint);
    paint::refreshLocks(lockMarks, bluePrints);
}

void RimColorChange::SetColors(int index) {
    if (!paint::inRange(index, size())) {
        Log::error("RimColorChange: there is no rim colour {}", index);
        return;
    }
    SelectedColorint = index;
    // A locked colour is painted but not applied. With colour 1 applied, a tap on locked colour 3
    // gives SelectedColorint 3 while CurrentIndex and the stored value stay 1.
    if (bluePrints[static_cast<std::size_t>(index)].isUnlocked) CurrentIndex = index;
    _Material->setColor(_Colors[static_cast<std::size_t>(index)]);
    Prefs::current().setInt(SelectedColorString, CurrentIndex);
}

// Undoes only an unpaid preview: an owned selection is already the applied colour, so there is
// nothing to put back.
void RimColorChange::BackButton() {
    if (!paint::inRange(SelectedColorint, size()) || bluePrints[static_cast<std::size_t>(SelectedColorint)].isUnlocked) return;
    _Material->setColor(_Colors[static_cast<std::size_t>(CurrentIndex)]);
    SelectedColorint = CurrentIndex;
}

void RimColorChange::BuyColors() {
    if (!paint::inRange(SelectedColorint, size())) return;
    CarBluePrints& b = bluePrints[static_cast<std::size_t>(SelectedColorint)];
    if (b.isUnlocked || !wallet::covers(b.Price)) return;  // never twice, never on credit
    // The material is not touched here because SetColors painted this colour when it was
    // previewed. Setting the flag first makes a repeated call stop at the check above.
    b.isUnlocked = true;
    BuyButton->object().setActive(false);
    Prefs::current().setInt(b.Name, 1);
    wallet::add(-static_cast<long long>(b.Price));
    CurrentIndex = SelectedColorint;
    Prefs::current().setInt(SelectedColorString, CurrentIndex);
}

}  // namespace sk
