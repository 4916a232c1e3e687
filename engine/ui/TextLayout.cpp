/*
 * Turns a UTF-8 string into positioned glyph quads in three steps: decode to code points, split
 * them into index ranges that each form a line, then walk the lines downwards placing glyphs from
 * each baseline. The ranges point into the decoded text, so that text must stay unchanged until
 * the quads are written. Widths are measured with the same advances and kerning that placement
 * uses, which keeps centred and right-aligned lines true.
 */
#include "engine/ui/TextLayout.h"

#include <cmath>

#include "engine/ui/FontAtlas.h"

namespace sk {

void decodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        unsigned char c = p[i];
        // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start
        // one, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > n) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // For C3 A9 the lead leaves 3; shifted by 6 and joined with 0x29 it gives U+00E9.
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Step over the lead byte alone, so a valid character right after it survives: E2 41
            // gives U+FFFD, then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
}

namespace {

struct Line {
    std::size_t begin, end;  // [begin, end) in the decoded text
    float width;             // without trailing spaces
};

// Trailing spaces are dropped so they do not push centred or right-aligned text to the left.
float measure(const FontAtlas& a, const std::u32string& t, std::size_t b, std::size_t e) {
    while (e > b && t[e - 1] == U' ') --e;
    float w = 0.0f;
    for (std::size_t i = b; i < e; ++i) {
        if (i > b) w += a.kerning(t[i - 1], t[i]);
        w += a.glyph(t[i]).advance;
    }
    return w;
}

void breakLines(const FontAtlas& a, const std::u32string& t, float maxWidth, bool wrap, std::vector<Line>& lines) {
    lines.clear();
    std::size_t start = 0, lastSpace = std::u32string::npos;
    float pen = 0.0f;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c == U'\n') {
            lines.push_back({start, i, measure(a, t, start, i)});
            start = i + 1;
            pen = 0.0f;
            lastSpace = std::u32string::npos;
            continue;
        }
        float adv = a.glyph(c).advance + (i > start ? a.kerning(t[i - 1], c) : 0.0f);
        // A space never starts a new line, it may hang past the edge. Requiring i > start puts at
        // least one character on each wrapped line, even when the box has no width.
        if (wrap && c != U' ' && i > start && pen + adv > maxWidth) {
            if (lastSpace != std::u32string::npos && lastSpace >= start) {
                lines.push_back({start, lastSpace, measure(a, t, start, lastSpace)});
                start = lastSpace + 1;
                while (start < i && t[start] == U' ') ++start;
            } else {
                lines.push_back({start, i, measure(a, t, start, i)});
                start = i;
            }
            lastSpace = std::u32string::npos;
            pen = 0.0f;
            // Characters after the break move down, so their width is summed again. With 10-pixel
            // glyphs and a width of 50, "abc def" overflows at 'e'; the new line starts at 'd'
            // with pen 10.
            for (std::size_t k = start; k < i; ++k) pen += a.glyph(t[k]).advance + (k > start ? a.kerning(t[k - 1], t[k]) : 0.0f);
            adv = a.glyph(c).advance + (i > start ? a.kerning(t[i - 1], c) : 0.0f);
        }
        if (c == U' ') lastSpace = i;
        pen += adv;
    }
    // Pushed even when empty, so there is always at least one line and lines.size() - 1 in
    // layoutText cannot wrap around.
    lines.push_back({start, t.size(), measure(a, t, start, t.size())});
}

}  // namespace

void layoutText(const FontAtlas& a, std::string_view utf8, glm::vec2 box, TextAnchor alignment, bool wrap, TextLayout& out) {
    thread_local std::u32string text;
    thread_local std::vector<Line> lines;
    out.quads.clear();
    out.extent = glm::vec2(0.0f);
    out.lineCount = 0;
    if (utf8.empty()) return;
    decodeUtf8(utf8, text);
    breakLines(a, text, box.x, wrap, lines);

    // Relies on the order of TextAnchor: MiddleRight is 5, giving column 2 and row 1.
    int col = static_cast<int>(alignment) % 3;  // left, centre, right
    int row = static_cast<int>(alignment) / 3;  // upper, middle, lower
    float lineH = a.lineHeight();
    float blockH = (a.ascent - a.descent) + lineH * static_cast<float>(lines.size() - 1);
    // y points up. A 40-pixel block centred in a 100-pixel box has its top at 70 and its bottom at
    // 30.
    float top = row == 0 ? box.y : row == 1 ? (box.y + blockH) * 0.5f : blockH;
    float baseline = std::round(top - a.ascent);
    float widest = 0.0f;

    for (const Line& line : lines) {
        widest = std::max(widest, line.width);
        float pen = col == 0 ? 0.0f : col == 1 ? (box.x - line.width) * 0.5f : box.x - line.width;
        pen = std::round(pen);
        for (std::size_t i = line.begin; i < line.end; ++i) {
            if (i > line.begin) pen += a.kerning(text[i - 1], text[i]);
            const Glyph& g = a.glyph(text[i]);
            // Glyphs without area, such as spaces, give no quad but still move the pen.
            if (g.offsetMax.x > g.offsetMin.x && g.offsetMax.y > g.offsetMin.y)
                out.quads.push_back({{pen + g.offsetMin.x, baseline + g.offsetMin.y},
                                     {pen + g.offsetMax.x, baseline + g.offsetMax.y},
                                     g.uvMin,
                                     g.uvMax});
            pen += g.advance;
        }
        baseline -= std::round(lineH);
    }
    out.extent = {widest, blockH};
    out.lineCount = static_cast<int>(lines.size());
}

}  // namespace sk
