// Checks the look of the world in a screenshot: a sky with clouds in it, far hills along the horizon and a road
// with a texture rather than one flat grey. Regions are fractions of the picture from its top-left corner,
// X0,Y0,X1,Y1; pick them clear of the HUD.
//   sky_check PICTURE [--sky X0,Y0,X1,Y1] [--hills X0,Y0,X1,Y1] [--road X0,Y0,X1,Y1]
//   --sky    both blue sky and cloud (pale, grey-white) cover a good share of it, and the two differ plainly;
//   --hills  a green-grey ridge (neither sky blue nor haze) shows in nearly every column of it;
//   --road   grey, and its brightness varies from pixel to pixel (grain), as flat shading never does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

struct Picture {
    int w = 0, h = 0;
    unsigned char* px = nullptr;
    void at(int x, int y, float c[3]) const {
        const unsigned char* p = &px[3 * (static_cast<std::size_t>(y) * w + x)];
        for (int i = 0; i < 3; ++i) c[i] = p[i] / 255.0f;
    }
};

struct Region {
    int x0, y0, x1, y1;
};

bool parseRegion(const char* s, const Picture& pic, Region& r) {
    float f[4];
    if (std::sscanf(s, "%f,%f,%f,%f", &f[0], &f[1], &f[2], &f[3]) != 4) return false;
    if (!(f[0] >= 0 && f[0] < f[2] && f[2] <= 1 && f[1] >= 0 && f[1] < f[3] && f[3] <= 1)) return false;
    r = {static_cast<int>(f[0] * pic.w), static_cast<int>(f[1] * pic.h), static_cast<int>(f[2] * pic.w) - 1, static_cast<int>(f[3] * pic.h) - 1};
    return true;
}

float luma(const float c[3]) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }

bool checkSky(const Picture& pic, const Region& r) {
    long blue = 0, cloud = 0, n = 0;
    float blueSum[3] = {0, 0, 0}, cloudSum[3] = {0, 0, 0};
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            float c[3];
            pic.at(x, y, c);
            ++n;
            float hi = std::max({c[0], c[1], c[2]}), lo = std::min({c[0], c[1], c[2]});
            if (c[2] > c[0] + 0.15f && c[2] > c[1] + 0.05f) {
                ++blue;
                for (int i = 0; i < 3; ++i) blueSum[i] += c[i];
            } else if (hi - lo < 0.14f && luma(c) > 0.55f) {
                ++cloud;
                for (int i = 0; i < 3; ++i) cloudSum[i] += c[i];
            }
        }
    double apart = 0;
    if (blue && cloud)
        for (int i = 0; i < 3; ++i) apart = std::max(apart, std::fabs(static_cast<double>(blueSum[i]) / blue - cloudSum[i] / cloud));
    bool ok = blue > n / 20 && cloud > n / 20 && apart > 0.15;
    std::printf("%s sky: %.1f%% blue, %.1f%% cloud, colours %.2f apart\n", ok ? "ok  " : "FAIL", 100.0 * blue / n, 100.0 * cloud / n, apart);
    return ok;
}

bool checkHills(const Picture& pic, const Region& r) {
    int columns = 0, withRidge = 0;
    long ridge = 0, n = 0;
    for (int x = r.x0; x <= r.x1; ++x) {
        ++columns;
        int here = 0;
        for (int y = r.y0; y <= r.y1; ++y) {
            float c[3];
            pic.at(x, y, c);
            ++n;
            if (c[1] > c[0] + 0.03f && c[1] >= c[2] - 0.01f && luma(c) > 0.2f && luma(c) < 0.8f) ++here;
        }
        ridge += here;
        if (here >= 2) ++withRidge;
    }
    bool ok = withRidge * 10 >= columns * 9 && ridge * 10 >= n;
    std::printf("%s hills: a ridge in %d of %d columns, %.1f%% of the band\n", ok ? "ok  " : "FAIL", withRidge, columns, 100.0 * ridge / n);
    return ok;
}

bool checkRoad(const Picture& pic, const Region& r) {
    double sum = 0, sum2 = 0, chroma = 0, step = 0;
    long n = 0;
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            float c[3], right[3];
            pic.at(x, y, c);
            pic.at(std::min(x + 1, r.x1), y, right);
            double l = luma(c);
            sum += l, sum2 += l * l;
            chroma += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
            step += std::fabs(l - luma(right));
            ++n;
        }
    double mean = sum / n, spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    chroma /= n;
    step /= n;
    // Grain shows as brightness changing between neighbours, not only as a slow gradient across the patch.
    bool ok = mean < 0.6 && chroma < 0.12 && spread > 0.01 && step > 0.002;
    std::printf("%s road: brightness %.3f, spread %.3f, step between neighbours %.4f, colour %.3f\n", ok ? "ok  " : "FAIL", mean, spread, step, chroma);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (argc - 2) % 2 != 0) {
        std::fprintf(stderr, "usage: sky_check PICTURE [--sky X0,Y0,X1,Y1] [--hills X0,Y0,X1,Y1] [--road X0,Y0,X1,Y1]\n");
        return 2;
    }
    Picture pic;
    int n = 0;
    pic.px = stbi_load(argv[1], &pic.w, &pic.h, &n, 3);
    if (!pic.px) {
        std::printf("FAIL %s: not a picture\n", argv[1]);
        return 1;
    }
    std::printf("%s (%dx%d)\n", argv[1], pic.w, pic.h);
    bool ok = true;
    for (int i = 2; i + 1 < argc; i += 2) {
        std::string what = argv[i];
        Region r{};
        if (!parseRegion(argv[i + 1], pic, r)) {
            std::fprintf(stderr, "sky_check: %s wants X0,Y0,X1,Y1, fractions of the picture with X0 < X1 and Y0 < Y1\n", what.c_str());
            stbi_image_free(pic.px);
            return 2;
        }
        if (what == "--sky") ok = checkSky(pic, r) && ok;
        else if (what == "--hills") ok = checkHills(pic, r) && ok;
        else if (what == "--road") ok = checkRoad(pic, r) && ok;
        else {
            std::fprintf(stderr, "sky_check: unknown check %s\n", what.c_str());
            stbi_image_free(pic.px);
            return 2;
        }
    }
    stbi_image_free(pic.px);
    return ok ? 0 : 1;
}
