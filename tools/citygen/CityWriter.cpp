/*
 * Turns a JSON tree into text by recursion: a value that fits stays on one line, while a longer
 * object or array is split, one entry per line, two spaces deeper.
 */
#include "CityWriter.h"

namespace citygen {

namespace {

constexpr std::size_t kLine = 116;

void write(const nlohmann::ordered_json& j, int indent, std::string& out) {
    std::string flat = j.dump();
    // At indent 2, a 114-character value stays flat and a 115-character array opens; the key isn't
    // counted. Scalars and empty containers can't be split, so they stay flat at any length.
    if (flat.size() + static_cast<std::size_t>(indent) <= kLine || !j.is_structured() || j.empty()) {
        out += flat;
        return;
    }
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    bool first = true;
    if (j.is_object()) {
        out += "{\n";
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!first) out += ",\n";
            first = false;
            // Dumping the key as a JSON string adds its quotes and escapes.
            out += pad + nlohmann::ordered_json(it.key()).dump() + ": ";
            write(it.value(), indent + 2, out);
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "}";
    } else {
        out += "[\n";
        for (const auto& v : j) {
            if (!first) out += ",\n";
            first = false;
            out += pad;
            write(v, indent + 2, out);
        }
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ') + "]";
    }
}

}  // namespace

std::string writeScene(const nlohmann::ordered_json& scene, const std::string& header) {
    // The header is copied verbatim, with no separator added before the JSON.
    std::string out = header;
    write(scene, 0, out);
    out += "\n";
    return out;
}

}  // namespace citygen
