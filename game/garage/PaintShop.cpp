/*
 * Refreshes a shop's button and lock marks from ownership flags and the balance, and checks colour
 * indices before callers use them to read their lists.
 */
#include "game/garage/PaintShop.h"

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace sk::paint {

void refreshBuyButton(Button& buy, const CarBluePrints& b) {
    if (b.isUnlocked) {
        buy.object().setActive(false);
        return;
    }
    buy.object().setActive(true);
    if (Text* label = buy.getComponentInChildren<Text>(true)) label->text = "$" + std::to_string(b.Price);
    // Worked out on each call, so a shop refreshing every frame follows a changing balance.
    buy.interactable = wallet::covers(b.Price);
}

void refreshLocks(std::vector<Ref<Object>>& marks, const std::vector<CarBluePrints>& prints) {
    // Stops at the shorter list, and unset marks are skipped.
    for (std::size_t i = 0; i < marks.size() && i < prints.size(); ++i)
        if (Object* m = marks[i].get()) m->setActive(!prints[i].isUnlocked);
}

bool inRange(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

int storedIndex(const std::string& key, std::size_t size, const char* shop) {
    const int i = Prefs::current().getInt(key, 0);
    // An empty shop gives 0 without a warning, so callers must still check the range. With five
    // colours a stored 7 warns and gives 0, but the store keeps its 7.
    if (inRange(i, size) || size == 0) return size == 0 ? 0 : i;
    Log::warn("{}: {} holds colour {}, but the shop has {} colours; using colour 0", shop, key, i, size);
    return 0;
}

}  // namespace sk::paint
