// engine/ui: fontconfig is opened on its first call, when a text is first laid out with a system font; a headless
// run that lays out no text never loads it (nor FreeType, which it needs).
#include <fontconfig/fontconfig.h>

#include "engine/core/LazyLibrary.h"

namespace {

sk::LazyLibrary& fontconfig() {
    static sk::LazyLibrary lib("libfontconfig.so.1");
    return lib;
}

}  // namespace

// Without the library FcInit fails and no font file is found; the text falls back as when no font matches.
#define SK_FC(ret, name, params, args) SK_LAZY_FUNCTION(fontconfig(), , ret, name, params, args, sk::lazyMissing<ret>())

SK_FC(FcBool, FcConfigSubstitute, (FcConfig *config, FcPattern *p, FcMatchKind kind), (config, p, kind))
SK_FC(void, FcDefaultSubstitute, (FcPattern *pattern), (pattern))
SK_FC(FcPattern *, FcFontMatch, (FcConfig *config, FcPattern *p, FcResult *result), (config, p, result))
SK_FC(FcBool, FcInit, (void), ())
SK_FC(FcBool, FcPatternAddBool, (FcPattern *p, const char *object, FcBool b), (p, object, b))
SK_FC(FcBool, FcPatternAddInteger, (FcPattern *p, const char *object, int i), (p, object, i))
SK_FC(FcBool, FcPatternAddString, (FcPattern *p, const char *object, const FcChar8 *s), (p, object, s))
SK_FC(FcPattern *, FcPatternCreate, (void), ())
SK_FC(void, FcPatternDestroy, (FcPattern *p), (p))
SK_FC(FcResult, FcPatternGetInteger, (const FcPattern *p, const char *object, int n, int *i), (p, object, n, i))
SK_FC(FcResult, FcPatternGetString, (const FcPattern *p, const char *object, int n, FcChar8 ** s), (p, object, n, s))
