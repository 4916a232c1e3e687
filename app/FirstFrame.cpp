#include "app/FirstFrame.h"

#include <future>
#include <unordered_set>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/UiSystem.h"

namespace sk {

namespace {

// Textures still to be painted, each once.
struct Unpainted {
    std::unordered_set<const Texture*> seen;
    std::vector<Texture*> list;
    void add(const Texture* t) {
        if (t && t->unpainted() && seen.insert(t).second) list.push_back(const_cast<Texture*>(t));
    }
};

}  // namespace

void prepareFirstFrame(Engine& engine) {
    // The 3D view's textures paint on threads of their own while this one lays the UI out.
    Unpainted world;
    if (Renderer* r = Renderer::tryCurrent()) {
        RenderFrame frame;
        r->gather(frame);
        for (const auto* draws : {&frame.opaque, &frame.transparent})
            for (const MeshDraw& d : *draws)
                if (d.material) world.add(d.material->texture.get());
        if (frame.hasCamera && frame.clear == CameraClear::Sky)
            for (const char* name : {"proc:clouds", "proc:hills"}) world.add(Assets::get<Texture>(name).get());
    }
    std::vector<std::future<void>> painting;
    for (Texture* t : world.list) painting.push_back(std::async(std::launch::async, [t] { t->ensurePixels(); }));

    // Laying the UI out bakes the fonts it uses; its images decode here.
    Unpainted ui;
    if (UiSystem* system = engine.system<UiSystem>())
        for (const UiQuad& q : system->drawList().quads)
            if (!world.seen.count(q.texture)) ui.add(q.texture);
    for (Texture* t : ui.list) t->ensurePixels();
    for (auto& p : painting) p.get();
}

}  // namespace sk
