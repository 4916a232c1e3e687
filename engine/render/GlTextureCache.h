#pragma once
// engine/render: textures on the GPU — uploaded on first use and when a texture's version changes, freed once the
// texture is gone. A missing or broken texture draws as plain white.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/GlFunctions.h"

namespace sk {

class Texture;

class GlTextureCache {
public:
    GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;
    ~GlTextureCache();

    GLuint get(const Texture* texture);
    GLuint white() const { return white_; }
    void sweep();

private:
    struct Entry {
        std::weak_ptr<char> token;
        std::uint64_t version = 0;
        GLuint id = 0;
    };
    std::unordered_map<const Texture*, Entry> entries_;
    GLuint white_ = 0;
};

}  // namespace sk
