#pragma once
// game/play: the in-level panel component under the name most play scenes use.
#include "game/play/LevelPanels.h"

namespace sk {

class GameManager : public LevelPanels {
    SK_COMPONENT(GameManager)
public:
    static void describe(Builder<GameManager>& t) { t.base<LevelPanels>(); }
};

}  // namespace sk
