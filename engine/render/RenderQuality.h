#pragma once
// engine/render: render-quality assets — how much the renderer spends on a frame. "Low", "Medium" and "High" are
// built in; assets/quality/<name>.json may define others or override them:
//   {"renderScale": 1.0, "renderScaleFloor": 0.6, "shadows": true, "shadowResolution": 1024, "shadowDistance": 60,
//    "shadowSamples": 4, "antiAliasing": 1, "edgeFilter": true}
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"

namespace sk {

class RenderQuality : public Asset {
public:
    float renderScale = 1.0f;     // 3D resolution as a fraction of the window's (UI is always drawn at full size)
    float renderScaleFloor = 1.0f; // the lowest the renderer may take the scale to on its own to hold the frame rate
    bool shadows = true;          // the sun casts shadows
    int shadowResolution = 1024;  // texels across each of the shadow map's two cascades
    float shadowDistance = 60.0f; // metres from the camera that shadows reach
    int shadowSamples = 4;        // filtered reads of the shadow map per pixel: 1, 2, 4 (soft edges) or 9 (softer)
    int antiAliasing = 2;         // samples per pixel: 1 (off), 2, 4 or 8
    bool edgeFilter = false;      // smooths edges in one pass over the finished view (far cheaper than samples)

    static std::shared_ptr<RenderQuality> builtIn(const std::string& name);
    static std::shared_ptr<RenderQuality> fromJson(const nlohmann::json& j, const std::string& file, std::shared_ptr<RenderQuality> base);
    // The asset loader: the file when there is one (over the built-in of that name), else the built-in, else nullptr.
    static std::shared_ptr<RenderQuality> loadAsset(const std::string& name);
};

}  // namespace sk
