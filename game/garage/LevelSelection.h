#pragma once
// game/garage: the level select — the first Level buttons are open, the rest closed.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace sk {

class Button;
class Sprite;

class LevelSelection : public Component {
    SK_COMPONENT(LevelSelection)
public:
    std::vector<Ref<Button>> LevelButton;   // index = level number - 1
    std::shared_ptr<Sprite> UnlockedImage;  // an open level's sprite
    int level = 1;                          // open levels, read at set-up

    static void describe(Builder<LevelSelection>& t);
    void onStart() override;
};

}  // namespace sk
