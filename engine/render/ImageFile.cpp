#include "engine/render/ImageFile.h"

#include <filesystem>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"
#include "engine/core/Log.h"

// Static, so these copies never clash with another module's.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include "stb_image.h"
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sk {

std::shared_ptr<Texture> ImageFile::read(const std::string& path, const std::string& displayName) {
    auto t = readLater(path, displayName);
    t->ensurePixels();
    if (t->rgba.empty()) throw DataError(displayName, "", "not a readable PNG image");
    return t;
}

std::shared_ptr<Texture> ImageFile::readLater(const std::string& path, const std::string& displayName) {
    // The header alone gives the size and says whether it is a PNG at all, so a bad file still fails here.
    int w = 0, h = 0, channels = 0;
    if (!stbi_info(path.c_str(), &w, &h, &channels))
        throw DataError(displayName, "", std::string("not a readable PNG image (") + stbi_failure_reason() + ")");
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->painter = [path, displayName](Texture& into) {
        int dw = 0, dh = 0, dc = 0;
        stbi_uc* data = stbi_load(path.c_str(), &dw, &dh, &dc, 4);
        if (!data || dw != into.width || dh != into.height) {
            if (data) stbi_image_free(data);
            // The header read but the pixels do not (a damaged file, or changed since): the texture stays empty and
            // draws as plain white rather than as garbage.
            Log::error("{}: not a readable PNG image ({})", displayName, data ? "its size changed" : stbi_failure_reason());
            into.rgba.clear();
            return;
        }
        into.rgba.assign(data, data + static_cast<std::size_t>(dw) * dh * 4);
        stbi_image_free(data);
    };
    return t;
}

std::shared_ptr<Texture> ImageFile::loadAsset(const std::string& name) {
    std::string path;
    try {
        path = Assets::pathOf("textures/" + name + ".png");
    } catch (const DataError&) {
        return nullptr;
    }
    if (!std::filesystem::exists(path)) return nullptr;
    return readLater(path, "assets/textures/" + name + ".png");
}

bool ImageFile::writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace sk
