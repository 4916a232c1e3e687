// The paint shops: preview, buy and back, the advert unlock, restore after a restart, the buy button's slide, the
// rim shop's label, stored indices outside the lists, and the developer balance left off.
#include "GarageFixture.h"
#include "game/garage/CarCustomize.h"
#include "game/garage/ColorobjectHolder.h"
#include "game/garage/PlayerMat.h"
#include "game/garage/RimColorChange.h"
#include "game/garage/VehicleCustomisation.h"

namespace sk::test {
namespace {

// Runs parallel to kPrices: colour i costs kPrices[i], so both arrays must keep the same length
// and order.
const Color kPaints[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
constexpr int kPrices[] = {0, 400, 800, 1200};

// Both materials live in the test and not on the car, so they survive a restart as shared assets
// would.
struct PaintShopTest : GarageFixture {
    std::shared_ptr<Material> body = material();
    std::shared_ptr<Material> rims = material();
    CarCustomize* shop = nullptr;
    RimColorChange* rim = nullptr;
    int runs = 0;

    void SetUp() override {
        // Comes before the build so that an advert is already loaded when a test asks for one.
        adManager();
        build();
    }
    void build() {
        // The counter gives each rebuilt car its own name.
        Object* car = engine.createObject("Car " + std::to_string(++runs));
        car->addComponent<PlayerMat>()->material = body;
        shop = car->addComponent<CarCustomize>();
        shop->ColorData = "car0Body";
        shop->BuyButton = button("Body Buy", car);
        rim = car->addComponent<RimColorChange>();
        rim->_Material = rims;
        rim->BuyButton = button("Rim Buy", car);
        rim->Currency = label("Rim Label", car);
        for (int i = 0; i < 4; ++i) {
            shop->BodyPaints.push_back(kPaints[i]);
            // The first field is the store key for ownership, body0 to body3 here and rim0 to rim3
            // below. Each entry starts locked, so an unlocked one has been set by the shop itself.
            shop->bluePrints.push_back({"body" + std::to_string(i), i, kPrices[i], false});
            rim->_Colors.push_back(kPaints[i]);
            rim->bluePrints.push_back({"rim" + std::to_string(i), i, kPrices[i], false});
        }
        frames(1);
    }
    // Only the car is rebuilt; the store is kept. After the grey reset, a paint on the material
    // must have been restored from stored values.
    void restart() {
        Object::destroy(&shop->object());
        frames(1);
        body->setColor({0.5f, 0.5f, 0.5f, 1});  // materials forget their colour between runs
        rims->setColor({0.5f, 0.5f, 0.5f, 1});
        build();
    }
    bool bodyBuyShown() const { return shop->BuyButton->object().activeSelf(); }
};

// A preview changes the material at once but not the stored index, which is what lets BackButton
// return to colour 0.
TEST_F(PaintShopTest, PreviewingAnUnownedColourLeavesTheAppliedOneStoredAndBackRestoresIt) {
    shop->setcolorCar(2);
    EXPECT_EQ(body->color, kPaints[2]);
    EXPECT_EQ(prefs->getInt("car0Body"), 0);
    // The buy button's visibility is refreshed per frame, so it cannot be checked straight after
    // the tap.
    frames(1);
    EXPECT_TRUE(bodyBuyShown());
    shop->BackButton();
    EXPECT_EQ(body->color, kPaints[0]);
    EXPECT_EQ(shop->SelectedColorint, 0);
}

TEST_F(PaintShopTest, PreviewingAnOwnedColourAppliesItAndBackChangesNothing) {
    // Ownership is read when the shop starts, hence the restart after writing the key.
    prefs->setInt("body3", 1);
    restart();
    shop->setcolorCar(3);
    EXPECT_EQ(prefs->getInt("car0Body"), 3);
    shop->BackButton();
    EXPECT_EQ(body->color, kPaints[3]);
    EXPECT_EQ(shop->CurrentIndex, 3);
}

// A balance equal to the price is enough: 800 - 800 = 0. Buying also applies the colour, so its
// index is stored along with the ownership key.
TEST_F(PaintShopTest, BuyingAtExactlyThePriceLeavesZeroAndOnlyOnce) {
    setBalance(800);
    shop->setcolorCar(2);
    frames(1);
    EXPECT_TRUE(shop->BuyButton->interactable);
    shop->BuyColors();
    shop->BuyColors();
    EXPECT_EQ(balance(), 0);
    EXPECT_EQ(prefs->getInt("body2"), 1);
    EXPECT_EQ(prefs->getInt("car0Body"), 2);
    frames(1);
    EXPECT_FALSE(bodyBuyShown());
}

TEST_F(PaintShopTest, OneShortOfThePriceCannotBuy) {
    setBalance(799);
    shop->setcolorCar(2);
    frames(1);
    EXPECT_FALSE(shop->BuyButton->interactable);
    // Called directly, past the disabled button, to show that BuyColors checks the balance itself.
    shop->BuyColors();
    EXPECT_EQ(balance(), 799);
    EXPECT_FALSE(prefs->hasKey("body2"));
}

TEST_F(PaintShopTest, AFreeColourIsOwnedAndNeverShowsTheBuyButton) {
    // The entry was built with false, so the price of 0 must have unlocked it.
    EXPECT_TRUE(shop->bluePrints[0].isUnlocked);
    shop->setcolorCar(0);
    frames(1);
    EXPECT_FALSE(bodyBuyShown());
    EXPECT_FALSE(rim->BuyButton->object().activeSelf());
}

// 5000 would cover the price of 1200, so an unwanted charge would show in the balance both after
// the advert and after the later buy.
TEST_F(PaintShopTest, TheAdvertUnlockStoresTheColourWithoutChargingAndNeverTwice) {
    setBalance(5000);
    shop->setcolorCar(3);
    // The outcome is chosen before the advert is shown; the 12 frames after it let the result
    // reach the shop.
    ads->setNext(AdOutcome::Reward);
    shop->ShowRewardedAd();
    seconds(0.2);
    EXPECT_EQ(balance(), 5000);
    EXPECT_EQ(prefs->getInt("body3"), 1);
    EXPECT_EQ(prefs->getInt("car0Body"), 3);
    EXPECT_EQ(body->color, kPaints[3]);
    shop->BuyColors();
    EXPECT_EQ(balance(), 5000) << "owned now: a buy does nothing";
}

// Without the reward no ownership key is written, so the colour stays a preview and BackButton
// drops it.
TEST_F(PaintShopTest, AnAdvertClosedEarlyUnlocksNothing) {
    shop->setcolorCar(3);
    ads->setNext(AdOutcome::ClosedEarly);
    shop->ShowRewardedAd();
    seconds(0.2);
    EXPECT_FALSE(prefs->hasKey("body3"));
    shop->BackButton();
    EXPECT_EQ(body->color, kPaints[0]);
}

TEST_F(PaintShopTest, BoughtColoursComeBackAfterARestart) {
    setBalance(2000);
    shop->setcolorCar(3);
    shop->BuyColors();
    rim->SetColors(1);
    rim->BuyColors();
    rim->BuyColors();  // a second tap, with the balance still covering it
    // This leaves 400, exactly the price of rim colour 1, so only the ownership check stops the
    // second tap from charging again.
    EXPECT_EQ(balance(), 2000 - 1200 - 400);
    restart();
    EXPECT_EQ(body->color, kPaints[3]);
    EXPECT_EQ(rims->color, kPaints[1]);
    EXPECT_TRUE(shop->bluePrints[3].isUnlocked);
    EXPECT_TRUE(rim->bluePrints[1].isUnlocked);
    EXPECT_EQ(prefs->getInt("SelectedRimColor"), 1);
}

// A tap drops the button by 100, from y 70 to -30, in the same call, then slides it back. It is
// part of the way after 9 frames and at rest after 21; x stays at 12 throughout.
TEST_F(PaintShopTest, EachSwatchTapReplaysTheBuyButtonSlide) {
    RectTransform* r = shop->BuyButton->getComponent<RectTransform>();
    for (int swatch : {2, 0}) {  // 0 is owned: the button is hidden, the slide plays all the same
        r->anchoredPosition = {12, 70};
        shop->setcolorCar(swatch);
        EXPECT_EQ(r->anchoredPosition, glm::vec2(12, -30));
        seconds(0.15);
        EXPECT_GT(r->anchoredPosition.y, -30.0f);
        EXPECT_LT(r->anchoredPosition.y, 70.0f);
        seconds(0.2);
        EXPECT_EQ(r->anchoredPosition, glm::vec2(12, 70));
    }
}

// The label text trails the preview by one frame, so a change needs two frames to show. The number
// in it is the colour's index.
TEST_F(PaintShopTest, TheRimLabelShowsThePreviewOfTheFrameBefore) {
    rim->SetColors(3);
    frames(1);
    EXPECT_EQ(rim->Currency->text, "$0") << "the frame before, colour 0 was previewed";
    frames(1);
    EXPECT_EQ(rim->Currency->text, "$3");
}

TEST_F(PaintShopTest, StoredIndicesOutsideTheListsFallBackToColourZero) {
    // 4 is the first index past the four colours, 1200 is a price in place of an index, and -1 is
    // below the range.
    for (int stored : {4, 1200, -1}) {
        prefs->setInt("car0Body", stored);
        prefs->setInt("SelectedRimColor", stored);
        restart();
        EXPECT_EQ(shop->CurrentIndex, 0) << stored;
        EXPECT_EQ(rim->CurrentIndex, 0) << stored;
        // Colour 0 is really applied and not just selected, since the restart had left both
        // materials grey.
        EXPECT_EQ(body->color, kPaints[0]);
        EXPECT_EQ(rims->color, kPaints[0]);
        frames(2);  // the per-frame refresh runs on a valid colour
    }
    // Bad indices are also refused at tap time: the selection stays at 0 and the body shop logs an
    // error.
    shop->setcolorCar(9);
    rim->SetColors(-3);
    EXPECT_TRUE(logged("there is no body colour 9", LogLevel::Error));
    EXPECT_EQ(shop->SelectedColorint, 0);
}

TEST_F(PaintShopTest, TheBalanceIsLeftAloneUnlessTheDeveloperBalanceIsOn) {
    setBalance(321);
    restart();
    EXPECT_EQ(balance(), 321);
    Object* dev = engine.createObject("Dev Rims");
    auto* devRim = dev->addComponent<RimColorChange>();
    // Set after the component is added but before its first frame, in time for startup to
    // overwrite the balance. This shop gets no colours, so it must also start with empty lists.
    devRim->developerBalance = true;
    devRim->_Material = material();
    devRim->BuyButton = button("Buy", dev);
    frames(1);
    EXPECT_EQ(balance(), 5000000);
}

// A third shop with its own parallel lists: colour i costs 0, 500 or 1000, and carName holds the
// store keys for ownership.
struct VariantTest : GarageFixture {
    std::shared_ptr<Material> mat = material();
    VehicleCustomisation* shop = nullptr;
    void build() {
        Object* o = engine.createObject("Variant");
        shop = o->addComponent<VehicleCustomisation>();
        shop->_material = mat;
        shop->BuyButton = button("Buy", o);
        shop->PriceText = label("Price", o);
        for (int i = 0; i < 3; ++i) {
            shop->_Color.push_back(kPaints[i]);
            shop->ColorPrice.push_back(i == 0 ? 0 : 500 * i);
            shop->carName.push_back("variant" + std::to_string(i));
        }
        frames(1);
    }
};

TEST_F(VariantTest, TheIndexAndThePriceStayApart) {
    prefs->setInt("variant2", 1);  // owned, and its price (1000) is far past the three colours
    setBalance(0);
    build();
    EXPECT_EQ(balance(), 0) << "no developer balance";
    shop->SetColor(2);
    // Several frames are run because the refresh repeats, and must not turn the index into
    // something else.
    frames(3);
    EXPECT_EQ(shop->currentIndex, 2);
    // The key named ColorPrice holds the index, 2, while the 1000 on the label comes from the
    // price list of the same name.
    EXPECT_EQ(prefs->getInt("ColorPrice"), 2);
    EXPECT_EQ(shop->PriceText->text, "$1000");
    EXPECT_EQ(mat->color, kPaints[2]);
    EXPECT_FALSE(shop->BuyButton->object().activeSelf());
}

TEST_F(VariantTest, BuyingOnceRestoresAfterARestartAndBadIndicesFallBack) {
    setBalance(1200);
    build();
    shop->SetColor(1);
    frames(1);
    EXPECT_TRUE(shop->BuyButton->interactable);
    shop->BuyColor();
    shop->BuyColor();
    // 1200 - 500 = 700 would still pay for a second purchase, so the unchanged balance shows that
    // owned colours are not charged again.
    EXPECT_EQ(balance(), 700);
    EXPECT_TRUE(logged("Bought colour 1", LogLevel::Info));
    Object::destroy(&shop->object());
    frames(1);
    build();
    EXPECT_EQ(shop->currentIndex, 1);
    EXPECT_EQ(shop->Unlocked[1], 1);
    EXPECT_EQ(mat->color, kPaints[1]);
    // The selection is restored from this key; 77 is past the three colours, so the rebuilt shop
    // falls back to 0.
    prefs->setInt("SelectedColorData", 77);
    Object::destroy(&shop->object());
    frames(1);
    build();
    EXPECT_EQ(shop->currentIndex, 0);
}

// Needs no store or services, so it runs on a bare engine without the fixture.
TEST(ColorobjectHolderTest, EachOperationShowsOrHidesItsWholeGroup) {
    Engine engine;
    registerAllTypes();
    Object* holderObj = engine.createObject("Holder");
    auto* h = holderObj->addComponent<ColorobjectHolder>();
    std::vector<Object*> all;
    // The objects are numbered in list order: body 0 and 1, rim 2 and 3, hide 4 and 5, show 6 and
    // 7. The expected table below relies on that order.
    for (auto* list : {&h->bodyPaintObject, &h->rimPaintObject, &h->hideObjects, &h->showObjects})
        for (int i = 0; i < 2; ++i) {
            Object* o = engine.createObject("O" + std::to_string(all.size()));
            list->emplace_back(o);
            all.push_back(o);
        }
    h->BodyPaintObjects(false);
    h->ShowObjects(false);
    // Only the body and show groups were switched off; the four objects between them must stay
    // active.
    const bool expected[] = {false, false, true, true, true, true, false, false};
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i]->activeSelf(), expected[i]) << i;
    h->BodyPaintObjects(true);
    EXPECT_TRUE(all[0]->activeSelf() && all[1]->activeSelf());
}

}  // namespace
}  // namespace sk::test
