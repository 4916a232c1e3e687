#pragma once
// engine/render: PNG files — textures read from assets/textures/<name>.png, screenshots written out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace sk {

class ImageFile {
public:
    // Reads an image file into RGBA (first row at the top). Throws DataError naming displayName when it cannot.
    static std::shared_ptr<Texture> read(const std::string& path, const std::string& displayName);
    // As read, but only the header now: the pixels are decoded by ensurePixels() (the first upload), so a run
    // without a GPU never decodes them. A file that is not a PNG still throws here.
    static std::shared_ptr<Texture> readLater(const std::string& path, const std::string& displayName);
    // The texture asset loader: assets/textures/<name>.png (pixels decoded on first use), nullptr when there is no
    // such file.
    static std::shared_ptr<Texture> loadAsset(const std::string& name);
    // Writes RGBA pixels (first row at the top) as a PNG; false when the file cannot be written.
    static bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);
};

}  // namespace sk
