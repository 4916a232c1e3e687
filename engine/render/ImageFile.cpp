#include "engine/render/ImageFile.h"

#include <filesystem>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"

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
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) throw DataError(displayName, "", std::string("not a readable PNG image (") + stbi_failure_reason() + ")");
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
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
    return read(path, "assets/textures/" + name + ".png");
}

bool ImageFile::writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace sk
