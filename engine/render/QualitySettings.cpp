/*
 * Holds one process-wide level and active asset; the asset is looked up when a level is set or on
 * first read, then kept until replaced.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

#include "engine/core/Asset.h"

namespace sk {
namespace {

struct State {
    int level = 1;
    std::shared_ptr<RenderQuality> active;
};

State& s() {
    static State st;
    return st;
}

std::shared_ptr<RenderQuality> assetForLevel(int level) {
    // The index is unchecked, so callers must pass a level already within names().
    const std::string& name = QualitySettings::names()[static_cast<std::size_t>(level)];
    if (auto q = Assets::get<RenderQuality>(name)) return q;
    return RenderQuality::builtIn(name);  // no loader registered (a bare test): the built-in
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> n{"Low", "Medium", "High"};
    return n;
}

int QualitySettings::qualityLevel() { return s().level; }

int QualitySettings::levelOf(const std::string& name) {
    const auto& n = names();
    auto it = std::find(n.begin(), n.end(), name);
    return it == n.end() ? -1 : static_cast<int>(it - n.begin());
}

void QualitySettings::setQualityLevel(int level) {
    // Clamping comes first because the lookup needs a valid index: -1 from levelOf becomes 0
    // (Low), 7 becomes 2 (High).
    s().level = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
    s().active = assetForLevel(s().level);
}

std::shared_ptr<RenderQuality> QualitySettings::renderQuality() {
    // Null means not resolved yet: at start-up, after reset() or after setRenderQuality(nullptr).
    if (!s().active) s().active = assetForLevel(s().level);
    return s().active;
}

void QualitySettings::setRenderQuality(std::shared_ptr<RenderQuality> quality) { s().active = std::move(quality); }

// Drops the held asset without loading; the next renderQuality() looks up Medium.
void QualitySettings::reset() { s() = State{}; }

}  // namespace sk
