#pragma once
// engine/render: textures — RGBA8 pixels (or white with a coverage channel) kept on the CPU; a GPU backend uploads
// them when `version` changes.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Asset.h"

namespace sk {

class Texture : public Asset {
public:
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, first row at the top
    // A white texture that varies only in alpha (a font atlas) may leave rgba empty and keep width * height bytes
    // of alpha here instead: a quarter of the memory, here and on the GPU.
    std::vector<std::uint8_t> alpha;
    bool linearFilter = true;
    bool repeat = false;
    bool mipmaps = false;            // smaller copies for surfaces seen far off and at grazing angles
    std::uint64_t version = 1;       // bump after changing the pixels
    // A texture painted by the game may leave its pixels to the first upload: a run without a GPU never pays for
    // them. Readers of the pixels call ensurePixels() first.
    std::function<void(Texture&)> painter;
    void ensurePixels() {
        if (!painter) return;
        auto paint = std::move(painter);
        painter = nullptr;
        paint(*this);
    }
};

}  // namespace sk
