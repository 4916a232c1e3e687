// Checks an effect in a screenshot against a twin taken a moment later without it (the world held still between
// the two), inside a box of the picture (fractions, y from the top):
//   effect_check WITH.png WITHOUT.png X0 Y0 X1 Y1 darker|soft|dust MIN_PIXELS
// darker: at least MIN_PIXELS pixels are clearly darker with the effect (tyre marks on the road).
// soft:   at least MIN_PIXELS pixels change, the change fades out towards the rim of what changed (the pixels on
//         its border change by little next to the strongest change) and it takes many levels on the way (a soft
//         puff, not a square with a hard edge).
// dust:   at least MIN_PIXELS pixels change and are brown-grey with the effect (red over green over blue, a little
//         warm, not saturated).
// Prints what it measured; exits 1 when the check fails.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

double luma(const unsigned char* c) { return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 9) {
        std::fprintf(stderr, "usage: effect_check WITH.png WITHOUT.png X0 Y0 X1 Y1 darker|soft|dust MIN_PIXELS\n");
        return 2;
    }
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    unsigned char* on = stbi_load(argv[1], &w, &h, &n, 3);
    unsigned char* off = stbi_load(argv[2], &w2, &h2, &n, 3);
    if (!on || !off || w != w2 || h != h2) {
        std::printf("FAIL %s and %s are not two pictures of one size\n", argv[1], argv[2]);
        stbi_image_free(on);
        stbi_image_free(off);
        return 1;
    }
    const int x0 = static_cast<int>(std::atof(argv[3]) * w), y0 = static_cast<int>(std::atof(argv[4]) * h);
    const int x1 = std::min(w, static_cast<int>(std::atof(argv[5]) * w)), y1 = std::min(h, static_cast<int>(std::atof(argv[6]) * h));
    const char* mode = argv[7];
    const long least = std::atol(argv[8]);
    const int bw = std::max(0, x1 - x0), bh = std::max(0, y1 - y0);
    // The change of brightness at each pixel of the box.
    std::vector<double> change(static_cast<std::size_t>(bw) * bh, 0.0);
    long darker = 0, dusty = 0;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const long i = (static_cast<long>(y0 + y) * w + (x0 + x)) * 3;
            const double a = luma(on + i), b = luma(off + i);
            change[static_cast<std::size_t>(y) * bw + x] = std::abs(a - b);
            if (a < b * 0.85 - 3.0) ++darker;
            const int r = on[i], g = on[i + 1], bl = on[i + 2];
            if (std::abs(a - b) > 4.0 && r >= g && g >= bl && r - bl >= 10 && r - bl <= 110) ++dusty;
        }
    stbi_image_free(on);
    stbi_image_free(off);

    int fail = 0;
    if (std::strcmp(mode, "darker") == 0) {
        std::printf("%s: %ld pixels darker than without the effect (at least %ld)\n", argv[1], darker, least);
        fail = darker < least;
    } else if (std::strcmp(mode, "dust") == 0) {
        std::printf("%s: %ld changed pixels are brown-grey (at least %ld)\n", argv[1], dusty, least);
        fail = dusty < least;
    } else if (std::strcmp(mode, "soft") == 0) {
        constexpr double kChanged = 4.0;  // levels of 255: below this a pixel counts as unchanged
        std::vector<double> inside, rim;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                const double c = change[static_cast<std::size_t>(y) * bw + x];
                if (c <= kChanged) continue;
                inside.push_back(c);
                bool edge = false;
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < bw && ny < bh && change[static_cast<std::size_t>(ny) * bw + nx] <= kChanged) edge = true;
                }
                if (edge) rim.push_back(c);
            }
        if (inside.empty()) {
            std::printf("FAIL %s: nothing changed in the box\n", argv[1]);
            return 1;
        }
        std::sort(inside.begin(), inside.end());
        std::sort(rim.begin(), rim.end());
        const double strong = inside[inside.size() * 95 / 100];
        const double rimMedian = rim.empty() ? 0.0 : rim[rim.size() / 2];
        const double faint = static_cast<double>(std::lower_bound(inside.begin(), inside.end(), strong * 0.5) - inside.begin()) / inside.size();
        std::printf("%s: %zu pixels changed (at least %ld), strongest %.0f, rim median %.1f, share under half %.2f\n", argv[1],
                    inside.size(), least, strong, rimMedian, faint);
        fail = static_cast<long>(inside.size()) < least || strong < 12.0 || rimMedian > strong * 0.35 || faint < 0.25;
    } else {
        std::printf("FAIL unknown check \"%s\"\n", mode);
        return 2;
    }
    if (fail) std::printf("FAIL %s in %s\n", mode, argv[1]);
    return fail;
}
