#include "engine/io/JsonFile.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/DataError.h"

namespace sk {

namespace {

// Line and column of a byte offset.
std::pair<std::size_t, std::size_t> place(std::string_view text, std::size_t offset) {
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i < text.size() && i < offset; ++i) {
        if (text[i] == '\n') { ++line; col = 1; }
        else ++col;
    }
    return {line, col};
}

// The offset of the first bracket that opens level maxDepth + 1, or npos. Skips strings and, when allowed, comments,
// so brackets inside them do not count. Syntax errors are left to the parser.
std::size_t tooDeepAt(std::string_view text, int maxDepth, bool comments) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}


// A single pass over a well-formed file that builds the same document as nlohmann's parser, several times faster:
// no per-character input adapter, strings and numbers read in place, lists made at their final size. It gives up at
// anything it is not sure of (bad syntax, too deep, a number it cannot read exactly) and the caller parses again with
// nlohmann's parser, so every error and every edge case reads as before.
class FastReader {
public:
    FastReader(std::string_view text, int maxDepth, bool comments)
        : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth), comments_(comments) {}

    bool document(nlohmann::json& out) {
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF && static_cast<unsigned char>(p_[1]) == 0xBB &&
            static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
        return space() && value(out, 0) && space() && p_ == end_;
    }

private:
    using json = nlohmann::json;

    // Whitespace and, when allowed, comments.
    bool space() {
        for (;;) {
            while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
            if (p_ == end_ || *p_ != '/' || !comments_) return true;
            if (end_ - p_ < 2) return false;
            // nlohmann's lexer also ends a comment at a NUL byte; such files are left to it.
            if (p_[1] == '/') {
                p_ += 2;
                while (p_ < end_ && *p_ != '\n' && *p_ != '\r') {
                    if (*p_ == '\0') return false;
                    ++p_;
                }
            } else if (p_[1] == '*') {
                for (p_ += 2;; ++p_) {
                    if (end_ - p_ < 2 || *p_ == '\0') return false;
                    if (p_[0] == '*' && p_[1] == '/') break;
                }
                p_ += 2;
            } else {
                return false;
            }
        }
    }

    bool value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't': return word("true", json(true), out);
            case 'f': return word("false", json(false), out);
            case 'n': return word("null", json(nullptr), out);
            default: return number(out);
        }
    }

    bool word(std::string_view w, json v, json& out) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        out = std::move(v);
        return true;
    }

    bool object(json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        out = json::object();
        auto& members = *out.get_ptr<json::object_t*>();
        if (!space()) return false;
        if (p_ < end_ && *p_ == '}') { ++p_; return true; }
        std::string key;
        for (;;) {
            if (p_ == end_ || *p_ != '"' || !string(key) || !space() || p_ == end_ || *p_ != ':') return false;
            ++p_;
            // A repeated key keeps the last value, as nlohmann's parser does.
            json& slot = members[key];
            if (!space() || !value(slot, depth) || !space() || p_ == end_) return false;
            if (*p_ == '}') { ++p_; return true; }
            if (*p_ != ',') return false;
            ++p_;
            if (!space()) return false;
        }
    }

    bool array(json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        if (!space()) return false;
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            out = json::array();
            return true;
        }
        // Items gather on one shared stack (nested lists above them) and move into a list of the exact size.
        std::size_t first = items_.size();
        for (;;) {
            json item;
            if (!value(item, depth) || !space() || p_ == end_) return false;
            items_.push_back(std::move(item));
            if (*p_ == ']') break;
            if (*p_ != ',') return false;
            ++p_;
            if (!space()) return false;
        }
        ++p_;
        json::array_t list(std::make_move_iterator(items_.begin() + static_cast<std::ptrdiff_t>(first)),
                           std::make_move_iterator(items_.end()));
        items_.resize(first);
        out = std::move(list);
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(unsigned& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            int h = hex(p_[i]);
            if (h < 0) return false;
            v = v * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    // One UTF-8 sequence that starts with a byte of 0x80 or more: well-formed, shortest form, no surrogates, at most
    // U+10FFFF, as nlohmann's lexer demands.
    bool utf8() {
        auto at = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
        unsigned char c = at(0);
        std::ptrdiff_t n;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) n = 1;
        else if (c == 0xE0) { n = 2; lo = 0xA0; }
        else if (c == 0xED) { n = 2; hi = 0x9F; }
        else if (c >= 0xE1 && c <= 0xEF) n = 2;
        else if (c == 0xF0) { n = 3; lo = 0x90; }
        else if (c >= 0xF1 && c <= 0xF3) n = 3;
        else if (c == 0xF4) { n = 3; hi = 0x8F; }
        else return false;
        if (end_ - p_ <= n) return false;
        if (at(1) < lo || at(1) > hi) return false;
        for (std::ptrdiff_t i = 2; i <= n; ++i)
            if (at(i) < 0x80 || at(i) > 0xBF) return false;
        p_ += n + 1;
        return true;
    }

    static void put(std::string& s, unsigned cp) {
        if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (cp >> 18));
            s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A string from its opening quote; p_ ends past the closing one.
    bool string(std::string& out) {
        ++p_;
        out.clear();
        const char* run = p_;
        for (;;) {
            if (p_ == end_) return false;
            unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') break;
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!utf8()) return false;
                continue;
            }
            if (c != '\\') {
                ++p_;
                continue;
            }
            out.append(run, p_);
            if (end_ - p_ < 2) return false;
            char e = p_[1];
            p_ += 2;
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned cp;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        unsigned low;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put(out, cp);
                    break;
                }
                default: return false;
            }
            run = p_;
        }
        out.append(run, p_);
        ++p_;
        return true;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // JSON's number grammar; whole numbers become signed (negative) or unsigned integers and the rest doubles, as in
    // nlohmann's parser. Integers too long to be sure of, and doubles out of range, are left to it.
    bool number(json& out) {
        const char* start = p_;
        bool negative = p_ < end_ && *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return false;
        if (*p_ == '0') ++p_;
        else
            while (p_ < end_ && digit(*p_)) ++p_;
        const char* intEnd = p_;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            whole = false;
            ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            whole = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (whole) {
            const char* d = start + (negative ? 1 : 0);
            if (intEnd - d > 18) return false;
            std::uint64_t v = 0;
            for (; d < intEnd; ++d) v = v * 10 + static_cast<std::uint64_t>(*d - '0');
            if (negative) out = -static_cast<std::int64_t>(v);
            else out = v;
            return true;
        }
        double v;
        auto [ptr, ec] = std::from_chars(start, p_, v);
        if (ec != std::errc() || ptr != p_) return false;
        out = v;
        return true;
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
    bool comments_;
    std::vector<nlohmann::json> items_;
};

}  // namespace

