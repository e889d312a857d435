// Electrode meshes made by the tests: a structured grid of hexahedra over a square of (u, v) that is
// mapped onto a disk (whole electrode, u and v in [-1, 1]) or a quarter disk (u and v in [0, 1]),
// stacked in z, with bores cut from the top as blocks of removed cells. The mantle is round, the end
// faces lie in the planes of the bounding box, and a bore's wall and bottom lie inside the box.
#pragma once

#include <cmath>
#include <array>
#include <cstdint>
#include <vector>

#include "formats/generated_mesh_file.hpp"

namespace electrode_meshes {

struct Bore {
  int i0, i1, j0, j1;  // cells i0..i1 by j0..j1 are removed
  int k0;              // from layer k0 to the top
};

struct Electrode {
  int n = 8;       // cells across u and v
  int layers = 4;  // cells along z
  bool quarter = false;
  float radius = 8.0f, height = 10.0f;
  std::vector<Bore> bores;
};

inline bool removed(const Electrode& e, int i, int j, int k) {
  for (const Bore& b : e.bores)
    if (i >= b.i0 && i <= b.i1 && j >= b.j0 && j <= b.j1 && k >= b.k0) return true;
  return false;
}

// The mesh, its nodes numbered in grid order among the nodes in use; `cells_of` gets the grid
// position (i, j, k) of node m at entry m - 1.
inline formats::generated_mesh::GeneratedMesh make(const Electrode& e,
                                                   std::vector<std::array<int, 3>>* cells_of = nullptr) {
  const int n = e.n, nz = e.layers, pu = n + 1, pz = nz + 1;
  auto grid = [&](int i, int j, int k) { return (k * pu + j) * pu + i; };
  std::vector<std::array<int, 8>> cells;
  std::vector<int> number(std::size_t(pu * pu * pz), 0);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (removed(e, i, j, k)) continue;
        cells.push_back({grid(i, j, k), grid(i + 1, j, k), grid(i + 1, j + 1, k), grid(i, j + 1, k), grid(i, j, k + 1),
                         grid(i + 1, j, k + 1), grid(i + 1, j + 1, k + 1), grid(i, j + 1, k + 1)});
        for (int g : cells.back()) number[std::size_t(g)] = 1;
      }
  int count = 0;
  for (int& m : number) m = m ? ++count : 0;
  formats::generated_mesh::GeneratedMesh g;
  g.title = "electrode";
  g.coordinates.create(3, count, 0.0f);
  for (int k = 0; k < pz; ++k)
    for (int j = 0; j < pu; ++j)
      for (int i = 0; i < pu; ++i) {
        const int m = number[std::size_t(grid(i, j, k))];
        if (m == 0) continue;
        if (cells_of) {
          cells_of->resize(std::size_t(count));
          (*cells_of)[std::size_t(m - 1)] = {i, j, k};
        }
        const double u = e.quarter ? double(i) / n : -1.0 + 2.0 * i / n;
        const double v = e.quarter ? double(j) / n : -1.0 + 2.0 * j / n;
        g.coordinates(1, m) = float(e.radius * u * std::sqrt(1.0 - v * v / 2.0));
        g.coordinates(2, m) = float(e.radius * v * std::sqrt(1.0 - u * u / 2.0));
        g.coordinates(3, m) = float(e.height * k / nz);
      }
  g.connectivity.create(8, int(cells.size()), 0);
  for (std::size_t c = 0; c < cells.size(); ++c)
    for (int p = 0; p < 8; ++p) g.connectivity(p + 1, int(c) + 1) = number[std::size_t(cells[c][std::size_t(p)])];
  g.object_ids.create(int(cells.size()), 1);
  return g;
}

// Whether grid node (i, j, k) lies on the wall or bottom of bore b.
inline bool on_bore(const Bore& b, const std::array<int, 3>& p) {
  const int i = p[0], j = p[1], k = p[2];
  if (i < b.i0 || i > b.i1 + 1 || j < b.j0 || j > b.j1 + 1 || k < b.k0) return false;
  return k == b.k0 || i == b.i1 + 1 || j == b.j1 + 1 || (i == b.i0 && b.i0 > 0) || (j == b.j0 && b.j0 > 0);
}

// Whether grid node (i, j, k) lies on the round mantle.
inline bool on_mantle(const Electrode& e, const std::array<int, 3>& p) {
  const int i = p[0], j = p[1];
  return i == e.n || j == e.n || (!e.quarter && (i == 0 || j == 0));
}

}  // namespace electrode_meshes
