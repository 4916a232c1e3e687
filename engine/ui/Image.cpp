/*
 * Registers the image's colour, sprite and raycastTarget fields with the builder by name.
 */
#include "engine/ui/Image.h"

#include "engine/ui/Sprite.h"

namespace sk {

void Image::describe(Builder<Image>& t) {
    t.field("color", &Image::color).field("sprite", &Image::sprite).field("raycastTarget", &Image::raycastTarget);
}

}  // namespace sk
