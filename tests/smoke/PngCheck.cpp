// Checks a screenshot: it must have the expected size and not be blank (its brightness must vary across the
// picture). With a second picture, the two must differ. Each --expect R,G,B@X,Y asks for the hue of R,G,B (0..1) at
// X,Y (fractions of the picture from the lower left), averaged over a small square, so a check looks at the thing
// the picture is about. Prints what it measured.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

struct Picture {
    int w = 0, h = 0;
    double mean = 0, spread = 0;
    unsigned char* px = nullptr;
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { stbi_image_free(px); }
};

bool load(const char* path, Picture& p) {
    int n = 0;
    p.px = stbi_load(path, &p.w, &p.h, &n, 4);
    if (!p.px) return false;
    double sum = 0, sq = 0;
    const long count = static_cast<long>(p.w) * p.h;
    for (long i = 0; i < count; ++i) {
        const unsigned char* c = p.px + 4 * i;
        double y = (0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]) / 255.0;
        sum += y;
        sq += y * y;
    }
    p.mean = sum / static_cast<double>(count);
    p.spread = std::sqrt(std::max(0.0, sq / static_cast<double>(count) - p.mean * p.mean));
    return true;
}

struct Expect {
    double rgb[3], x, y;
};

// The hue compares the share of each channel in the brightest, so light and shade do not matter.
bool checkHue(const Picture& p, const Expect& e) {
    int cx = static_cast<int>(e.x * p.w), cy = static_cast<int>((1.0 - e.y) * p.h);
    double avg[3] = {0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            int x = std::clamp(cx + dx, 0, p.w - 1), y = std::clamp(cy + dy, 0, p.h - 1);
            for (int k = 0; k < 3; ++k) avg[k] += p.px[4 * (static_cast<long>(y) * p.w + x) + k] / 255.0 / 25.0;
        }
    double peak = std::max({avg[0], avg[1], avg[2]}), want = std::max({e.rgb[0], e.rgb[1], e.rgb[2]});
    double off = 0;
    for (int k = 0; k < 3; ++k) off = std::max(off, std::abs((peak > 0 ? avg[k] / peak : 0) - e.rgb[k] / want));
    bool ok = peak > 0.12 && off < 0.3;
    std::printf("%s at (%.2f, %.2f): got (%.2f, %.2f, %.2f), want the hue of (%.2f, %.2f, %.2f)\n", ok ? "ok  " : "FAIL", e.x, e.y,
                avg[0], avg[1], avg[2], e.rgb[0], e.rgb[1], e.rgb[2]);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Expect> expects;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        Expect e{};
        if (a == "--expect" && i + 1 < argc &&
            std::sscanf(argv[++i], "%lf,%lf,%lf@%lf,%lf", &e.rgb[0], &e.rgb[1], &e.rgb[2], &e.x, &e.y) == 5 &&
            std::max({e.rgb[0], e.rgb[1], e.rgb[2]}) > 0) {
            expects.push_back(e);
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "png_check: --expect takes R,G,B@X,Y\n");
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty() || files.size() > 2) {
        std::fprintf(stderr, "usage: png_check PICTURE.png [OTHER.png] [--expect R,G,B@X,Y ...]\n");
        return 2;
    }
    argc = static_cast<int>(files.size()) + 1;
    const char* args[3] = {argv[0], files[0], files.size() > 1 ? files[1] : nullptr};
    argv = const_cast<char**>(args);
    Picture a, b;
    if (!load(argv[1], a)) {
        std::printf("FAIL %s cannot be read\n", argv[1]);
        return 1;
    }
    std::printf("%s: %dx%d, brightness %.3f, spread %.3f\n", argv[1], a.w, a.h, a.mean, a.spread);
    bool ok = a.w >= 320 && a.h >= 200 && a.spread > 0.05;
    if (argc > 2) {
        if (!load(argv[2], b) || b.w != a.w || b.h != a.h) {
            std::printf("FAIL %s cannot be read or has another size\n", argv[2]);
            return 1;
        }
        long differing = 0;
        const long count = static_cast<long>(a.w) * a.h;
        for (long i = 0; i < count; ++i)
            for (int k = 0; k < 3; ++k)
                if (std::abs(a.px[4 * i + k] - b.px[4 * i + k]) > 24) {
                    ++differing;
                    break;
                }
        double share = static_cast<double>(differing) / static_cast<double>(count);
        std::printf("%s differs from %s in %.1f%% of the pixels\n", argv[2], argv[1], share * 100.0);
        ok = ok && share > 0.05;
    }
    if (!ok) std::printf("FAIL the picture is blank or unchanged\n");
    for (const Expect& e : expects) ok = checkHue(a, e) && ok;
    std::printf(ok ? "ok\n" : "FAIL\n");
    return ok ? 0 : 1;
}
