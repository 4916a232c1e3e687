/*
 * Applies the graphics quality and shows which buttons are chosen. The quality index is read from
 * the store in onStart, and QualityLev applies, saves and highlights a new one in a single call.
 * The control-mode highlight is visual only and is not saved here, while mute is handed to Manager
 * together with this panel's indicator.
 */
#include "game/garage/Setting.h"

#include "engine/core/Log.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/QualitySettings.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Image.h"
#include "game/garage/Manager.h"

namespace sk {

void Setting::describe(Builder<Setting>& t) {
    t.field("currentIndex", &Setting::currentIndex)
        .field("QualityLevels", &Setting::QualityLevels)
        .field("controlImage", &Setting::controlImage)
        .field("qualityImage", &Setting::qualityImage)
        .field("selectedColor", &Setting::selectedColor)
        .field("mute", &Setting::mute)
        .method("QualityLev", &Setting::QualityLev)
        .method("setControlColor", &Setting::setControlColor)
        .method("AudioMute", &Setting::AudioMute);
}

// Whitens every image before tinting one, so two buttons never stay lit. An index outside the list
// leaves them all white.
void Setting::tintOnly(std::vector<Ref<Image>>& images, int index, Color selected) {
    for (Ref<Image>& r : images)
        if (Image* i = r.get()) i->color = {1, 1, 1, 1};
    if (index >= 0 && index < static_cast<int>(images.size()))
        if (Image* i = images[static_cast<std::size_t>(index)].get()) i->color = selected;
}

void Setting::onStart() {
    int q = Prefs::current().getInt("Quality", 1);
    if (q < 0 || q >= static_cast<int>(QualityLevels.size())) {
        // A hand-edited store, or fewer levels than before: the default level, or the first there is.
        Log::warn("Quality holds {}, but there are {} quality levels", q, QualityLevels.size());
        // With three levels a stored 7 becomes 1; with a single level it becomes 0. An empty list
        // also gives 0, which is why the list is tested again before it is indexed.
        q = QualityLevels.size() > 1 ? 1 : 0;
    }
    currentIndex = q;
    if (!QualityLevels.empty()) QualitySettings::setRenderQuality(QualityLevels[static_cast<std::size_t>(q)]);
    if (!controlImage.empty())
        if (Image* i = controlImage[0].get()) i->color = selectedColor;
    // q cannot be negative by now, so only the upper end needs checking; there may be fewer
    // buttons than levels.
    if (q < static_cast<int>(qualityImage.size()))
        if (Image* i = qualityImage[static_cast<std::size_t>(q)].get()) i->color = selectedColor;
    Manager::restoreMute(mute.get());
}

void Setting::QualityLev(int index) {
    if (index < 0 || index >= static_cast<int>(QualityLevels.size())) {
        Log::error("Setting.QualityLev: there is no quality level {}", index);
        return;
    }
    currentIndex = index;
    QualitySettings::setQualityLevel(index);
    QualitySettings::setRenderQuality(QualityLevels[static_cast<std::size_t>(index)]);
    Prefs::current().setInt("Quality", index);
    tintOnly(qualityImage, index, selectedColor);
}

void Setting::setControlColor(int index) { tintOnly(controlImage, index, selectedColor); }

void Setting::AudioMute() { Manager::toggleMute(mute.get()); }

}  // namespace sk
