#pragma once
// game/garage: the settings panel — graphics quality, the control-mode buttons' highlight, mute.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace sk {

class Image;
class RenderQuality;

class Setting : public Component {
    SK_COMPONENT(Setting)
public:
    int currentIndex = 1;                                     // the chosen quality
    std::vector<std::shared_ptr<RenderQuality>> QualityLevels;  // one per quality button
    std::vector<Ref<Image>> controlImage;                      // the control-mode buttons
    std::vector<Ref<Image>> qualityImage;                      // the quality buttons
    Color selectedColor{1.0f, 0.78f, 0.1f, 1.0f};              // tint of the chosen button
    Ref<Object> mute;                                          // this panel's mute indicator

    static void describe(Builder<Setting>& t);
    void onStart() override;

    void QualityLev(int index);
    void setControlColor(int index);
    void AudioMute();

private:
    static void tintOnly(std::vector<Ref<Image>>& images, int index, Color selected);
};

}  // namespace sk
