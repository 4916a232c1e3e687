/*
 * Enrols enabled listeners with the audio system and forwards the global pause and volume, which
 * are stored there.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"

namespace sk {

void AudioListener::describe(Builder<AudioListener>&) {}

void AudioListener::onEnable() { AudioSystem::of(Engine::current()).addListener(this); }

void AudioListener::onDisable() {
    // Disabling can happen with no current engine, and then there is no list to leave.
    if (Engine* e = Engine::tryCurrent()) AudioSystem::of(*e).removeListener(this);
}

void AudioListener::setPause(bool p) { AudioSystem::of(Engine::current()).setPaused(p); }

bool AudioListener::paused() {
    Engine* e = Engine::tryCurrent();
    return e && AudioSystem::of(*e).paused();
}

void AudioListener::setVolume(float v) { AudioSystem::of(Engine::current()).setVolume(v); }

float AudioListener::volume() {
    Engine* e = Engine::tryCurrent();
    // Without an engine the volume reads as full.
    return e ? AudioSystem::of(*e).volume() : 1.0f;
}

}  // namespace sk
