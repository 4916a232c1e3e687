#pragma once
// game/garage: one thing for sale — a car, or a paint colour — with its ownership key and price.
#include <string>

#include "engine/core/Component.h"

namespace sk {

struct CarBluePrints {
    std::string Name;         // ownership key in the store
    int Index = 0;            // its number in its list (for the designer; nothing reads it)
    int Price = 0;            // 0: free and always owned
    bool isUnlocked = false;  // worked out at start, set on purchase; never stored itself

    static void describe(Builder<CarBluePrints>& t);

    // Free, or bought: any non-zero value under Name counts.
    void refreshOwnership();
};

// The balance, and changes to it as one read-add-write. The sum saturates at the ends of the 32-bit range, so a
// hand-edited balance near the limit cannot wrap round to a huge debt or gift.
namespace wallet {
int balance();
void add(long long delta);
// Whether the balance covers price (a price of 0 or less is always covered).
bool covers(int price);
}  // namespace wallet

}  // namespace sk
