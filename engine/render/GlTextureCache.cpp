#include "engine/render/GlTextureCache.h"

#include "engine/render/Texture.h"

namespace sk {
namespace {

bool sameOwner(const std::weak_ptr<char>& a, const std::weak_ptr<char>& b) { return !a.owner_before(b) && !b.owner_before(a); }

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
    if (t->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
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
