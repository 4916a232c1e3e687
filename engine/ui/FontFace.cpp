/*
 * Finds a font file through fontconfig, loads it with stb_truetype and bakes its glyphs into a
 * texture atlas. find keeps one face per family and weight. bake packs a fixed set of characters
 * into a bitmap, growing it until they fit, then turns the packed boxes into texture coordinates
 * and pen offsets. The face owns the font bytes that metrics, kerning and later repaints read, so
 * they must stay in place while it lives.
 */
#include "engine/ui/FontFace.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/ui/FontAtlas.h"

// The only place that compiles stb_truetype; static so no other library's copy can clash with it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace sk {

// The parsed info keeps a pointer into data, so data must not be resized or replaced once
// stbtt_InitFont has run.
struct FontFace::Impl {
    std::vector<unsigned char> data;
    int offset = 0;
    stbtt_fontinfo info{};
};

// Defined here because the unique_ptr can only delete Impl where its type is complete.
FontFace::~FontFace() = default;

namespace {

std::string matchFontFile(const std::string& family, bool bold, int* index) {
    static std::mutex fcMutex;
    std::lock_guard lock(fcMutex);
    if (!FcInit()) return {};
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions: the configured rules
    // first, then the defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    std::string file;
    if (match) {
        FcChar8* f = nullptr;
        // The string belongs to the matched pattern, so it is copied before that pattern is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f) file = reinterpret_cast<const char*>(f);
        // One file can hold several faces; index says which one matched, with 0 when fontconfig
        // does not tell.
        if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
}

// Printable Latin-1 plus the punctuation and symbols a game's texts use.
std::vector<int> bakedCodepoints() {
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191, 0x2192,
                  0x2193, 0x2605, 0x2713, 0x00D7})
        cps.push_back(c);
    return cps;
}

}  // namespace

std::shared_ptr<FontFace> FontFace::find(const std::string& family, bool bold) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, bool>, std::shared_ptr<FontFace>> cache;
    // Held through the load as well, so two callers asking for the same face cannot read the file
    // twice.
    std::lock_guard lock(mutex);
    auto key = std::make_pair(family, bold);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    int index = 0;
    std::string file = matchFontFile(family, bold, &index);
    std::shared_ptr<FontFace> face;
    if (file.empty()) {
        Log::error("No font matches \"{}\" (fontconfig found nothing; is fonts-dejavu-core installed?)", family);
    } else {
        std::ifstream in(file, std::ios::binary);
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto impl = std::make_unique<Impl>();
        // The bytes move to their final home before stbtt_InitFont records their address; handing
        // impl to the face later moves only the pointer, not the bytes.
        impl->data = std::move(data);
        impl->offset = stbtt_GetFontOffsetForIndex(impl->data.data(), index);
        if (impl->data.empty() || impl->offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), impl->offset)) {
            Log::error("Cannot read the font file {} for \"{}\"", file, family);
        } else {
            // The constructor is private, which make_shared could not reach.
            face.reset(new FontFace());
            face->impl_ = std::move(impl);
            face->file_ = file;
        }
    }
    cache[key] = face;  // a miss is remembered too, so it is reported once
    return face;
}

float FontFace::kerning(char32_t a, char32_t b, int pixelSize) const {
    // Kerning comes in font units and is scaled to pixels: with 2048 units per em at 32 px the
    // scale is 1/64, so -128 units become -2 px.
    float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    return stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b)) * scale;
}

