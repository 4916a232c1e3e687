// Checks a UI element in a screenshot, given its rectangle in pixels from the top left (the driver's screenRect):
//   ui_check icon PICTURE.png X Y W H R G B MIN_SHARE
//     an icon of colour R,G,B (0..255) covers at least MIN_SHARE of the rectangle and spans at least 30 % of it one
//     way and 18 % the other, so a line of caption in the same colour does not pass for an icon;
//   ui_check corner PICTURE.png X Y W H RADIUS
//     the rectangle's top-left corner is a round corner of RADIUS pixels, as a nine-slice panel draws it: pixels
//     well inside the arc have the panel's own colour (read at the middle of its left edge) and pixels well outside
//     it do not. A whole picture stretched over the panel has a far wider, blurred corner and fails.
// Prints what it measured; exits 1 when the check fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    ~Picture() { stbi_image_free(px); }
    const unsigned char* at(int x, int y) const { return px + 4 * (static_cast<long>(y) * w + x); }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

bool near(const unsigned char* c, const int ref[3], int tol) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(c[k] - ref[k]) > tol) return false;
    return true;
}

int icon(const Picture& p, int x0, int y0, int w, int h, const int rgb[3], double minShare) {
    long hits = 0, total = 0;
    int lx = 1 << 30, ly = 1 << 30, hx = -1, hy = -1;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            if (!p.inside(x, y)) continue;
            ++total;
            if (!near(p.at(x, y), rgb, 40)) continue;
            ++hits;
            if (x < lx) lx = x;
            if (x > hx) hx = x;
            if (y < ly) ly = y;
            if (y > hy) hy = y;
        }
    const double share = total ? static_cast<double>(hits) / total : 0.0;
    const int spanX = hx >= lx ? hx - lx + 1 : 0, spanY = hy >= ly ? hy - ly + 1 : 0;
    const double longSpan = std::max(static_cast<double>(spanX) / w, static_cast<double>(spanY) / h);
    const double shortSpan = std::min(static_cast<double>(spanX) / w, static_cast<double>(spanY) / h);
    const bool ok = share >= minShare && longSpan >= 0.3 && shortSpan >= 0.18;
    std::printf("%s icon: %.3f of %dx%d at %d,%d in its colour (at least %.3f), spanning %dx%d\n", ok ? "ok" : "FAIL", share,
                w, h, x0, y0, minShare, spanX, spanY);
    return ok ? 0 : 1;
}

int corner(const Picture& p, int x0, int y0, int h, double r) {
    const unsigned char* mid = p.at(x0 + 3, y0 + h / 2);
    const int panel[3] = {mid[0], mid[1], mid[2]};
    const double cx = x0 + r, cy = y0 + r;
    long in = 0, inOk = 0, out = 0, outOk = 0;
    for (int y = y0; y < y0 + static_cast<int>(r); ++y)
        for (int x = x0; x < x0 + static_cast<int>(r); ++x) {
            if (!p.inside(x, y)) continue;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            const bool isPanel = near(p.at(x, y), panel, 14);
            if (d < r - 2.0) {
                ++in;
                inOk += isPanel;
            } else if (d > r + 2.0) {
                ++out;
                outOk += !isPanel;
            }
        }
    const double inShare = in ? static_cast<double>(inOk) / in : 0.0, outShare = out ? static_cast<double>(outOk) / out : 0.0;
    const bool ok = in > 20 && out > 20 && inShare >= 0.97 && outShare >= 0.9;
    std::printf("%s corner of %.1f px at %d,%d: %.3f of %ld pixels inside the arc are the panel's colour %d,%d,%d, %.3f of %ld "
                "outside it are not\n",
                ok ? "ok" : "FAIL", r, x0, y0, inShare, in, panel[0], panel[1], panel[2], outShare, out);
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool isIcon = argc == 11 && std::strcmp(argv[1], "icon") == 0;
    const bool isCorner = argc == 8 && std::strcmp(argv[1], "corner") == 0;
    if (!isIcon && !isCorner) {
        std::fprintf(stderr, "usage: ui_check icon PICTURE.png X Y W H R G B MIN_SHARE\n"
                             "       ui_check corner PICTURE.png X Y W H RADIUS\n");
        return 2;
    }
    Picture p;
    int n = 0;
    p.px = stbi_load(argv[2], &p.w, &p.h, &n, 4);
    if (!p.px) {
        std::printf("FAIL %s cannot be read\n", argv[2]);
        return 1;
    }
    const int x = static_cast<int>(std::lround(std::atof(argv[3]))), y = static_cast<int>(std::lround(std::atof(argv[4])));
    const int w = static_cast<int>(std::lround(std::atof(argv[5]))), h = static_cast<int>(std::lround(std::atof(argv[6])));
    if (isIcon) {
        const int rgb[3] = {std::atoi(argv[7]), std::atoi(argv[8]), std::atoi(argv[9])};
        return icon(p, x, y, w, h, rgb, std::atof(argv[10]));
    }
    return corner(p, x, y, h, std::atof(argv[7]));
}
