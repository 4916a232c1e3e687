#pragma once
// engine/audio: the audio system — once a frame, after the animations, it moves every playing source on (real
// time times its pitch, looping or ending one-shots), works out gains, panning and Doppler from the listener, and
// tells the backend. It owns the global pause and volume.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"

namespace sk {

class AudioListener;
class AudioSource;

class AudioSystem : public System {
public:
    static constexpr float kSpeedOfSound = 343.3f;  // metres per second

    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    // The running engine's audio system; a silent one is added on first use when installAudio was not called.
    static AudioSystem& of(Engine& engine);

    void animate(float deltaTime, float unscaledDeltaTime) override;

    // The global pause: every source falls silent and holds its place; on resume those that were playing go on,
    // those stopped meanwhile stay stopped, and those paused by themselves stay paused.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void setVolume(float volume);
    float volume() const { return volume_; }

    AudioBackend& backend() { return *backend_; }
    // Swaps the device; playing sources carry on from where they are.
    void setBackend(std::unique_ptr<AudioBackend> backend);

    void addSource(AudioSource* s);
    void removeSource(AudioSource* s);
    void addListener(AudioListener* l);
    void removeListener(AudioListener* l);
    // The listener sounds are heard from: the first enabled one, nullptr when none (then the world origin).
    AudioListener* listener() const;
    std::size_t sourceCount() const { return sources_.size(); }

private:
    struct Entry {
        Ref<AudioSource> source;
        AudioSource* raw = nullptr;
        int voice = -1;
        glm::vec3 lastPosition{0.0f};
        bool hasLast = false;
        VoiceState state;  // kept from frame to frame: the clip it holds is only re-shared when it changes
    };
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Entry> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    glm::vec3 listenerLast_{0.0f};
    bool listenerHasLast_ = false;
    bool paused_ = false;
    float volume_ = 1.0f;
};

}  // namespace sk
