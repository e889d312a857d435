// Sphere markers and connection cylinders.
#include "view/primitives.hpp"

#include <cmath>
#include <vector>

#include "kit/scene.hpp"

namespace view {

namespace {

// The program's single-precision pi, as its stored angles were computed with.
constexpr float pi = 3.1415925f;

}  // namespace

void draw_sphere_marker(float radius, int n) {
  const int m = n / 2;
  if (m < 1) return;
  const float step = pi / static_cast<float>(m);
  std::vector<float> r(static_cast<std::size_t>(m + 1)), z(static_cast<std::size_t>(m + 1));
  float a = -1.5707963f;
  for (int i = 0; i <= m; ++i) {
    r[static_cast<std::size_t>(i)] = radius * std::cos(a);
    z[static_cast<std::size_t>(i)] = radius * std::sin(a);
    a += step;  // step by step, as the angles always were
  }
  kit::revolve(r, z, n);
}

void add_connection_cylinder(const ConnectionRecord& c, int& vertex_count, bool reversed) {
  float ax = c[0], ay = c[1], az = c[2];
  const float len = std::sqrt(ax * ax + ay * ay + az * az);
  if (len > 0.001f) {
    ax /= len, ay /= len, az /= len;
  } else {
    ax = 0.0f, ay = 0.0f, az = 1.0f;
  }
  if (az < 0.0f) ax = -ax, ay = -ay, az = -az;
  const float tilt = std::acos(std::fmin(az, 1.0f)) * 180.0f / pi;
  const float r = c[6] / 2.0f;
  const float h = c[7];
  const float bx = c[3] - ax * h / 2.0f, by = c[4] - ay * h / 2.0f, bz = c[5] - az * h / 2.0f;

  const bool turned = tilt > 0.5f;
  kit::translate(bx, by, bz);
  if (turned) kit::rotate(tilt, -ay, ax, 0.0f);  // the axis that turns z onto the connection axis

  std::vector<float> x(80), y(80), z(80);
  for (int k = 0; k < 40; ++k) {
    const float angle = static_cast<float>(9 * k) * pi / 180.0f;
    const auto b = static_cast<std::size_t>(2 * k);
    x[b] = x[b + 1] = r * std::cos(angle);
    y[b] = y[b + 1] = r * std::sin(angle);
    z[b] = 0.0f;
    z[b + 1] = h;
  }
  kit::add_vertices(x, y, z);

  const int v = vertex_count;
  for (int i = 1; i <= 40; ++i) {
    // Offsets 2i - 1 and 2i on the bottom and top circles; the last side closes onto the first.
    const int b0 = 2 * i - 1, t0 = 2 * i, b1 = i < 40 ? 2 * i + 1 : 1, t1 = i < 40 ? 2 * i + 2 : 2;
    const std::array<int, 4> side = reversed ? std::array<int, 4>{v + b0, v + t0, v + t1, v + b1}
                                             : std::array<int, 4>{v + b0, v + b1, v + t1, v + t0};
    kit::add_facet(side);
  }
  std::vector<int> bottom, top;
  for (int k = 0; k < 40; ++k) {
    bottom.push_back(v + (reversed ? 2 * k + 1 : 79 - 2 * k));
    top.push_back(v + (reversed ? 80 - 2 * k : 2 * k + 2));
  }
  kit::add_facet(bottom);
  kit::add_facet(top);

  if (turned) kit::rotate(-tilt, -ay, ax, 0.0f);
  kit::translate(-bx, -by, -bz);
  vertex_count += 80;
}

}  // namespace view
