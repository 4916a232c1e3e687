#pragma once
// game/play: the in-level panel component under its second name; it behaves exactly as GameManager.
#include "game/play/LevelPanels.h"

namespace sk {

class TerrainCheck : public LevelPanels {
    SK_COMPONENT(TerrainCheck)
public:
    static void describe(Builder<TerrainCheck>& t) { t.base<LevelPanels>(); }
};

}  // namespace sk
