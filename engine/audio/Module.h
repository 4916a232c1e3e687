#pragma once
// engine/audio: synthesised clips, sources (pitch, volume, loop, position, distance, Doppler), listener, global pause.
namespace sk {

class Engine;

// Registers AudioSource and AudioListener, and the clip loader (assets/audio/<name>.json, synthesised).
void registerAudioTypes();
// Adds the audio system on the default sound device, or silent (asked for, or when no device opens), and
// synthesises every clip in assets/audio/ (a bad description throws DataError for the caller to report).
void installAudio(Engine& engine, bool silent);

}  // namespace sk
