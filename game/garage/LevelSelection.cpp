/*
 * Closes all the level buttons, then opens as many from the front as the stored level says.
 */
#include "game/garage/LevelSelection.h"

#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Image.h"

namespace sk {

void LevelSelection::describe(Builder<LevelSelection>& t) {
    t.field("LevelButton", &LevelSelection::LevelButton)
        .field("UnlockedImage", &LevelSelection::UnlockedImage)
        .field("level", &LevelSelection::level);
}

void LevelSelection::onStart() {
    level = Prefs::current().getInt("Level", 1);
    for (Ref<Button>& b : LevelButton) b->interactable = false;
    // Bounded both ways: level 3 opens buttons 0 to 2, level 12 with ten buttons opens all ten,
    // and 0 or less opens none.
    for (int i = 0; i < level && i < static_cast<int>(LevelButton.size()); ++i) {
        Button& b = *LevelButton[static_cast<std::size_t>(i)];
        b.interactable = true;
        if (Image* img = b.getComponent<Image>()) img->sprite = UnlockedImage;
    }
}

}  // namespace sk
