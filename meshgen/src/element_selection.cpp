// Selection of elements in a ball or cylinder. The growth runs as a worklist over node-to-element
// adjacency: joining only ever adds marked nodes, so the set it reaches is the one that repeated sweeps
// reach, and the touching codes follow from the final marks.
#include "meshgen/element_selection.hpp"

#include <cmath>
#include <memory>
#include <vector>

namespace meshgen {

namespace {

struct Variant {
  std::int32_t joined;    // code of an element joined in the one sweep or grown later
  bool skip_joined;       // the growth leaves joined elements alone (besides code 2)
  std::int32_t touching;  // code of an element left with 1 to 5 marked nodes
};

constexpr Variant refinement_variant{2, false, 3};
constexpr Variant deletion_variant{3, true, 3};

// Inside flag of every node, each tested once.
std::vector<std::uint8_t> inside_nodes(std::int32_t& kind, std::int32_t node_count, float r,
                                       const std::array<float, 6>& c, const core::OneBased<float, 2>& xyz) {
  std::vector<std::uint8_t> inside(static_cast<std::size_t>(node_count) + 1, 0);
  float lx = 0, ly = 0, lz = 0;
  if (kind == region_cylinder) {
    const float ax = c[3] - c[0], ay = c[4] - c[1], az = c[5] - c[2];
    const float len = std::sqrt(ax * ax + ay * ay + az * az);
    if (static_cast<double>(len) > 1e-4) {
      lx = ax / len;
      ly = ay / len;
      lz = az / len;
    } else {
      kind = region_ball;
    }
  }
  if (kind != region_ball && kind != region_cylinder) return inside;
  const float* p = node_count > 0 ? xyz.data() : nullptr;
  for (std::int32_t n = 1; n <= node_count; ++n) {
    const float x = p[3 * (n - 1)], y = p[3 * (n - 1) + 1], z = p[3 * (n - 1) + 2];
    const float dx = x - c[0], dy = y - c[1], dz = z - c[2];
    bool in = false;
    if (kind == region_ball) {
      in = std::sqrt(dx * dx + dy * dy + dz * dz) < r;
    } else {
      const float along = lx * dx + ly * dy + lz * dz;
      const float qx = dx - along * lx, qy = dy - along * ly, qz = dz - along * lz;
      const float ex = x - c[3], ey = y - c[4], ez = z - c[5];
      in = along > -0.01f && std::sqrt(qx * qx + qy * qy + qz * qz) < r && lx * ex + ly * ey + lz * ez < 0.01f;
    }
    inside[static_cast<std::size_t>(n)] = in ? 1 : 0;
  }
  return inside;
}

// A 1-based view of plain storage.
struct Ones {
  std::int32_t* p;
  std::int32_t& operator[](std::int32_t i) const { return p[i - 1]; }
};

// The growth after the sweep: elements outside the selected set with six or more marked nodes join
// (marking their other nodes) until none is left; then those with 1 to 5 marked nodes are touching.
void grow_selection(const Variant& v, std::int32_t m, std::int32_t n, Ones code, Ones mark,
                    const core::OneBased<std::int32_t, 2>& connectivity) {
  const std::int32_t* conn = m > 0 ? connectivity.data() : nullptr;
  auto node = [&](std::int32_t e, int i) { return conn[8 * (e - 1) + i]; };
  // Node-to-element lists (one entry per position, as the counts are per position).
  std::vector<std::int32_t> start(static_cast<std::size_t>(n) + 2, 0);
  for (std::int32_t e = 1; e <= m; ++e)
    for (int i = 0; i < 8; ++i) ++start[static_cast<std::size_t>(node(e, i)) + 1];
  for (std::size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<std::int32_t> fill(start.begin(), start.end() - 1);
  // Every entry is written below, so the list is left uninitialised (no pass over 8 M entries).
  std::unique_ptr<std::int32_t[]> elements(new std::int32_t[static_cast<std::size_t>(8) * static_cast<std::size_t>(m)]);
  for (std::int32_t e = 1; e <= m; ++e)
    for (int i = 0; i < 8; ++i) elements[static_cast<std::size_t>(fill[static_cast<std::size_t>(node(e, i))]++)] = e;

  auto in_selected_set = [&](std::int32_t e) { return code[e] == 2 || (v.skip_joined && code[e] == v.joined); };
  std::vector<std::uint8_t> marked_count(static_cast<std::size_t>(m) + 1, 0);
  std::vector<std::int32_t> work;
  for (std::int32_t e = 1; e <= m; ++e) {
    int marked = 0;
    for (int i = 0; i < 8; ++i) marked += mark[node(e, i)] == 2;
    marked_count[static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(marked);
    if (marked >= 6 && !in_selected_set(e)) work.push_back(e);
  }
  while (!work.empty()) {
    const std::int32_t e = work.back();
    work.pop_back();
    if (in_selected_set(e)) continue;
    code[e] = v.joined;
    for (int i = 0; i < 8; ++i) {
      const std::int32_t k = node(e, i);
      if (mark[k] == 2) continue;
      mark[k] = 2;
      for (std::int32_t s = start[static_cast<std::size_t>(k)]; s < start[static_cast<std::size_t>(k) + 1]; ++s) {
        const std::int32_t f = elements[static_cast<std::size_t>(s)];
        if (++marked_count[static_cast<std::size_t>(f)] >= 6 && !in_selected_set(f)) work.push_back(f);
      }
    }
  }
  for (std::int32_t e = 1; e <= m; ++e)
    if (!in_selected_set(e) && marked_count[static_cast<std::size_t>(e)] >= 1) code[e] = v.touching;
}

void select(const Variant& v, std::int32_t& kind, std::int32_t& any_selected, std::int32_t m, std::int32_t n, Ones code,
            Ones mark, const core::OneBased<std::int32_t, 2>& connectivity, float r,
            const std::array<float, 6>& centres, const core::OneBased<float, 2>& coordinates) {
  for (std::int32_t e = 1; e <= m; ++e) code[e] = 1;
  for (std::int32_t k = 1; k <= n; ++k) mark[k] = 1;
  const std::vector<std::uint8_t> inside = inside_nodes(kind, n, r, centres, coordinates);
  const std::int32_t* conn = m > 0 ? connectivity.data() : nullptr;
  auto node = [&](std::int32_t e, int i) { return conn[8 * (e - 1) + i]; };

  // Whole elements inside, and the partly inside ones.
  for (std::int32_t e = 1; e <= m; ++e) {
    int count = 0;
    for (int i = 0; i < 8; ++i) count += inside[static_cast<std::size_t>(node(e, i))];
    if (count == 8) {
      code[e] = 2;
      for (int i = 0; i < 8; ++i) mark[node(e, i)] = 2;
    } else if (count > 0) {
      code[e] = -2;
    }
  }
  // One sweep in order over the partly inside elements; marks set here count at once.
  for (std::int32_t e = 1; e <= m; ++e) {
    if (code[e] != -2) continue;
    int marked = 0;
    for (int i = 0; i < 8; ++i) marked += mark[node(e, i)] == 2;
    if (marked >= 6) {
      code[e] = v.joined;
      for (int i = 0; i < 8; ++i) mark[node(e, i)] = 2;
    } else {
      code[e] = 1;
    }
  }

  grow_selection(v, m, n, code, mark, connectivity);

  any_selected = 0;
  for (std::int32_t e = 1; e <= m; ++e)
    if (code[e] != 1) any_selected = 1;
}

void fit(core::OneBased<std::int32_t, 1>& a, std::int32_t count) {
  if (!a.exists() || a.count() < count) a.resize({count}, 0);
}

}  // namespace

void select_elements_in_ball_or_cylinder(std::int32_t& kind, std::int32_t& any_selected, std::int32_t element_count,
                                         std::int32_t node_count, core::OneBased<std::int32_t, 1>& codes,
                                         core::OneBased<std::int32_t, 1>& node_marks,
                                         const core::OneBased<std::int32_t, 2>& connectivity, float radius,
                                         const std::array<float, 6>& centres,
                                         const core::OneBased<float, 2>& coordinates) {
  fit(codes, element_count);
  fit(node_marks, node_count);
  select(refinement_variant, kind, any_selected, element_count, node_count, Ones{codes.data()}, Ones{node_marks.data()},
         connectivity, radius, centres, coordinates);
}

void select_elements_for_deletion(std::int32_t& kind, std::int32_t& any_selected, std::int32_t element_count,
                                  std::int32_t node_count, core::OneBased<std::int32_t, 1>& codes,
                                  const core::OneBased<std::int32_t, 2>& connectivity, float radius,
                                  const std::array<float, 6>& centres, const core::OneBased<float, 2>& coordinates) {
  fit(codes, element_count);
  std::vector<std::int32_t> marks(static_cast<std::size_t>(node_count) + 1, 1);  // one spare: never empty
  select(deletion_variant, kind, any_selected, element_count, node_count, Ones{codes.data()}, Ones{marks.data()},
         connectivity, radius, centres, coordinates);
}

}  // namespace meshgen
