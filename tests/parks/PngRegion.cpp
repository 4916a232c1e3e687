// Checks that a screenshot shows a thing of a known colour where it should be: within a rectangle of the picture
// (fractions of its width and height, from the top left), the share of pixels within a tolerance of the colour must
// reach a minimum. Prints what it measured.
// Usage: png_region PICTURE X0 Y0 X1 Y1 R G B TOLERANCE MIN_SHARE
#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 11) {
        std::fprintf(stderr, "usage: png_region PICTURE X0 Y0 X1 Y1 R G B TOLERANCE MIN_SHARE\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 4);
    if (!px) {
        std::printf("FAIL %s cannot be read\n", argv[1]);
        return 1;
    }
    const double x0 = std::atof(argv[2]), y0 = std::atof(argv[3]), x1 = std::atof(argv[4]), y1 = std::atof(argv[5]);
    const int want[3] = {std::atoi(argv[6]), std::atoi(argv[7]), std::atoi(argv[8])};
    const int tol = std::atoi(argv[9]);
    const double minShare = std::atof(argv[10]);
    const int ax = static_cast<int>(x0 * w), bx = static_cast<int>(x1 * w);
    const int ay = static_cast<int>(y0 * h), by = static_cast<int>(y1 * h);
    long inside = 0, matching = 0;
    for (int y = ay; y < by; ++y)
        for (int x = ax; x < bx; ++x) {
            const unsigned char* c = px + 4 * (static_cast<long>(y) * w + x);
            ++inside;
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(c[k] - want[k]) <= tol;
            if (near) ++matching;
        }
    stbi_image_free(px);
    const double share = inside ? static_cast<double>(matching) / static_cast<double>(inside) : 0.0;
    std::printf("%s: %dx%d, %.2f%% of [%.2f %.2f %.2f %.2f] within %d of (%d %d %d)\n", argv[1], w, h, share * 100.0, x0, y0,
                x1, y1, tol, want[0], want[1], want[2]);
    const bool ok = inside > 0 && share >= minShare;
    std::printf(ok ? "ok\n" : "FAIL the colour is missing there\n");
    return ok ? 0 : 1;
}
