#pragma once
// game/garage: switches the garage between its plain view, the body paint view and the rim paint view by showing
// and hiding groups of objects.
#include <vector>

#include "engine/core/Component.h"

namespace sk {

class ColorobjectHolder : public Component {
    SK_COMPONENT(ColorobjectHolder)
public:
    std::vector<Ref<Object>> bodyPaintObject, rimPaintObject, hideObjects, showObjects;

    static void describe(Builder<ColorobjectHolder>& t);
    void BodyPaintObjects(bool setbool) { setAll(bodyPaintObject, setbool); }
    void RimPaintObjects(bool setbool) { setAll(rimPaintObject, setbool); }
    void HideObjects(bool setbool) { setAll(hideObjects, setbool); }
    void ShowObjects(bool setbool) { setAll(showObjects, setbool); }

private:
    static void setAll(std::vector<Ref<Object>>& list, bool active);
};

}  // namespace sk
