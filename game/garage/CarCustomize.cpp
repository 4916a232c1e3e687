/*
 * Runs the paint shop on two indices, the previewed colour and the applied one, which part only
 * while an unowned colour is being tried. Tapping, buying and leaving change the indices, the
 * car's material and the store. onFrame then redraws the buy button and the lock marks from the
 * ownership flags. Purchases and advert rewards share unlock, which differs between them only in
 * whether the price is taken.
 */
#include "game/garage/CarCustomize.h"

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdManager.h"
#include "game/garage/PaintShop.h"
#include "game/garage/PlayerMat.h"

namespace sk {

void CarCustomize::describe(Builder<CarCustomize>& t) {
    t.field("BodyPaints", &CarCustomize::BodyPaints)
        .field("playermat", &CarCustomize::playermat)
        .field("ColorData", &CarCustomize::ColorData)
        .field("BuyButton", &CarCustomize::BuyButton)
        .field("BuyButtonrect", &CarCustomize::BuyButtonrect)
        .field("bluePrints", &CarCustomize::bluePrints)
        .field("CurrentIndex", &CarCustomize::CurrentIndex)
        .field("SelectedColorint", &CarCustomize::SelectedColorint)
        .field("lockMarks", &CarCustomize::lockMarks)
        .method("setcolorCar", &CarCustomize::setcolorCar)
        .method("BuyColors", &CarCustomize::BuyColors)
        .method("ShowRewardedAd", &CarCustomize::ShowRewardedAd)
        .method("BackButton", &CarCustomize::BackButton)
        .method("UnlockColorReward", &CarCustomize::UnlockColorReward);
}

void CarCustomize::onStart() {
    playermat.reset(getComponent<PlayerMat>());
    // Ownership is worked out before the first frame, because the button, the locks and
    // setcolorCar all go by isUnlocked.
    for (CarBluePrints& b : bluePrints) b.refreshOwnership();
    BuyButtonrect.reset(BuyButton->getComponent<RectTransform>());
    CurrentIndex = paint::storedIndex(ColorData, size(), "CarCustomize");
    SelectedColorint = CurrentIndex;
    // Still checked after storedIndex: with no colours that returns 0, which is out of range for
    // an empty list.
    if (paint::inRange(CurrentIndex, size())) playermat->material->setColor(BodyPaints[static_cast<std::size_t>(CurrentIndex)]);
}

void CarCustomize::onFrame() {
    Prefs& p = Prefs::current();
    if (paint::inRange(CurrentIndex, size())) p.setInt("Colorprice", bluePrints[static_cast<std::size_t>(CurrentIndex)].Price);
    // The button follows the previewed colour, not the applied one, since that is what BuyColors
    // would sell.
    if (paint::inRange(SelectedColorint, size())) paint::refreshBuyButton(*BuyButton, bluePrints[static_cast<std::size_t>(SelectedColorint)]);
    p.setInt("Colorprice", SelectedColorint);
    paint::refreshLocks(lockMarks, bluePrints);
}

void CarCustomize::setcolorCar(int index) {
    if (!paint::inRange(index, size())) {
        Log::error("CarCustomize on \"{}\": there is no body colour {}", object().name(), index);
        return;
    }
    SelectedColorint = index;
    RectTransform* r = &*BuyButtonrect;
    // Put back at -30 on each tap, so the button slides up to 70 again for every swatch.
    r->anchoredPosition = {r->anchoredPosition.x, -30};
    Tween::move(r, {r->anchoredPosition.x, 70}, 0.3f);
    // An unowned colour reaches the material but not CurrentIndex. With 2 applied, tapping unowned
    // 5 shows 5 on the car while 2 stays the index saved below.
    if (bluePrints[static_cast<std::size_t>(index)].isUnlocked) CurrentIndex = index;
    playermat->material->setColor(BodyPaints[static_cast<std::size_t>(index)]);
    Prefs::current().setInt(ColorData, CurrentIndex);
}

void CarCustomize::BackButton() {
    // An owned preview was already applied when it was tapped or unlocked, so there is nothing to
    // put back.
    if (!paint::inRange(SelectedColorint, size()) || bluePrints[static_cast<std::size_t>(SelectedColorint)].isUnlocked) return;
    playermat->material->setColor(BodyPaints[static_cast<std::size_t>(CurrentIndex)]);
    SelectedColorint = CurrentIndex;
    Prefs::current().setInt(ColorData, CurrentIndex);
}

void CarCustomize::unlock(int index, bool charge) {
    if (!paint::inRange(index, size())) return;
    CarBluePrints& b = bluePrints[static_cast<std::size_t>(index)];
    // Owned already (a second tap, a reward arriving after a purchase): nothing to sell.
    if (b.isUnlocked) return;
    // Tested before anything changes, so a refused purchase leaves the flag, the store and the
    // balance as they were.
    if (charge && !wallet::covers(b.Price)) return;
    b.isUnlocked = true;
    BuyButton->object().setActive(false);
    Prefs::current().setInt(b.Name, 1);
    // Widened before the minus sign, as negating the lowest int would overflow.
    if (charge) wallet::add(-static_cast<long long>(b.Price));
    SelectedColorint = index;
    CurrentIndex = index;
    playermat->material->setColor(BodyPaints[static_cast<std::size_t>(index)]);
    Prefs::current().setInt(ColorData, CurrentIndex);
}

void CarCustomize::BuyColors() { unlock(SelectedColorint, true); }

void CarCustomize::ShowRewardedAd() {
    Ref<CarCustomize> self(this);
    const int asked = SelectedColorint;  // the reward is for the colour previewed now
    // The colour is captured by value: if 3 was asked for and the player taps 5 before the reward
    // comes, 3 is unlocked, and becomes both previewed and applied. The reference is tested when
    // the reward arrives, and without a shop nothing is granted.
    AdManager::instance->ShowRewardedAds([self, asked] {
        if (auto* s = self.get()) s->unlock(asked, false);
    });
}

// Unlike the callback above, this takes whichever colour is previewed at the moment of the call.
void CarCustomize::UnlockColorReward() { unlock(SelectedColorint, false); }

}  // namespace sk
