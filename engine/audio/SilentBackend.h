#pragma once
// engine/audio: the backend without a device — every call is accepted and nothing is heard (headless runs, tests,
// machines without sound). The audio system keeps the same source state as with a device.
#include "engine/audio/AudioBackend.h"

namespace sk {

class SilentBackend : public AudioBackend {
public:
    const char* name() const override { return "silent"; }
    bool silent() const override { return true; }
    int createVoice() override { ++live_; return next_++; }
    void releaseVoice(int voice) override { if (voice >= 0) --live_; }
    void update(int, const VoiceState& state) override { last_ = state; }
    int liveVoices() const { return live_; }
    // The state of the voice updated last (tests look at it).
    const VoiceState& lastUpdate() const { return last_; }

private:
    int next_ = 0, live_ = 0;
    VoiceState last_;
};

}  // namespace sk
