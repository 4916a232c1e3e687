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
    // them. The painter is kept, so pixels given back after an upload can be painted again, the same, when
    // something reads them later. Readers of the pixels call ensurePixels() first.
    std::function<void(Texture&)> painter;

    // True while the pixels are the painter's to make: not painted yet, or given back by releasePixels().
    bool unpainted() const { return painter && !painted_; }
    void ensurePixels() {
        if (!unpainted()) return;
        const std::uint64_t before = version;
        painter(*this);
        painted_ = true;
        // Painting again gives the pixels given back, not new ones: no upload is out of date.
        if (paintedOnce_) version = before;
        paintedOnce_ = true;
        paintedVersion_ = version;
    }
    // For pixels made along with the painter: they are its own, and it only makes them again after a release.
    void markPainted() {
        painted_ = paintedOnce_ = true;
        paintedVersion_ = version;
    }
    // Frees the CPU copy once the GPU has it, when the painter can make the same pixels again (nothing changed them
    // since it painted them). False when the pixels must stay.
    bool releasePixels() {
        if (!painter || !painted_ || version != paintedVersion_) return false;
        std::vector<std::uint8_t>().swap(rgba);
        std::vector<std::uint8_t>().swap(alpha);
        painted_ = false;
        return true;
    }

private:
    bool painted_ = false, paintedOnce_ = false;
    std::uint64_t paintedVersion_ = 0;
};

}  // namespace sk
