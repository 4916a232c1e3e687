#pragma once
// engine/audio: the listener — the ears of the scene, on the main camera — and the global audio controls: the
// pause (every source falls silent; resuming restarts only those that were playing) and the volume.
#include "engine/core/Object.h"

namespace sk {

class AudioListener : public Component {
    SK_COMPONENT(AudioListener)
public:
    static void describe(Builder<AudioListener>& t);
    void onEnable() override;
    void onDisable() override;

    // The global pause (the game's mute). Sources started while it is on wait for it to end.
    static void setPause(bool paused);
    static bool paused();
    // The global volume, 0..1.
    static void setVolume(float volume);
    static float volume();
};

}  // namespace sk
