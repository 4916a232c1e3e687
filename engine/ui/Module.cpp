/*
 * Makes the UI available to an engine: registers the component types for reflection, teaches the
 * asset system to load sprites by name, and creates the UI system.
 */
#include "engine/ui/Module.h"

#include <filesystem>

#include "engine/core/DataError.h"
#include "engine/core/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeepClear.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace sk {

void registerUiTypes() {
    auto& r = TypeRegistry::global();
    r.add<Canvas>();
    r.add<RectTransform>();
    r.add<Image>();
    r.add<Text>();
    r.add<Button>();
    r.add<SafeArea>();
    r.add<KeepClear>();
    Assets::addLoader<Sprite>("sprite", [](const std::string& name) -> std::shared_ptr<Sprite> {
        std::string path;
        try {
            path = Assets::pathOf("sprites/" + name + ".json");
        } catch (const DataError&) {
            // An unknown name yields null here, while a file that exists but is malformed still
            // throws from Sprite::load.
            return nullptr;
        }
        if (!std::filesystem::exists(path)) return nullptr;
        return Sprite::load(name);
    });
}

// Called for its effect; the returned system is not needed.
void installUi(Engine& engine) { UiSystem::of(engine); }

}  // namespace sk
