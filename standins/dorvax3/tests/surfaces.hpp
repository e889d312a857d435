#pragma once
// Closed triangle surfaces for the remesher's tests, built in code, with the volume they enclose.
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "formats/tri_surface.hpp"

namespace surfaces {

struct P {
  double x, y, z;
};

struct Soup {
  std::vector<P> v;
  std::vector<std::array<int, 3>> t;  // 0-based, outward
  std::vector<int> object;            // per triangle, 1 when empty

  int add(P p) {
    v.push_back(p);
    return int(v.size()) - 1;
  }
  void tri(int a, int b, int c) { t.push_back({a, b, c}); }
  void quad(int a, int b, int c, int d) {
    tri(a, b, c);
    tri(a, c, d);
  }
  void append(const Soup& o) {
    const int base = int(v.size());
    v.insert(v.end(), o.v.begin(), o.v.end());
    for (auto tr : o.t) t.push_back({tr[0] + base, tr[1] + base, tr[2] + base});
  }
  void map(const std::function<P(P)>& f) {
    for (P& p : v) p = f(p);
  }
};

inline formats::tri_surface::Surface to_surface(const Soup& s, int object = 1) {
  formats::tri_surface::Surface out;
  out.vertices = core::OneBased<double, 2>(3, int(s.v.size()));
  for (int k = 0; k < int(s.v.size()); ++k) {
    out.vertices(1, k + 1) = s.v[std::size_t(k)].x;
    out.vertices(2, k + 1) = s.v[std::size_t(k)].y;
    out.vertices(3, k + 1) = s.v[std::size_t(k)].z;
  }
  out.triangles = core::OneBased<int, 2>(3, int(s.t.size()));
  out.objects = core::OneBased<int, 1>(int(s.t.size()));
  for (int k = 0; k < int(s.t.size()); ++k) {
    for (int c = 0; c < 3; ++c) out.triangles(c + 1, k + 1) = s.t[std::size_t(k)][std::size_t(c)] + 1;
    out.objects(k + 1) = object;
  }
  return out;
}

// Enclosed volume of a surface as read (divergence theorem; the orientation of each closed shell
// is taken as given, outward).
inline double enclosed_volume(const formats::tri_surface::Surface& s) {
  double v = 0;
  for (int t = 1; t <= s.triangle_count(); ++t) {
    double p[3][3];
    for (int c = 0; c < 3; ++c)
      for (int a = 0; a < 3; ++a) p[c][a] = s.vertices(a + 1, s.triangles(c + 1, t));
    v += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
          p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) /
         6;
  }
  return v;
}

inline Soup box(P lo, P hi) {
  Soup s;
  int c[8];
  for (int k = 0; k < 8; ++k) c[k] = s.add({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z});
  s.quad(c[0], c[2], c[3], c[1]);  // z = lo
  s.quad(c[4], c[5], c[7], c[6]);  // z = hi
  s.quad(c[0], c[1], c[5], c[4]);  // y = lo
  s.quad(c[2], c[6], c[7], c[3]);  // y = hi
  s.quad(c[0], c[4], c[6], c[2]);  // x = lo
  s.quad(c[1], c[3], c[7], c[5]);  // x = hi
  return s;
}

// A sphere with its poles on the x-axis; `half` keeps x >= 0 only (open on the plane x = 0).
inline Soup sphere(P c, double r, int rings = 24, int sectors = 48, bool half = false) {
  Soup s;
  const double pi = std::acos(-1.0);
  const int last = half ? rings / 2 : rings;
  const int pole = s.add({c.x + r, c.y, c.z});
  std::vector<std::vector<int>> ring;
  for (int i = 1; i <= last; ++i) {
    if (!half && i == rings) break;
    const double th = pi * i / rings;
    std::vector<int> row;
    for (int j = 0; j < sectors; ++j) {
      const double ph = 2 * pi * j / sectors;
      const double x = half && i == last ? 0.0 : r * std::cos(th);
      row.push_back(s.add({c.x + x, c.y + r * std::sin(th) * std::cos(ph), c.z + r * std::sin(th) * std::sin(ph)}));
    }
    ring.push_back(row);
  }
  for (int j = 0; j < sectors; ++j) s.tri(pole, ring[0][std::size_t(j)], ring[0][std::size_t((j + 1) % sectors)]);
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    for (int j = 0; j < sectors; ++j) {
      const std::size_t a = std::size_t(j), b = std::size_t((j + 1) % sectors);
      s.quad(ring[i][a], ring[i + 1][a], ring[i + 1][b], ring[i][b]);
    }
  if (!half) {
    const int south = s.add({c.x - r, c.y, c.z});
    for (int j = 0; j < sectors; ++j)
      s.tri(south, ring.back()[std::size_t((j + 1) % sectors)], ring.back()[std::size_t(j)]);
  }
  return s;
}

// A tube about the z-axis from z0 to z1; inner radius 0 gives a capped cylinder.
inline Soup tube(double outer, double inner, double z0, double z1, int sectors = 64) {
  Soup s;
  const double pi = std::acos(-1.0);
  std::vector<int> ob, ot, ib, it;
  for (int j = 0; j < sectors; ++j) {
    const double a = 2 * pi * j / sectors, ca = std::cos(a), sa = std::sin(a);
    ob.push_back(s.add({outer * ca, outer * sa, z0}));
    ot.push_back(s.add({outer * ca, outer * sa, z1}));
    if (inner > 0) {
      ib.push_back(s.add({inner * ca, inner * sa, z0}));
      it.push_back(s.add({inner * ca, inner * sa, z1}));
    }
  }
  const int cb = inner > 0 ? -1 : s.add({0, 0, z0}), ct = inner > 0 ? -1 : s.add({0, 0, z1});
  for (int j = 0; j < sectors; ++j) {
    const std::size_t a = std::size_t(j), b = std::size_t((j + 1) % sectors);
    s.quad(ob[a], ob[b], ot[b], ot[a]);
    if (inner > 0) {
      s.quad(ib[a], it[a], it[b], ib[b]);
      s.quad(ob[a], ib[a], ib[b], ob[b]);  // bottom ring
      s.quad(ot[a], ot[b], it[b], it[a]);  // top ring
    } else {
      s.tri(cb, ob[b], ob[a]);
      s.tri(ct, ot[a], ot[b]);
    }
  }
  return s;
}

// Turns about z, then y (degrees) after the turn about x: world = Rz Ry Rx p.
inline P turn(P p, double rz, double ry, double rx = 0) {
  const double k = 3.1415925 / 180;
  auto rot = [](double& a, double& b, double deg) {
    const double c = std::cos(deg), s = std::sin(deg), na = c * a - s * b, nb = s * a + c * b;
    a = na;
    b = nb;
  };
  rot(p.y, p.z, rx * k);
  rot(p.z, p.x, ry * k);
  rot(p.x, p.y, rz * k);
  return p;
}

}  // namespace surfaces
