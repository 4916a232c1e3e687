#pragma once
// engine/ui: images — a coloured quad filling the object's rectangle, showing a sprite (or plain white without one).
#include <memory>

#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace sk {

class Sprite;

class Image : public Component {
    SK_COMPONENT(Image)
public:
    Color color{1, 1, 1, 1};          // multiplies the sprite
    std::shared_ptr<Sprite> sprite;   // nullptr: plain colour
    bool raycastTarget = true;        // takes pointer hits, so it blocks whatever is drawn under it

    static void describe(Builder<Image>& t);
};

}  // namespace sk