bool readJsonQuickly(std::string_view text, int maxDepth, bool comments, nlohmann::json& out) {
    return FastReader(text, maxDepth, comments).document(out);
}

nlohmann::json parseJsonText(std::string_view text, int maxDepth, bool comments) {
    {
        nlohmann::json doc;
        if (readJsonQuickly(text, maxDepth, comments, doc)) return doc;
    }
    // The parser itself does not recurse, but copying, printing and decoding a document do.
    std::size_t deep = tooDeepAt(text, maxDepth, comments);
    if (deep != std::string_view::npos) {
        auto [line, col] = place(text, deep);
        throw JsonTextError(line, col, "lists and objects nested more than " + std::to_string(maxDepth) + " deep");
    }
    try {
        return nlohmann::json::parse(text, nullptr, true, comments);
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte is one past the character that failed.
        auto [line, col] = place(text, e.byte > 0 ? e.byte - 1 : 0);
        std::string why = e.what();
        auto colon = why.find("syntax error");
        throw JsonTextError(line, col, colon == std::string::npos ? why : why.substr(colon));
    } catch (const nlohmann::json::out_of_range& e) {
        // A number past the range of a double ("number overflow parsing '1e400'"): find the number to say where.
        std::string why = e.what();
        std::size_t at = 0;
        auto open = why.find('\''), close = why.rfind('\'');
        if (open != std::string::npos && close > open) {
            std::size_t found = text.find(why.substr(open + 1, close - open - 1));
            if (found != std::string_view::npos) at = found;
        }
        auto [line, col] = place(text, at);
        throw JsonTextError(line, col, "a number past the range of a double");
    }
}

nlohmann::json readJsonFile(const std::string& path, const std::string& displayName) {
    // One read of the whole file: the garage's scene is big enough that stream copies show at start.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw DataError(displayName, "", "the file cannot be opened");
    std::string text;
    // Sized once: growing a big file's text step by step maps and copies it several times over.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0) text.reserve(static_cast<std::size_t>(size));
    }
    std::rewind(f);
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw DataError(displayName, "", "the file cannot be read");
    try {
        return parseJsonText(text, kMaxJsonDepth, /*comments=*/true);
    } catch (const JsonTextError& e) {
        throw DataError(displayName, "",
                        "invalid JSON at line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.what());
    }
}

nlohmann::json readAssetJson(const std::string& name) {
    std::string path;
    try {
        path = Assets::pathOf(name);
    } catch (const DataError& e) {
        throw DataError(name, "", e.expected());
    }
    return readJsonFile(path, "assets/" + name);
}

}  // namespace sk
