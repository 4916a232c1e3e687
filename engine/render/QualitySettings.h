#pragma once
// engine/render: quality levels — the platform's level (an index into the level names) and the active
// render-quality asset the renderer draws with. Both are class-wide and outlive scene loads.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace sk {

class QualitySettings {
public:
    // "Low", "Medium", "High".
    static const std::vector<std::string>& names();
    static int qualityLevel();
    // The index of a level by its name; -1 for a name that is none of them.
    static int levelOf(const std::string& name);
    // Clamped to the levels there are. Choosing a level also makes its render-quality asset (by the level's name)
    // the active one.
    static void setQualityLevel(int level);
    // The asset the renderer uses: the one set last (by setQualityLevel or setRenderQuality).
    static std::shared_ptr<RenderQuality> renderQuality();
    // Makes an asset active without changing the level (nullptr: back to the level's own asset).
    static void setRenderQuality(std::shared_ptr<RenderQuality> quality);
    // Level 1 ("Medium") with its own asset, as at start-up.
    static void reset();
};

}  // namespace sk
