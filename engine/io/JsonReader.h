#pragma once
// engine/io: checked reading of a data file's JSON — each miss is a DataError with the file, the JSON pointer and
// what was expected there.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/DataError.h"

namespace sk {

class JsonReader {
public:
    using json = nlohmann::json;
    explicit JsonReader(std::string file) : file(std::move(file)) {}

    [[noreturn]] void fail(const std::string& pointer, const std::string& expected) const { throw DataError(file, pointer, expected); }

    // An object with no keys but these.
    void onlyKeys(const json& j, const std::string& p, std::initializer_list<const char*> keys) const {
        if (!j.is_object()) fail(p, "an object");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
                std::string all;
                for (const char* k : keys) all += (all.empty() ? "" : ", ") + std::string(k);
                fail(p + "/" + it.key(), "one of the keys " + all);
            }
    }
    float number(const json& j, const std::string& p) const {
        if (!j.is_number()) fail(p, "a number");
        // Past a float's range the value would silently become infinity.
        if (!(std::fabs(j.get<double>()) <= 3.4028234663852886e38)) fail(p, "a number from -3.40282e+38 to 3.40282e+38");
        return j.get<float>();
    }
    // j[key] when present (a number within [lo, hi]), else the fallback.
    double number(const json& j, const char* key, const std::string& p, double lo, double hi, double fallback) const {
        if (!j.contains(key)) return fallback;
        const json& v = j[key];
        if (!v.is_number()) fail(p + "/" + key, "a number");
        double x = v.get<double>();
        if (!(x >= lo && x <= hi)) fail(p + "/" + key, "a number from " + plain(lo) + " to " + plain(hi));
        return x;
    }
    bool boolean(const json& j, const std::string& p) const {
        if (!j.is_boolean()) fail(p, "true or false");
        return j.get<bool>();
    }
    std::string name(const json& j, const std::string& p) const {
        if (!j.is_string() || j.get<std::string>().empty()) fail(p, "a name");
        return j.get<std::string>();
    }

    std::string file;

private:
    static std::string plain(double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

}  // namespace sk
