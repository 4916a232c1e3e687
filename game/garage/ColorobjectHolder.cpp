/*
 * Passes four separate show-and-hide actions to one shared loop; showing one group does not hide
 * another, so changing views takes a call for each group involved.
 */
#include "game/garage/ColorobjectHolder.h"

namespace sk {

void ColorobjectHolder::describe(Builder<ColorobjectHolder>& t) {
    t.field("bodyPaintObject", &ColorobjectHolder::bodyPaintObject)
        .field("rimPaintObject", &ColorobjectHolder::rimPaintObject)
        .field("hideObjects", &ColorobjectHolder::hideObjects)
        .field("showObjects", &ColorobjectHolder::showObjects)
        .method("BodyPaintObjects", &ColorobjectHolder::BodyPaintObjects)
        .method("RimPaintObjects", &ColorobjectHolder::RimPaintObjects)
        .method("HideObjects", &ColorobjectHolder::HideObjects)
        .method("ShowObjects", &ColorobjectHolder::ShowObjects);
}

// Sets the state outright instead of toggling it, so repeating a call changes nothing further.
void ColorobjectHolder::setAll(std::vector<Ref<Object>>& list, bool active) {
    for (Ref<Object>& o : list) o->setActive(active);
}

}  // namespace sk
