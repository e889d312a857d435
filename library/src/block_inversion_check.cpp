// Whether a laid-out block set can be meshed: the parametric layouts use fixed sizes near the axis and
// fixed ratios, so some dimensions that pass the dialog's checks still turn blocks inside out or make
// points that are not numbers. The 20-point map of each block is tested at its 8 corners and 12
// mid-side points, where the generator's element corners lie closest to the block's own corners.
#include <cmath>

#include "library/parametric_objects.hpp"

namespace library {

namespace {

// Natural coordinates of the 20 points: corners 1-4 at zeta -1, 5-8 at +1; mid-side points 9-20.
constexpr int natural[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1},
                                {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},  {0, -1, -1}, {1, 0, -1},
                                {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},
                                {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},   {0, 1, 1},   {-1, 0, 1}};

// The two corners of each mid-side point's edge.
constexpr int edge_ends[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                  {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};

// Derivatives of the 20 serendipity shape functions at (x, y, z) (natural coordinates).
void shape_derivatives(double x, double y, double z, double dn[20][3]) {
  for (int i = 0; i < 20; ++i) {
    const double xi = natural[i][0], yi = natural[i][1], zi = natural[i][2];
    if (i < 8) {
      const double a = 1 + x * xi, b = 1 + y * yi, c = 1 + z * zi, s = x * xi + y * yi + z * zi - 2;
      dn[i][0] = xi * b * c * (s + a) / 8;
      dn[i][1] = yi * a * c * (s + b) / 8;
      dn[i][2] = zi * a * b * (s + c) / 8;
    } else if (xi == 0) {
      const double b = 1 + y * yi, c = 1 + z * zi;
      dn[i][0] = -2 * x * b * c / 4;
      dn[i][1] = (1 - x * x) * yi * c / 4;
      dn[i][2] = (1 - x * x) * b * zi / 4;
    } else if (yi == 0) {
      const double a = 1 + x * xi, c = 1 + z * zi;
      dn[i][0] = (1 - y * y) * xi * c / 4;
      dn[i][1] = -2 * y * a * c / 4;
      dn[i][2] = (1 - y * y) * a * zi / 4;
    } else {
      const double a = 1 + x * xi, b = 1 + y * yi;
      dn[i][0] = (1 - z * z) * xi * b / 4;
      dn[i][1] = (1 - z * z) * a * yi / 4;
      dn[i][2] = -2 * z * a * b / 4;
    }
  }
}

}  // namespace

bool blocks_can_be_meshed(const core::BuildingBlockSet& set, int* bad_block) {
  for (int b = 1; b <= set.block_count; ++b) {
    double p[20][3];
    bool finite = true;
    for (int j = 1; j <= 20; ++j)
      for (int c = 1; c <= 3; ++c) {
        p[j - 1][c - 1] = set.block_points(c, j, b);
        finite = finite && std::isfinite(p[j - 1][c - 1]);
      }
    bool positive = finite;
    if (finite) {
      // A mid-side point left at the origin makes its edge straight.
      for (int e = 0; e < 12; ++e) {
        double* m = p[8 + e];
        if (m[0] == 0 && m[1] == 0 && m[2] == 0)
          for (int c = 0; c < 3; ++c) m[c] = (p[edge_ends[e][0] - 1][c] + p[edge_ends[e][1] - 1][c]) / 2;
      }
      double dn[20][3];
      for (int k = 0; k < 20 && positive; ++k) {
        shape_derivatives(natural[k][0], natural[k][1], natural[k][2], dn);
        double j[3][3] = {};
        for (int i = 0; i < 20; ++i)
          for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) j[r][c] += p[i][r] * dn[i][c];
        const double det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                           j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                           j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
        positive = det > 0;
      }
    }
    if (!positive) {
      if (bad_block) *bad_block = b;
      return false;
    }
  }
  return true;
}

}  // namespace library
