// Passing the mesh control of one block on to the blocks that share its faces, row by row.
#include <array>
#include <cmath>
#include <vector>

#include "meshgen/block_editor.hpp"
#include "meshgen/meshgen.hpp"

namespace meshgen {

namespace {

using Point = std::array<float, 3>;

// Which end of directions 1, 2, 3 each corner lies at.
constexpr int corner_parameter[9][3] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The corners of each face in the order of the element faces, the face opposite it and the two
// directions lying in it.
constexpr int face_corners[7][4] = {{0, 0, 0, 0}, {1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                    {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
constexpr int opposite_face[7] = {0, 2, 1, 5, 6, 3, 4};
constexpr int face_directions[7][2] = {{0, 0}, {1, 2}, {1, 2}, {1, 3}, {2, 3}, {1, 3}, {2, 3}};

// Pairing p lays source corner i on target corner pairing_target[p][i] (positions in the face).
constexpr int pairing_target[4][4] = {{4, 3, 2, 1}, {1, 4, 3, 2}, {2, 1, 4, 3}, {3, 2, 1, 4}};

Point cartesian_of(int system, const Point& local) {
  constexpr float pi = 3.1415927f;
  if (system == int(core::BlockSystem::cylindrical)) {
    const float s = local[1] * pi / 180.0f;
    return {local[0] * std::cos(s), local[0] * std::sin(s), local[2]};
  }
  if (system == int(core::BlockSystem::polar)) {
    const float s = local[1] * pi / 180.0f;
    const float t = local[2] * pi / 180.0f;
    return {local[0] * std::sin(t) * std::cos(s), local[0] * std::sin(t) * std::sin(s), local[0] * std::cos(t)};
  }
  return local;
}

bool close(const Point& a, const Point& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz < 1.0e-4f;
}

bool differ_only_in(int corner_a, int corner_b, int d) {
  for (int e = 1; e <= 3; ++e)
    if ((corner_parameter[corner_a][e - 1] != corner_parameter[corner_b][e - 1]) != (e == d)) return false;
  return true;
}

int differing_direction(int corner_a, int corner_b) {
  for (int d = 0; d < 3; ++d)
    if (corner_parameter[corner_a][d] != corner_parameter[corner_b][d]) return d + 1;
  return 0;
}

// Copies the two in-face directions of face g of block t from block s, paired by `pairing`.
void copy_control(core::BuildingBlockSet& set, int s, int f, int t, int g, int pairing) {
  auto& control = set.block_mesh_control;
  for (int d : face_directions[g]) {
    // Two corners of face g differing only in direction d, the one at parameter 0 first.
    int low = 0, high = 0;
    for (int a = 0; a < 4 && !low; ++a)
      for (int b = 0; b < 4; ++b)
        if (differ_only_in(face_corners[g][a], face_corners[g][b], d) &&
            corner_parameter[face_corners[g][a]][d - 1] == 0) {
          low = a + 1;
          high = b + 1;
          break;
        }
    // The source positions paired with them.
    int source_low = 0, source_high = 0;
    for (int i = 0; i < 4; ++i) {
      if (pairing_target[pairing][i] == low) source_low = face_corners[f][i];
      if (pairing_target[pairing][i] == high) source_high = face_corners[f][i];
    }
    const int e = differing_direction(source_low, source_high);
    if (e == 0 || low == 0) continue;
    for (int k = 1; k <= 3; ++k) control(d, k, t) = control(e, k, s);
    if (corner_parameter[source_low][e - 1] == 1) {
      std::int32_t& kind = control(d, core::block_concentration, t);
      if (kind == 2)
        kind = 3;
      else if (kind == 3)
        kind = 2;
    }
  }
}

}  // namespace

void propagate_block_mesh_control(core::BuildingBlockSet& set, int start_block) {
  const int n = set.block_count;
  if (n < 1 || start_block < 1 || start_block > n) return;
  if (!set.block_points.exists() || set.block_points.extent(3) < n || !set.block_mesh_control.exists() ||
      set.block_mesh_control.extent(3) < n || !set.block_system.exists() || set.block_system.count() < n)
    return;

  // Global positions of the 8 corners of every block, computed once: corners never move here.
  std::vector<std::array<Point, 9>> corner(std::size_t(n) + 1);
  for (int b = 1; b <= n; ++b) {
    const Point origin{set.block_points(1, core::block_point_origin, b),
                       set.block_points(2, core::block_point_origin, b),
                       set.block_points(3, core::block_point_origin, b)};
    const Point rotations{set.block_points(1, core::block_point_rotations, b),
                          set.block_points(2, core::block_point_rotations, b),
                          set.block_points(3, core::block_point_rotations, b)};
    for (int c = 1; c <= 8; ++c) {
      Point p = cartesian_of(set.block_system(b),
                             {set.block_points(1, c, b), set.block_points(2, c, b), set.block_points(3, c, b)});
      place_block_point(p, origin, rotations);
      corner[std::size_t(b)][std::size_t(c)] = p;
    }
  }
  auto face_point = [&](int b, int f, int i) -> const Point& {
    return corner[std::size_t(b)][std::size_t(face_corners[f][i])];
  };

  // face_level: 0 not reached, k >= 1 a source of level k, -1 handled.
  std::vector<int> level(std::size_t(n + 1) * 7, 0);
  auto lv = [&](int b, int f) -> int& { return level[std::size_t(b) * 7 + std::size_t(f)]; };
  for (int f = 1; f <= 6; ++f) lv(start_block, f) = 1;

  // Blocks whose corners coincide can hand a face back and forth; real layouts end within a few
  // levels, and no run needs more levels than there are faces.
  const int level_limit = 6 * n + 1;
  for (int k = 1; k <= level_limit; ++k) {
    bool changed = false;
    for (int s = 1; s <= n; ++s)
      for (int f = 1; f <= 6; ++f) {
        if (lv(s, f) != k) continue;
        for (int t = 1; t <= n; ++t) {
          bool matched = false;
          for (int g = 1; g <= 6 && !matched; ++g) {
            if (!(lv(t, g) == 0 || lv(t, g) > k)) continue;
            for (int p = 0; p < 4; ++p) {
              bool fits = true;
              for (int i = 0; i < 4 && fits; ++i)
                fits = close(face_point(s, f, i), face_point(t, g, pairing_target[p][i] - 1));
              if (!fits) continue;
              copy_control(set, s, f, t, g, p);
              changed = true;
              lv(t, g) = -1;
              lv(t, opposite_face[g]) = k + 1;
              matched = true;
              break;
            }
          }
        }
        lv(s, f) = -1;
      }
    if (!changed) break;
  }
}

}  // namespace meshgen
