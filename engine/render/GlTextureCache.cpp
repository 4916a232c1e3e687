#include "engine/render/GlTextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/render/Texture.h"

namespace sk {
namespace {

bool sameOwner(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) { return !a.owner_before(b) && !b.owner_before(a); }

// The smaller levels of an RGBA texture, each the box average of the level above (2 x 2 texels, or 2 x 1 where a
// side is down to one), uploaded level by level. Made here rather than by glGenerateMipmap: software GL builds a
// shader for that blit the first time, which costs the first frame more than the few thousand averages do.
void uploadMipLevels(int width, int height, const std::uint8_t* level0) {
    std::vector<std::uint8_t> above, below;
    const std::uint8_t* src = level0;
    int w = width, h = height;
    for (int level = 1; w > 1 || h > 1; ++level) {
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        below.resize(static_cast<std::size_t>(nw) * nh * 4);
        for (int y = 0; y < nh; ++y) {
            int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const std::uint8_t* a = &src[(static_cast<std::size_t>(y0) * w + x0) * 4];
                const std::uint8_t* b = &src[(static_cast<std::size_t>(y0) * w + x1) * 4];
                const std::uint8_t* c = &src[(static_cast<std::size_t>(y1) * w + x0) * 4];
                const std::uint8_t* d = &src[(static_cast<std::size_t>(y1) * w + x1) * 4];
                std::uint8_t* o = &below[(static_cast<std::size_t>(y) * nw + x) * 4];
                for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, below.data());
        above.swap(below);
        src = above.data();
        w = nw;
        h = nh;
    }
}

}  // namespace

GlTextureCache::GlTextureCache() {
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const std::uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GlTextureCache::~GlTextureCache() {
    for (auto& [t, e] : entries_)
        if (e.id) glDeleteTextures(1, &e.id);
    glDeleteTextures(1, &white_);
}

GLuint GlTextureCache::get(const Texture* t) {
    // A painted texture fills its pixels on its first upload; that fill is the texture's own business, not a change.
    if (t && t->painter) const_cast<Texture*>(t)->ensurePixels();
    if (!t || t->width <= 0 || t->height <= 0) return white_;
    const std::size_t pixels = static_cast<std::size_t>(t->width) * t->height;
    const bool coverage = t->rgba.size() < pixels * 4;
    if (coverage && t->alpha.size() < pixels) return white_;
    auto token = t->token();
    auto [it, fresh] = entries_.try_emplace(t);
    Entry& e = it->second;
    if (!fresh && sameOwner(e.token, token) && e.version == t->version) return e.id;
    e.token = token;
    e.version = t->version;
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows go up in order, so texture coordinate v = 0 is the first (top) row.
    if (coverage) {
        // One channel, read back as white with that channel for alpha: shaders sample it as they sample RGBA.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t->width, t->height, 0, GL_RED, GL_UNSIGNED_BYTE, t->alpha.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, t->rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_GREEN);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
    }
    // One mip level per lookup, not two blended: software GL pays for every texel it reads, and the surface textures
    // keep their coarse detail in the smaller levels, so no line shows where one level gives way to the next.
    if (t->mipmaps && coverage) glGenerateMipmap(GL_TEXTURE_2D);
    else if (t->mipmaps) uploadMipLevels(t->width, t->height, t->rgba.data());
    GLint minify = t->linearFilter ? (t->mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR) : (t->mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->linearFilter ? GL_LINEAR : GL_NEAREST);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return e.id;
}

void GlTextureCache::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.token.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace sk
