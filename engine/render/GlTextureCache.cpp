#include "engine/render/GlTextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/render/Texture.h"

namespace sk {
namespace {

bool sameOwner(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) { return !a.owner_before(b) && !b.owner_before(a); }

// The smaller levels of a texture of `channels` bytes a texel, each the box average of the level above (2 x 2 texels,
// or 2 x 1 where a side is down to one), uploaded level by level. Made here rather than by glGenerateMipmap: software
// GL builds a shader for that blit the first time, which costs the first frame more than the few thousand averages do.
void uploadMipLevels(int width, int height, int channels, GLenum internal, GLenum format, const std::uint8_t* level0) {
    std::vector<std::uint8_t> above, below;
    const std::uint8_t* src = level0;
    const std::size_t n = static_cast<std::size_t>(channels);
    int w = width, h = height;
    for (int level = 1; w > 1 || h > 1; ++level) {
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        below.resize(static_cast<std::size_t>(nw) * nh * n);
        for (int y = 0; y < nh; ++y) {
            int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const std::uint8_t* a = &src[(static_cast<std::size_t>(y0) * w + x0) * n];
                const std::uint8_t* b = &src[(static_cast<std::size_t>(y0) * w + x1) * n];
                const std::uint8_t* c = &src[(static_cast<std::size_t>(y1) * w + x0) * n];
                const std::uint8_t* d = &src[(static_cast<std::size_t>(y1) * w + x1) * n];
                std::uint8_t* o = &below[(static_cast<std::size_t>(y) * nw + x) * n];
                for (std::size_t k = 0; k < n; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        glTexImage2D(GL_TEXTURE_2D, level, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, below.data());
        above.swap(below);
        src = above.data();
        w = nw;
        h = nh;
    }
}

// How an RGBA texture's texels are kept on the GPU: all four bytes, or only the channels that vary. Grey opaque
// surfaces (most of the world's) need one byte a texel and two-channel ones (the sky's clouds) two; the sampler's
// swizzle gives the shaders the same RGBA they read before.
struct Layout {
    int channels = 4;
    GLenum internal = GL_RGBA8, format = GL_RGBA;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

Layout layoutOf(const std::vector<std::uint8_t>& rgba) {
    bool grey = true, twoChannels = true;
    for (std::size_t i = 0; i + 3 < rgba.size() && (grey || twoChannels); i += 4) {
        if (rgba[i + 3] != 255) return {};
        grey = grey && rgba[i] == rgba[i + 1] && rgba[i] == rgba[i + 2];
        twoChannels = twoChannels && rgba[i + 2] == 0;
    }
    if (grey) return {1, GL_R8, GL_RED, {GL_RED, GL_RED, GL_RED, GL_ONE}};
    if (twoChannels) return {2, GL_RG8, GL_RG, {GL_RED, GL_GREEN, GL_ZERO, GL_ONE}};
    return {};
}

// The first `channels` bytes of every RGBA texel.
std::vector<std::uint8_t> packed(const std::vector<std::uint8_t>& rgba, int channels) {
    const std::size_t n = static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> out(rgba.size() / 4 * n);
    for (std::size_t i = 0, o = 0; o < out.size(); i += 4, o += n)
        for (std::size_t k = 0; k < n; ++k) out[o + k] = rgba[i + k];
    return out;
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
    if (!t) return white_;
    auto token = t->token();
    // Up to date on the GPU: the CPU copy may be gone by now, and is not needed.
    if (auto it = entries_.find(t); it != entries_.end() && it->second.id && sameOwner(it->second.token, token) &&
                                    it->second.version == t->version)
        return it->second.id;
    // A painted texture fills its pixels on its first upload (or again, for a cache that has not got them: a new
    // context); that fill is the texture's own business, not a change.
    Texture& tex = const_cast<Texture&>(*t);
    tex.ensurePixels();
    if (t->width <= 0 || t->height <= 0) return white_;
    const std::size_t pixels = static_cast<std::size_t>(t->width) * t->height;
    const bool coverage = t->rgba.size() < pixels * 4;
    if (coverage && t->alpha.size() < pixels) return white_;
    Entry& e = entries_[t];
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
        if (t->mipmaps) uploadMipLevels(t->width, t->height, 1, GL_R8, GL_RED, t->alpha.data());
    } else {
        const Layout l = layoutOf(t->rgba);
        std::vector<std::uint8_t> narrow;
        if (l.channels < 4) narrow = packed(t->rgba, l.channels);
        const std::uint8_t* level0 = l.channels < 4 ? narrow.data() : t->rgba.data();
        glTexImage2D(GL_TEXTURE_2D, 0, l.internal, t->width, t->height, 0, l.format, GL_UNSIGNED_BYTE, level0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, l.swizzle[0]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, l.swizzle[1]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, l.swizzle[2]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, l.swizzle[3]);
        if (t->mipmaps) uploadMipLevels(t->width, t->height, l.channels, l.internal, l.format, level0);
    }
    // One mip level per lookup, not two blended: software GL pays for every texel it reads, and the surface textures
    // keep their coarse detail in the smaller levels, so no line shows where one level gives way to the next.
    GLint minify = t->linearFilter ? (t->mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR) : (t->mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->linearFilter ? GL_LINEAR : GL_NEAREST);
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The GPU has the pixels now. Those the painter can make again go from the CPU; a later reader (or another
    // context's upload) has them painted anew.
    tex.releasePixels();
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
