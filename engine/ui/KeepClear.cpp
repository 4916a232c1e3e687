#include "engine/ui/KeepClear.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

namespace sk {

void KeepClear::describe(Builder<KeepClear>& t) {
    t.field("of", &KeepClear::of).field("margin", &KeepClear::margin).method("Apply", &KeepClear::Apply);
}

void KeepClear::onLateFrame() { Apply(); }

float KeepClear::estimateWidth(const std::string& text, float fontSize) {
    float ems = 0.0f;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // the tail of a UTF-8 character
        ems += (c == ',' || c == '.' || c == ' ' || c == '\'') ? 0.35f : 0.7f;
    }
    return ems * fontSize;
}

void KeepClear::Apply() {
    auto* rt = getComponent<RectTransform>();
    auto* text = getComponent<Text>();
    if (!rt || !text || of.empty()) return;
    Inputs now{text->text, text->fontSize, Screen::width(), Screen::height(), Screen::safeArea(),
               glm::vec2(rt->anchoredPosition.x - applied_, rt->anchoredPosition.y), rt->sizeDelta};
    // Looked for again only when something else changes: a scene without the other object pays nothing.
    if (!other_ && !(seenValid_ && now == seen_))
        if (Object* o = Engine::current().findObject(of)) other_.reset(o->getComponent<RectTransform>());
    const RectTransform* other = other_.get();
    if (other) {
        now.theirs = other->anchoredPosition;
        now.theirsSize = other->sizeDelta;
        now.found = other->object().activeInHierarchy();
    }
    if (seenValid_ && now == seen_) return;
    seen_ = now;
    seenValid_ = true;
    const Canvas* canvas = rt->canvas();
    if (!now.found || !canvas) return;
    const float ppu = canvas->scaleFactor();
    if (!(ppu > 0.0f)) return;

    // Both in screen pixels; this one as it would stand without the shift.
    Rect mine = rt->screenRect();
    mine.x -= applied_ * ppu;
    const Rect theirs = other->screenRect();
    float want = 0.0f;
    const bool level = mine.y < theirs.y + theirs.height && theirs.y < mine.y + mine.height;
    if (level) {
        const float width = std::min(estimateWidth(text->text, text->fontSize) * ppu, mine.width);
        float left = mine.x + 0.5f * (mine.width - width);  // the text as its alignment lays it in the rectangle
        switch (text->alignment) {
            case TextAnchor::UpperLeft: case TextAnchor::MiddleLeft: case TextAnchor::LowerLeft: left = mine.x; break;
            case TextAnchor::UpperRight: case TextAnchor::MiddleRight: case TextAnchor::LowerRight: left = mine.x + mine.width - width; break;
            default: break;
        }
        const float gap = margin * ppu;
        if (theirs.x + 0.5f * theirs.width >= mine.x + 0.5f * mine.width)
            want = std::min(0.0f, theirs.x - gap - (left + width)) / ppu;  // they stand to the right: move left
        else
            want = std::max(0.0f, theirs.x + theirs.width + gap - left) / ppu;  // to the left: move right
    }
    if (want == applied_) return;
    rt->anchoredPosition.x += want - applied_;
    applied_ = want;
}

}  // namespace sk
