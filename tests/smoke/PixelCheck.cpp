// Checks that a thing shows where it should in a screenshot: the 5 x 5 pixels round (x, y) (from the top-left
// corner) must have the hue of the thing's paint, whatever the light does to its brightness. Colours are
// compared by their chromaticity (each channel over the sum of the three), so a sunlit and a shaded side of the
// same paint both match, while road, sky, grass and water of another hue do not.
//   pixel_check PICTURE X Y R G B [TOLERANCE]
#include <cmath>
#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: pixel_check PICTURE X Y R G B [TOLERANCE]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::printf("FAIL %s: not a picture\n", argv[1]);
        return 1;
    }
    const int x = static_cast<int>(std::lround(std::atof(argv[2]))), y = static_cast<int>(std::lround(std::atof(argv[3])));
    const double want[3] = {std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6])};
    const double tol = argc > 7 ? std::atof(argv[7]) : 0.06;
    if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2) {
        std::printf("FAIL %s: (%d, %d) is off the %dx%d picture\n", argv[1], x, y, w, h);
        stbi_image_free(px);
        return 1;
    }
    double got[3] = {0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            for (int c = 0; c < 3; ++c) got[c] += px[3 * ((y + dy) * w + (x + dx)) + c] / 255.0 / 25.0;
    stbi_image_free(px);
    const double gs = got[0] + got[1] + got[2] + 1e-9, ws = want[0] + want[1] + want[2] + 1e-9;
    double worst = 0;
    for (int c = 0; c < 3; ++c) worst = std::fmax(worst, std::fabs(got[c] / gs - want[c] / ws));
    std::printf("%s (%d, %d): %.3f %.3f %.3f, paint %.3f %.3f %.3f, hue off by %.3f\n", argv[1], x, y, got[0], got[1],
                got[2], want[0], want[1], want[2], worst);
    if (worst > tol || gs < 0.03) {
        std::printf("FAIL the pixel is not the thing's paint\n");
        return 1;
    }
    return 0;
}
