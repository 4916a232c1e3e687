/*
 * Keeps one process-wide table of assets and loaders, keyed by type, and finds the folder their
 * files live in. A lookup returns the stored asset or runs the loader for its type and stores the
 * result. One mutex guards all of this state and is not recursive, so no function here may call
 * another that locks while holding it.
 */
#include "engine/core/Asset.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "engine/core/DataError.h"

namespace sk {
namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::type_index, std::pair<std::string, Assets::Loader>> loaders;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets;
    std::string root;
};

Registry& reg() {
    static Registry r;
    return r;
}

}  // namespace

void Assets::addLoaderAny(std::type_index type, std::string kindName, Loader loader) {
    std::lock_guard lock(reg().mutex);
    reg().loaders[type] = {std::move(kindName), std::move(loader)};
}

void Assets::addAny(std::type_index type, const std::string& name, std::shared_ptr<Asset> asset) {
    std::lock_guard lock(reg().mutex);
    reg().assets[{type, name}] = std::move(asset);
}

// Returns null when the type has no loader or the loader finds nothing. That failure is not
// stored, so the next request runs the loader again.
std::shared_ptr<Asset> Assets::getAny(std::type_index type, const std::string& name) {
    Loader loader;
    {
        std::lock_guard lock(reg().mutex);
        auto it = reg().assets.find({type, name});
        if (it != reg().assets.end()) return it->second;
        auto l = reg().loaders.find(type);
        if (l == reg().loaders.end()) return nullptr;
        // Copied so that it stays valid after the lock is released, even if the type's loader is
        // replaced meanwhile.
        loader = l->second.second;
    }
    // The loader runs unlocked: it may ask for other assets (a material's texture).
    auto asset = loader(name);
    if (!asset) return nullptr;
    asset->name = name;
    std::lock_guard lock(reg().mutex);
    // Two threads may load the same name at once. emplace keeps the first result stored, and both
    // callers get that one.
    auto [it, inserted] = reg().assets.emplace(std::make_pair(type, name), asset);
    return it->second;
}

std::string Assets::kindName(std::type_index type) {
    std::lock_guard lock(reg().mutex);
    auto l = reg().loaders.find(type);
    return l == reg().loaders.end() ? std::string("asset") : l->second.first;
}

void Assets::throwMissing(std::type_index type, const std::string& name) {
    throw DataError("", "no " + kindName(type) + " named \"" + name + "\"");
}

void Assets::clear() {
    std::lock_guard lock(reg().mutex);
    // Loaders and root stay, so assets can be loaded again; an asset still held elsewhere lives
    // on.
    reg().assets.clear();
}

std::string Assets::root() {
    std::lock_guard lock(reg().mutex);
    // The folder is chosen once and remembered. Setting an empty root makes the next call choose
    // again.
    if (reg().root.empty()) {
        if (const char* env = std::getenv("SKIDLINE_ASSETS"); env && *env) reg().root = env;
        else if (std::filesystem::is_directory("assets")) reg().root = "assets";
#ifdef SKIDLINE_SOURCE_ASSETS
        else reg().root = SKIDLINE_SOURCE_ASSETS;
#else
        else reg().root = "assets";
#endif
    }
    return reg().root;
}

void Assets::setRoot(std::string root) {
    std::lock_guard lock(reg().mutex);
    reg().root = std::move(root);
}

std::string Assets::pathOf(const std::string& relative) {
    std::filesystem::path p(relative);
    if (relative.empty() || p.is_absolute() || p.has_root_name())
        throw DataError("", "an asset name inside the assets folder, not \"" + relative + "\"");
    // Refuses any ".." part, even in a name such as a/../b that would stay inside.
    for (const auto& part : p)
        if (part == "..") throw DataError("", "an asset name inside the assets folder, not \"" + relative + "\"");
    return (std::filesystem::path(root()) / p).string();
}

}  // namespace sk
