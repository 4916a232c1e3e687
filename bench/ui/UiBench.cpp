// UI costs per frame: laying out a label, and laying out a HUD-sized tree and building its draw list.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Module.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiLayout.h"

namespace sk {
namespace {

// A 40-character label laid out again every iteration (a label whose text changes every frame).
void BM_TextLayout40Chars(benchmark::State& state) {
    auto atlas = FontAtlas::get("DejaVu Sans", false, 24);
    if (!atlas) {
        state.SkipWithError("no DejaVu Sans font");
        return;
    }
    const std::string text = "Drift earnings: 1500 coins, x2 bonus now";  // 40 characters
    TextLayout out;
    for (auto _ : state) {
        layoutText(*atlas, text, {600, 60}, TextAnchor::MiddleCenter, true, out);
        benchmark::DoNotOptimize(out.quads.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_TextLayout40Chars);

// 200 UI elements — 50 rows of a panel image, a button image, its label and an icon — laid out and turned into
// a draw list, as the UI system does every frame. Labels keep their text, so their glyph layout is reused. With
// argument 1 the rows and buttons show a nine-slice sprite (nine quads each), as the HUD's buttons and panels do.
void BM_LayoutAndDrawList200(benchmark::State& state) {
    const bool sliced = state.range(0) != 0;
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 96;
    texture->rgba.assign(96 * 96 * 4, 255);
    auto face = Sprite::fromTexture(texture);
    face->slice = {32, 32, 32, 32};
    face->pixelsPerUnit = 2;
    Screen::reset();
    Engine engine;
    registerUiTypes();
    Object* root = engine.createObject("Canvas");
    root->addComponent<Canvas>();
    auto rect = [&](const std::string& name, Object* parent, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pos, glm::vec2 size) {
        Object* o = engine.createObject(name, parent);
        auto* r = o->addComponent<RectTransform>();
        r->anchorMin = aMin;
        r->anchorMax = aMax;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return o;
    };
    for (int i = 0; i < 50; ++i) {
        Object* row = rect("Row " + std::to_string(i), root, {0, 1}, {1, 1}, {0, -20.0f - 14.0f * i}, {-40, 12});
        Image* back = row->addComponent<Image>();
        back->color = Color{0, 0, 0, 0.5f};
        Object* btn = rect("Button", row, {1, 0.5f}, {1, 0.5f}, {-60, 0}, {100, 12});
        Image* img = btn->addComponent<Image>();
        if (sliced) back->sprite = img->sprite = face;
        btn->addComponent<Button>();
        Object* label = rect("Label", btn, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        Text* t = label->addComponent<Text>();
        t->text = "Level " + std::to_string(i + 1);
        t->fontSize = 10;
        Object* icon = rect("Icon", row, {0, 0.5f}, {0, 0.5f}, {10, 0}, {12, 12});
        icon->addComponent<Image>();
        icon->transform().setLocalEulerAngles({0, 0, 15});
    }
    UiLayout layout;
    UiDrawList list;
    for (auto _ : state) {
        layout.build(engine);
        list.clear();
        layout.buildDrawList(list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["quads"] = static_cast<double>(list.quads.size());
    state.counters["elements"] = static_cast<double>(layout.nodes().size() - 1);
}
BENCHMARK(BM_LayoutAndDrawList200)->Arg(0)->Arg(1);

}  // namespace
}  // namespace sk
