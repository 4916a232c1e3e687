#pragma once
// game/garage: what the paint shops share — the buy button's refresh for the previewed colour, and a stored colour
// index checked against the shop's lists.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/garage/CarBluePrints.h"

namespace sk {

class Button;

namespace paint {
// Hidden when owned; otherwise shown with "$price", pressable while the balance covers the price.
void refreshBuyButton(Button& buy, const CarBluePrints& b);
// The index stored under key, or 0 when it is outside [0, size) (a shortened list, a hand-edited store).
int storedIndex(const std::string& key, std::size_t size, const char* shop);
bool inRange(int index, std::size_t size);
// Shows each colour's locked look exactly while it is not owned.
void refreshLocks(std::vector<Ref<Object>>& marks, const std::vector<CarBluePrints>& prints);
}  // namespace paint

}  // namespace sk
