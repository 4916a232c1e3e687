#pragma once
// engine/audio: the OpenAL Soft backend — mixes, resamples and pans the voices on the default sound device.
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace sk {

// nullptr when no device opens.
std::unique_ptr<AudioBackend> openOpenAlBackend();
// The same backend mixing into memory instead of a sound card (tests, offline rendering); nullptr when the
// library lacks the loopback extension.
std::unique_ptr<AudioBackend> openOpenAlLoopback(int sampleRate);
// Mixes `frames` stereo frames (interleaved floats) from a loopback backend; false for any other backend.
bool renderOpenAlLoopback(AudioBackend& backend, float* out, int frames);

}  // namespace sk
