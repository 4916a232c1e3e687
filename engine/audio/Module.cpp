#include "engine/audio/Module.h"

#include <algorithm>
#include <filesystem>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/SilentBackend.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"

namespace sk {

void registerAudioTypes() {
    TypeRegistry::global().add<AudioSource>();
    TypeRegistry::global().add<AudioListener>();
    Assets::addLoader<AudioClip>("audio clip", [](const std::string& name) -> std::shared_ptr<AudioClip> {
        std::string path;
        try {
            path = Assets::pathOf("audio/" + name + ".json");
        } catch (const DataError&) {
            return nullptr;
        }
        if (!std::filesystem::exists(path)) return nullptr;
        return AudioClip::load(name);
    });
}

void installAudio(Engine& engine, bool silent) {
    std::unique_ptr<AudioBackend> backend;
    if (!silent) {
        backend = openOpenAlBackend();
        if (!backend) Log::info("Audio: no sound device opens; playing silently");
    }
    bool heard = backend != nullptr;
    if (!backend) backend = std::make_unique<SilentBackend>();
    if (auto* s = engine.system<AudioSystem>()) s->setBackend(std::move(backend));
    else engine.addSystem(std::make_unique<AudioSystem>(std::move(backend)));
    // Nothing is heard: no clip is synthesised at all (scenes still load their clips' lengths).
    if (!heard) return;

    // Every clip is made now, so the first play of a sound never stalls a frame; the cache makes this a read of a
    // few files after the first run.
    if (AudioClip::cacheFolder().empty()) AudioClip::setCacheFolder(AudioClip::defaultCacheFolder());
    std::filesystem::path dir = std::filesystem::path(Assets::root()) / "audio";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return;
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(dir, ec))
        if (f.is_regular_file() && f.path().extension() == ".json") names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    for (const auto& n : names)
        if (auto clip = Assets::get<AudioClip>(n)) clip->ensureSamples();
}

}  // namespace sk
