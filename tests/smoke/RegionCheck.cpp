// Checks what a screenshot shows in one place: the share of pixels in a region (fractions of the picture, from the
// top left) whose hue is within 25 degrees of a colour's, with some saturation (0.2 unless given), must reach a
// minimum; the picture must have the expected size. Usage: region_check FILE W H X0 Y0 X1 Y1 R G B MIN_SHARE [MIN_SAT]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

// Hue in degrees and saturation (max - min) of a colour in 0..1.
void hueOf(double r, double g, double b, double& hue, double& sat) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    sat = mx - mn;
    if (sat <= 0) { hue = 0; return; }
    if (mx == r) hue = 60 * std::fmod((g - b) / sat + 6, 6.0);
    else if (mx == g) hue = 60 * ((b - r) / sat + 2);
    else hue = 60 * ((r - g) / sat + 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 12 && argc != 13) {
        std::printf("usage: region_check FILE W H X0 Y0 X1 Y1 R G B MIN_SHARE [MIN_SAT]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    // Freed on every way out, so the sanitizer builds' leak check stays quiet.
    std::unique_ptr<unsigned char, void (*)(void*)> picture(stbi_load(argv[1], &w, &h, &n, 3), stbi_image_free);
    const unsigned char* px = picture.get();
    if (!px) {
        std::printf("FAIL %s cannot be read\n", argv[1]);
        return 1;
    }
    if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) {
        std::printf("FAIL %s is %dx%d, not %sx%s\n", argv[1], w, h, argv[2], argv[3]);
        return 1;
    }
    const double x0 = std::atof(argv[4]), y0 = std::atof(argv[5]), x1 = std::atof(argv[6]), y1 = std::atof(argv[7]);
    double th, ts;
    hueOf(std::atof(argv[8]), std::atof(argv[9]), std::atof(argv[10]), th, ts);
    const double minShare = std::atof(argv[11]);
    const double minSat = argc > 12 ? std::atof(argv[12]) : 0.2;
    long hits = 0, total = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
        for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
            const unsigned char* c = px + 3 * (static_cast<long>(y) * w + x);
            double hue, sat;
            hueOf(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, hue, sat);
            const double d = std::fabs(hue - th);
            if (sat > minSat && std::min(d, 360 - d) < 25) ++hits;
            ++total;
        }
    const double share = total ? static_cast<double>(hits) / static_cast<double>(total) : 0;
    std::printf("%s: %.1f%% of the region has the hue of (%s, %s, %s)\n", argv[1], share * 100, argv[8], argv[9], argv[10]);
    if (share < minShare) {
        std::printf("FAIL %s: expected at least %.1f%%\n", argv[1], minShare * 100);
        return 1;
    }
    return 0;
}
