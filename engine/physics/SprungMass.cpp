#include "engine/physics/SprungMass.h"

#include <algorithm>
#include <cmath>

namespace sk {

// Minimum-norm solution of C m = (M, 0, 0), C's rows being 1, x_i and z_i: m = Cᵀ µ with (C Cᵀ) µ = (M, 0, 0).
// A tiny ridge keeps the 3x3 system solvable when the wheels stand in a line (the balance along that line then
// just drops out).
std::vector<float> shareSprungMass(float totalMass, const std::vector<glm::vec2>& points) {
    const std::size_t n = points.size();
    std::vector<float> out(n, 0.0f);
    if (n == 0 || !(totalMass > 0.0f)) return out;
    double a[3][4] = {};
    for (const glm::vec2& p : points) {
        const double row[3] = {1.0, p.x, p.y};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] += row[i] * row[j];
    }
    const double ridge = 1e-9 * (1.0 + a[0][0] + a[1][1] + a[2][2]);
    for (int i = 0; i < 3; ++i) a[i][i] += ridge;
    a[0][3] = totalMass;
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        for (int k = 0; k < 4; ++k) std::swap(a[col][k], a[pivot][k]);
        for (int r = col + 1; r < 3; ++r) {
            const double f = a[r][col] / a[col][col];
            for (int k = col; k < 4; ++k) a[r][k] -= f * a[col][k];
        }
    }
    double mu[3];
    for (int i = 2; i >= 0; --i) {
        double s = a[i][3];
        for (int k = i + 1; k < 3; ++k) s -= a[i][k] * mu[k];
        mu[i] = s / a[i][i];
    }
    // A wheel far off to one side could come out negative; it carries nothing then, and the rest share the mass.
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double m = mu[0] + mu[1] * points[i].x + mu[2] * points[i].y;
        out[i] = static_cast<float>(std::max(0.0, m));
        sum += out[i];
    }
    if (sum > 0.0)
        for (float& m : out) m = static_cast<float>(m * totalMass / sum);
    return out;
}

}  // namespace sk
