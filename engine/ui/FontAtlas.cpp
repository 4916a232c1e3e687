/*
 * Shares baked atlases by family, weight and pixel size, and answers glyph and kerning lookups on
 * them. The atlas map and each atlas's kerning cache have separate locks.
 */
#include "engine/ui/FontAtlas.h"

#include <map>
#include <tuple>

#include "engine/ui/FontFace.h"

namespace sk {

namespace {
std::mutex g_atlasMutex;
std::map<std::tuple<std::string, bool, int>, std::shared_ptr<FontAtlas>>& atlases() {
    static std::map<std::tuple<std::string, bool, int>, std::shared_ptr<FontAtlas>> m;
    return m;
}
}  // namespace

const Glyph& FontAtlas::glyph(char32_t c) const {
    if (c < 256 && latin_[c].present) return latin_[c];
    if (c >= 256)
        if (auto it = others_.find(c); it != others_.end()) return it->second;
    return latin_['?'];
}

float FontAtlas::kerning(char32_t a, char32_t b) const {
    if (!face) return 0.0f;
    // The first character fills the upper 32 bits, so "AV" and "VA" get separate entries.
    std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
    std::lock_guard lock(kernMutex_);
    if (auto it = kernCache_.find(key); it != kernCache_.end()) return it->second;
    float k = face->kerning(a, b, pixelSize);
    kernCache_[key] = k;
    return k;
}

std::shared_ptr<FontAtlas> FontAtlas::get(const std::string& family, bool bold, int pixelSize) {
    // Clamping comes before the key is built, so sizes 0 and 1 share one atlas.
    if (pixelSize < 1) pixelSize = 1;
    if (pixelSize > 512) pixelSize = 512;
    auto key = std::make_tuple(family, bold, pixelSize);
    {
        std::lock_guard lock(g_atlasMutex);
        if (auto it = atlases().find(key); it != atlases().end()) return it->second;
    }
    std::shared_ptr<FontFace> face = FontFace::find(family, bold);
    std::shared_ptr<FontAtlas> atlas = face ? face->bake(pixelSize, face) : nullptr;
    std::lock_guard lock(g_atlasMutex);
    // Baking ran without the lock, so two threads may bake the same key; emplace keeps the first
    // result and both return it. A null result is stored as well, so a failed font is not tried
    // again until clearCache.
    return atlases().emplace(key, atlas).first->second;
}

void FontAtlas::clearCache() {
    std::lock_guard lock(g_atlasMutex);
    atlases().clear();
}

}  // namespace sk
