// Checks a screenshot: it must have the expected size and not be blank (its brightness must vary across the
// picture). With a second picture, the two must differ. Prints what it measured.
#include <cmath>
#include <cstdio>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: png_check PICTURE.png [OTHER.png]\n");
        return 2;
    }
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
    std::printf(ok ? "ok\n" : "FAIL the picture is blank or unchanged\n");
    return ok ? 0 : 1;
}