namespace {

// Rasterises the glyphs into a w x h coverage bitmap; false when they do not all fit (or packing cannot start, which
// leaves the bitmap empty).
bool packGlyphs(const unsigned char* font, int pixelSize, std::vector<int>& codepoints, int w, int h,
                std::vector<unsigned char>& bitmap, std::vector<stbtt_packedchar>& packed) {
    stbtt_pack_range range{};
    // STBTT_POINT_SIZE makes stb read the size as the em size rather than the ascent-to-descent
    // height, matching the scale used for metrics and kerning.
    range.font_size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = packed.data();
    // Cleared on every try, since an attempt that did not fit may have drawn some of its glyphs.
    bitmap.assign(static_cast<std::size_t>(w) * h, 0);
    stbtt_pack_context pc;
    // The 1 is a pixel of padding between glyphs, which keeps filtered sampling from picking up a
    // neighbour.
    if (!stbtt_PackBegin(&pc, bitmap.data(), w, h, 0, 1, nullptr)) {
        bitmap.clear();
        return false;
    }
    stbtt_PackSetOversampling(&pc, 1, 1);
    int ok = stbtt_PackFontRanges(&pc, font, 0, &range, 1);
    stbtt_PackEnd(&pc);
    return ok != 0;
}

}  // namespace

std::shared_ptr<FontAtlas> FontFace::bake(int pixelSize, std::shared_ptr<FontFace> self) const {
    const stbtt_fontinfo& info = impl_->info;
    auto atlas = std::make_shared<FontAtlas>();
    atlas->pixelSize = pixelSize;
    atlas->face = std::move(self);
    float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    atlas->ascent = asc * scale;
    // Descent stays negative, which is why lineHeight subtracts it.
    atlas->descent = desc * scale;
    atlas->lineGap = gap * scale;

    std::vector<int> cps = bakedCodepoints();
    std::vector<stbtt_packedchar> packed(cps.size());
    // Grow the texture until every glyph fits.
    std::vector<unsigned char> bitmap;
    int w = 128, h = 128;
    while (!packGlyphs(impl_->data.data(), pixelSize, cps, w, h, bitmap, packed)) {
        // An empty bitmap means packing could not start, so a larger texture would not help.
        if (bitmap.empty()) return nullptr;
        if (w >= 4096 && h >= 4096) {
            Log::error("The font {} at {} px does not fit a 4096 x 4096 atlas", file_, pixelSize);
            return nullptr;
        }
        // Doubles one side at a time, width first: 128 x 128, 256 x 128, 256 x 256, and so on up
        // to 4096 x 4096.
        if (w <= h) w *= 2;
        else h *= 2;
    }

    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    // White glyphs: only the coverage is kept, and only until the GPU has it; the same packing at the same size
    // makes it again for a later reader.
    tex->alpha = std::move(bitmap);
    // The face is held weakly so the texture does not keep it alive; the raw font pointer is used
    // only after lock succeeds. The size and character list must match the first packing, or the
    // repainted glyphs would no longer sit where the stored coordinates point.
    tex->painter = [face = std::weak_ptr<const FontFace>(atlas->face), font = impl_->data.data(), pixelSize, w, h](Texture& into) {
        auto alive = face.lock();  // the font's bytes live as long as its face
        std::vector<int> points = bakedCodepoints();
        std::vector<stbtt_packedchar> again(points.size());
        if (!alive || !packGlyphs(font, pixelSize, points, w, h, into.alpha, again)) into.alpha.clear();
    };
    tex->markPainted();
    atlas->texture = std::move(tex);

    for (std::size_t i = 0; i < cps.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        g.present = true;
        g.advance = p.xadvance;
        // Atlas pixels become fractions of the final size: x0 = 64 in a texture 256 wide gives
        // 0.25. Row 0 is the top, so v needs no flip.
        g.uvMin = {static_cast<float>(p.x0) / w, static_cast<float>(p.y0) / h};
        g.uvMax = {static_cast<float>(p.x1) / w, static_cast<float>(p.y1) / h};
        // stb measures y downward from the baseline; the UI measures it upward.
        g.offsetMin = {p.xoff, -p.yoff2};
        // The flip also swaps the ends: a glyph reaching 10 px above and 2 px below the baseline
        // has yoff -10 and yoff2 2, giving y from -2 to 10.
        g.offsetMax = {p.xoff2, -p.yoff};
        char32_t c = static_cast<char32_t>(cps[i]);
        // Codes below 256 index the array directly; the rest go to the map, the same split that
        // FontAtlas::glyph looks up by.
        if (c < 256) atlas->latin_[c] = g;
        else atlas->others_[c] = g;
    }
    return atlas;
}

}  // namespace sk
