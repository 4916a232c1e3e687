#pragma once
// A headless engine with the UI registered, a screen of a chosen size and helpers that build UI objects.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Module.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace sk::test {

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::reset();
        registerUiTypes();
        installInput(engine, false);  // before the UI, so touches are read the frame they arrive
        installUi(engine);
    }
    void TearDown() override {
        Screen::reset();
        Input::reset();
    }

    Object* canvas(const std::string& name = "Canvas", int sortOrder = 0, float match = 0.0f) {
        Object* o = engine.createObject(name);
        Canvas* c = o->addComponent<Canvas>();
        c->sortOrder = sortOrder;
        c->matchWidthOrHeight = match;
        return o;
    }
    // A rectangle under parent: anchors, pivot, anchored position, size.
    RectTransform* rect(const std::string& name, Object* parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                        glm::vec2 pos, glm::vec2 size) {
        Object* o = engine.createObject(name, parent);
        auto* r = o->addComponent<RectTransform>();
        r->anchorMin = anchorMin;
        r->anchorMax = anchorMax;
        r->pivot = pivot;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }
    // A centred button of the given size and position, with its image.
    Button* button(const std::string& name, Object* parent, glm::vec2 pos, glm::vec2 size) {
        RectTransform* r = rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
        r->object().addComponent<Image>();
        return r->object().addComponent<Button>();
    }
    UiSystem& ui() { return UiSystem::of(engine); }
    UiHit hit(glm::vec2 p) { return ui().layoutNow().hitTest(p); }

    Engine engine;
};

}  // namespace sk::test
