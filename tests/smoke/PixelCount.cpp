// Counts the pixels of a screenshot, inside a box, whose colour falls in a range, and checks the count:
//   pixel_count PICTURE.png X0 Y0 X1 Y1 RMIN RMAX GMIN GMAX BMIN BMAX MIN [MAX]
// The box is in fractions of the picture (0..1, y from the top). Prints what it counted; exits 1 when the count
// is below MIN or above MAX.
#include <cstdio>
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

int main(int argc, char** argv) {
    if (argc != 13 && argc != 14) {
        std::fprintf(stderr, "usage: pixel_count PICTURE.png X0 Y0 X1 Y1 RMIN RMAX GMIN GMAX BMIN BMAX MIN [MAX]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 4);
    if (!px) {
        std::printf("FAIL %s cannot be read\n", argv[1]);
        return 1;
    }
    double box[4];
    for (int i = 0; i < 4; ++i) box[i] = std::atof(argv[2 + i]);
    int range[6];
    for (int i = 0; i < 6; ++i) range[i] = std::atoi(argv[6 + i]);
    const long least = std::atol(argv[12]);
    const long most = argc == 14 ? std::atol(argv[13]) : -1;
    const int x0 = static_cast<int>(box[0] * w), y0 = static_cast<int>(box[1] * h);
    const int x1 = static_cast<int>(box[2] * w), y1 = static_cast<int>(box[3] * h);
    long count = 0, total = 0;
    for (int y = y0; y < y1 && y < h; ++y)
        for (int x = x0; x < x1 && x < w; ++x) {
            const unsigned char* c = px + 4 * (static_cast<long>(y) * w + x);
            ++total;
            if (c[0] >= range[0] && c[0] <= range[1] && c[1] >= range[2] && c[1] <= range[3] && c[2] >= range[4] && c[2] <= range[5])
                ++count;
        }
    stbi_image_free(px);
    std::printf("%s: %ld of %ld pixels in [%d,%d)x[%d,%d) match\n", argv[1], count, total, x0, x1, y0, y1);
    if (count < least || (most >= 0 && count > most)) {
        std::printf("FAIL expected %ld%s%s\n", least, most >= 0 ? " to " : " or more", most >= 0 ? argv[13] : "");
        return 1;
    }
    return 0;
}
