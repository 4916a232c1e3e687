#include "engine/audio/AudioClip.h"

#include "engine/audio/Synth.h"
#include "engine/io/JsonFile.h"

namespace sk {

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name) {
    std::string rel = "audio/" + name + ".json";
    return Synth::build(readAssetJson(rel), "assets/" + rel);
}

}  // namespace sk
