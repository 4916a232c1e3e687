/*
 * Turns clip descriptions into playable samples, lazily and with a disk cache. load and describe
 * only check the JSON and take its sample rate and frame count, so a clip's length is known before
 * any sound exists. ensureSamples later hashes the description, tries the cache file of that name
 * and synthesises only on a miss. The cache folder is one process-wide setting, read at that
 * moment, so it must be set before the first samples are needed.
 */
#include "engine/audio/AudioClip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/io/JsonFile.h"

namespace sk {
namespace {

std::string& cacheDir() {
    static std::string d;
    return d;
}

// Bump when the synthesiser's output changes for the same description, so old cached samples are not reused.
constexpr std::uint32_t kSynthVersion = 1;
constexpr char kMagic[8] = {'S', 'K', 'P', 'C', 'M', '1', 0, 0};

// The version is mixed into the starting value, so bumping it changes the keys and files written
// under the old ones are no longer looked up.
std::uint64_t keyOf(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull ^ kSynthVersion;  // FNV-1a
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Written and read as raw memory in the machine's own byte order. reserved puts frames on an
// 8-byte boundary, which keeps the struct at 32 bytes without padding.
struct Header {
    char magic[8];
    std::uint32_t sampleRate;
    std::uint32_t reserved;
    std::uint64_t frames;
    std::uint64_t key;
};

// Returns false for a missing, foreign, stale or short file, which sends the caller on to
// synthesis; out changes only on success.
bool readCached(const std::filesystem::path& path, std::uint64_t key, int sampleRate, std::size_t frames, std::vector<std::int16_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    Header h{};
    if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return false;
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key || h.sampleRate != static_cast<std::uint32_t>(sampleRate) || h.frames != frames)
        return false;
    std::vector<std::int16_t> s(frames);
    if (!in.read(reinterpret_cast<char*>(s.data()), static_cast<std::streamsize>(frames * sizeof(std::int16_t)))) return false;
    // One byte beyond the expected samples rejects the file too.
    if (in.peek() != std::char_traits<char>::eof()) return false;
    out.swap(s);
    return true;
}

// Failures are silent: the cache only saves time, and the caller already holds the samples.
void writeCached(const std::filesystem::path& path, std::uint64_t key, int sampleRate, const std::vector<std::int16_t>& s) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Written aside and renamed into place, so a reader never sees half a file.
    std::filesystem::path tmp = path;
    tmp += ".part";
    {
        // The inner block closes the stream, and so flushes it, before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return;
        Header h{};
        std::memcpy(h.magic, kMagic, sizeof kMagic);
        h.sampleRate = static_cast<std::uint32_t>(sampleRate);
        h.frames = s.size();
        h.key = key;
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(s.size() * sizeof(std::int16_t)));
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::load(const std::string& name) {
    std::string rel = "audio/" + name + ".json";
    return describe(readAssetJson(rel), "assets/" + rel);
}

std::shared_ptr<AudioClip> AudioClip::describe(const nlohmann::json& description, const std::string& file) {
    auto clip = std::make_shared<AudioClip>();
    Synth::Shape shape = Synth::shapeOf(description, file);
    // Rate and frame count are copied now because length() relies on them until samples exist.
    clip->sampleRate = shape.sampleRate;
    clip->describedFrames_ = shape.frames;
    clip->described_ = std::make_shared<const nlohmann::json>(description);
    clip->file_ = file;
    return clip;
}

// Const, yet the first call fills the mutable samples; later calls return the same vector at once.
const std::vector<std::int16_t>& AudioClip::ensureSamples() const {
    if (!described_ || !samples.empty()) return samples;
    // nlohmann::json keeps object keys sorted, so reordering keys or whitespace in the file leaves
    // the cache key unchanged.
    std::string text = described_->dump();
    std::uint64_t key = keyOf(text);
    std::filesystem::path path;
    if (!cacheDir().empty()) {
        // 16 hex digits and the terminator; a key of 0x1f gives 000000000000001f.pcm.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
        path = std::filesystem::path(cacheDir()) / (std::string(hex) + ".pcm");
        if (readCached(path, key, sampleRate, describedFrames_, samples)) return samples;
    }
    samples = std::move(Synth::build(*described_, file_)->samples);
    if (!path.empty()) writeCached(path, key, sampleRate, samples);
    return samples;
}

void AudioClip::setCacheFolder(const std::string& folder) { cacheDir() = folder; }

const std::string& AudioClip::cacheFolder() { return cacheDir(); }

// A variable that is set but empty counts as unset. With XDG_CACHE_HOME=/c the result is
// /c/skidline/sounds.
std::string AudioClip::defaultCacheFolder() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return (std::filesystem::path(x) / "skidline" / "sounds").string();
    if (const char* h = std::getenv("HOME"); h && *h) return (std::filesystem::path(h) / ".cache" / "skidline" / "sounds").string();
    return {};
}

}  // namespace sk
