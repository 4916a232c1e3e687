#include "engine/render/RenderQuality.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/DataError.h"
#include "engine/io/JsonFile.h"

namespace sk {

std::shared_ptr<RenderQuality> RenderQuality::builtIn(const std::string& name) {
    auto q = std::make_shared<RenderQuality>();
    if (name == "Low") {
        q->renderScale = 0.75f;
        q->renderScaleFloor = 0.5f;
        q->shadows = false;
        q->antiAliasing = 1;
    } else if (name == "Medium") {
        q->renderScale = 1.0f;
        q->renderScaleFloor = 0.6f;
        q->shadows = true;
        q->shadowResolution = 1024;
        q->shadowDistance = 50.0f;
        // One filtered read: the hardware blends 2x2 compared texels, a soft edge a texel wide, for half the cost
        // of two reads (which only widened it by half a texel).
        q->shadowSamples = 1;
        // Multisampling costs software GL as much as a bigger screen; the edge filter gives most of it for little.
        q->antiAliasing = 1;
        q->edgeFilter = true;
    } else if (name == "High") {
        q->renderScale = 1.0f;
        q->renderScaleFloor = 0.7f;
        q->shadows = true;
        q->shadowResolution = 2048;
        q->shadowDistance = 90.0f;
        q->shadowSamples = 9;
        // Software GL pays as much for 2 samples as for 4, and about as much again as the whole frame: the edge
        // filter here too. A device whose GPU multisamples cheaply sets antiAliasing in its quality file.
        q->antiAliasing = 1;
        q->edgeFilter = true;
    } else {
        return nullptr;
    }
    q->name = name;
    return q;
}

std::shared_ptr<RenderQuality> RenderQuality::fromJson(const nlohmann::json& j, const std::string& file, std::shared_ptr<RenderQuality> base) {
    auto q = base ? base : std::make_shared<RenderQuality>();
    if (!j.is_object()) throw DataError(file, "", "an object with renderScale, renderScaleFloor, shadows, shadowResolution, shadowDistance, shadowSamples, antiAliasing, edgeFilter");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const auto& v = it.value();
        std::string p = "/" + k;
        if (k == "renderScale") {
            if (!v.is_number() || v.get<double>() < 0.25 || v.get<double>() > 2.0) throw DataError(file, p, "a number from 0.25 to 2");
            q->renderScale = v.get<float>();
        } else if (k == "renderScaleFloor") {
            if (!v.is_number() || v.get<double>() < 0.25 || v.get<double>() > 2.0) throw DataError(file, p, "a number from 0.25 to 2");
            q->renderScaleFloor = v.get<float>();
        } else if (k == "edgeFilter") {
            if (!v.is_boolean()) throw DataError(file, p, "true or false");
            q->edgeFilter = v.get<bool>();
        } else if (k == "shadows") {
            if (!v.is_boolean()) throw DataError(file, p, "true or false");
            q->shadows = v.get<bool>();
        } else if (k == "shadowResolution") {
            if (!v.is_number_integer() || v.get<int>() < 256 || v.get<int>() > 8192) throw DataError(file, p, "a whole number from 256 to 8192");
            q->shadowResolution = v.get<int>();
        } else if (k == "shadowDistance") {
            if (!v.is_number() || v.get<double>() < 1.0 || v.get<double>() > 2000.0) throw DataError(file, p, "metres from 1 to 2000");
            q->shadowDistance = v.get<float>();
        } else if (k == "shadowSamples") {
            int n = v.is_number_integer() ? v.get<int>() : 0;
            if (n != 1 && n != 2 && n != 4 && n != 9) throw DataError(file, p, "1, 2, 4 or 9 reads");
            q->shadowSamples = n;
        } else if (k == "antiAliasing") {
            int n = v.is_number_integer() ? v.get<int>() : 0;
            if (n != 1 && n != 2 && n != 4 && n != 8) throw DataError(file, p, "1, 2, 4 or 8 samples");
            q->antiAliasing = n;
        } else {
            throw DataError(file, p, "a quality key (renderScale, renderScaleFloor, shadows, shadowResolution, shadowDistance, shadowSamples, antiAliasing, edgeFilter)");
        }
    }
    // A floor above the scale would raise it: the floor only ever lowers.
    q->renderScaleFloor = std::min(q->renderScaleFloor, q->renderScale);
    return q;
}

std::shared_ptr<RenderQuality> RenderQuality::loadAsset(const std::string& name) {
    std::string rel = "quality/" + name + ".json", path;
    try {
        path = Assets::pathOf(rel);
    } catch (const DataError&) {
        return nullptr;
    }
    if (std::filesystem::exists(path)) return fromJson(readAssetJson(rel), "assets/" + rel, builtIn(name));
    return builtIn(name);
}

}  // namespace sk
