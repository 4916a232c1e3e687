/*
 * Works out ownership and the balance from the stored preferences; the wallet keeps no copy, so
 * each call reads the store afresh.
 */
#include "game/garage/CarBluePrints.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/storage/Prefs.h"

namespace sk {

void CarBluePrints::describe(Builder<CarBluePrints>& t) {
    t.field("Name", &CarBluePrints::Name)
        .field("Index", &CarBluePrints::Index)
        .field("Price", &CarBluePrints::Price)
        .field("isUnlocked", &CarBluePrints::isUnlocked);
}

void CarBluePrints::refreshOwnership() { isUnlocked = Price == 0 || Prefs::current().getInt(Name, 0) != 0; }

namespace wallet {

int balance() { return Prefs::current().getInt("Currency", 0); }

void add(long long delta) {
    // Summed in 64 bits so the clamp sees the true total: 2147483000 plus 1000 is stored as
    // 2147483647.
    long long v = static_cast<long long>(balance()) + delta;
    v = std::clamp<long long>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    Prefs::current().setInt("Currency", static_cast<int32_t>(v));
}

bool covers(int price) { return balance() >= price; }

}  // namespace wallet
}  // namespace sk
