#pragma once
// engine/core: shared assets (materials, meshes, clips, sprites, templates) — named, loaded once, kept for the run.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "engine/core/Ref.h"

namespace sk {

class Asset : public Tracked {
public:
    ~Asset() override = default;
    std::string name;
};

// The registry of shared assets by kind and name. A kind registers a loader that makes an asset from its name
// (usually a file under assets/); assets made in code are added directly.
class Assets {
public:
    using Loader = std::function<std::shared_ptr<Asset>(const std::string& name)>;

    template <class T>
    static void addLoader(std::string kindName, std::function<std::shared_ptr<T>(const std::string&)> loader) {
        addLoaderAny(typeid(T), std::move(kindName), [loader](const std::string& n) -> std::shared_ptr<Asset> { return loader(n); });
    }
    template <class T>
    static std::shared_ptr<T> add(std::string name, std::shared_ptr<T> asset) {
        asset->name = name;
        addAny(typeid(T), name, asset);
        return asset;
    }
    // The asset of kind T called name, loading it on first use; nullptr when it does not exist. A loader may throw
    // DataError for a bad asset file.
    template <class T>
    static std::shared_ptr<T> get(const std::string& name) {
        return std::dynamic_pointer_cast<T>(getAny(typeid(T), name));
    }
    template <class T>
    static std::shared_ptr<T> require(const std::string& name) {
        auto a = get<T>(name);
        if (!a) throwMissing(typeid(T), name);
        return a;
    }

    static void addLoaderAny(std::type_index type, std::string kindName, Loader loader);
    static void addAny(std::type_index type, const std::string& name, std::shared_ptr<Asset> asset);
    static std::shared_ptr<Asset> getAny(std::type_index type, const std::string& name);
    static std::string kindName(std::type_index type);
    [[noreturn]] static void throwMissing(std::type_index type, const std::string& name);
    // Drops every asset (tests use this between cases).
    static void clear();
    // The folder that holds assets: $SKIDLINE_ASSETS, else ./assets, else the build's source tree.
    static std::string root();
    static void setRoot(std::string root);
    // A file inside the assets folder; throws DataError for a name that would leave it (absolute, "..").
    static std::string pathOf(const std::string& relative);
};

}  // namespace sk
