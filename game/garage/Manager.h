#pragma once
// game/garage: the menu framework — the back key and the quit confirmation, the shared panel animations and their
// sounds, mute, links, the cross-promotion gift and the stripe colour of the one car that has stripes.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace sk {

class AudioClip;
class AudioSource;
class Material;
class RectTransform;

class Manager : public Component {
    SK_COMPONENT(Manager)
public:
    Ref<Object> checkActive;              // the back key acts only while this is active (the menu's root panel)
    Ref<Object> QuitConfirm;
    Ref<Object> mute;                     // shown while audio is muted
    Ref<RectTransform> quitRectAnime;
    bool QuitPanel = false;
    static inline bool canshow = true;    // false while a ShrinkOpen panel is up: the back key waits
    static inline Ref<AudioSource> ButtonSource;
    static inline Ref<AudioSource> panelCloseSource;
    std::shared_ptr<AudioClip> panelCloseClip;
    static inline Ref<AudioSource> panelOpenSource;
    std::shared_ptr<AudioClip> panelOpenClip;
    std::shared_ptr<Material> mat;        // the stripe material
    Ref<RectTransform> RewardPanel;       // the cross-promotion gift panel

    static void describe(Builder<Manager>& t);
    void onStart() override;
    void onFrame() override;

    // The shared panel animations.
    static void ShrinkOpen(RectTransform* rect);
    static void ShrinkClose(RectTransform* rect);

    // Buttons. The panel animations take the panel's object.
    void ShrinkOpenPanel(Object* panel);
    void ShrinkClosePanel(Object* panel);
    void PopAnime(Object* panel);
    void UpSlideAnime(Object* panel);
    void QuitAnime();
    void Cancel();
    void Quit();
    void Mute();
    // The colour buttons name the material asset.
    void ColorWhite(std::string material);
    void ColorBlack(std::string material);
    void OpenLink(std::string link);
    void PanelOpenForAppInstalling(std::string name);
    void ThankUForInstalling();
    // Delayed call: the cross-promotion panel comes in.
    void delay();

    // The mute restore of every menu set-up: MuteCheck 1 pauses all audio and shows indicator.
    static void restoreMute(Object* indicator);
    // Toggles the global audio pause, shows indicator exactly while muted, and stores the state.
    static void toggleMute(Object* indicator);
};

}  // namespace sk
