/*
 * Connects the render module to the engine's core through process-wide registries and the engine's
 * own system list. Component types go into the global TypeRegistry and loaders into Assets, where
 * each loader turns an asset name into an object when called. Installing a renderer is separate
 * and works on one engine at a time.
 */
#include "engine/render/Module.h"

#include <filesystem>
#include <mutex>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshShapes.h"
#include "engine/render/NullBackend.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ProceduralTextures.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TrailRenderer.h"

namespace sk {

void registerRenderTypes() {
    // Concurrent callers wait here until the first has finished registering. If registration
    // throws, the flag stays unset and the next call starts again from the top.
    static std::once_flag once;
    std::call_once(once, [] {
        auto& types = TypeRegistry::global();
        types.add<Camera>();
        types.add<Light>();
        types.add<RenderSettings>();
        types.add<MeshFilter>();
        types.add<MeshRenderer>();
        types.add<TrailRenderer>();
        types.add<ParticleSystem>();
        Assets::addLoader<Material>("material", [](const std::string& name) -> std::shared_ptr<Material> {
            std::string path;
            // Only the path lookup is guarded: a name that cannot be resolved, like a file that
            // does not exist, yields nullptr, while an exception from Material::load on an
            // existing file reaches the caller.
            try {
                path = Assets::pathOf("materials/" + name + ".json");
            } catch (const DataError&) {
                return nullptr;
            }
            if (!std::filesystem::exists(path)) return nullptr;
            return Material::load(name);
        });
        Assets::addLoader<Mesh>("mesh", [](const std::string& name) { return MeshShapes::fromName(name); });
        Assets::addLoader<Texture>("texture", [](const std::string& name) {
            return ProceduralTextures::isProcedural(name) ? ProceduralTextures::loadAsset(name) : ImageFile::loadAsset(name);
        });
        Assets::addLoader<RenderQuality>("render quality", [](const std::string& name) { return RenderQuality::loadAsset(name); });
    });
}

std::unique_ptr<RendererBackend> makeNullBackend() { return std::make_unique<NullBackend>(); }

Renderer& installRenderer(Engine& engine, std::unique_ptr<RendererBackend> backend) {
    // Swapping the backend keeps the same Renderer object, so references returned by earlier calls
    // still refer to it.
    if (Renderer* r = engine.system<Renderer>()) {
        r->setBackend(std::move(backend));
        return *r;
    }
    return *engine.addSystem(std::make_unique<Renderer>(std::move(backend)));
}

}  // namespace sk
