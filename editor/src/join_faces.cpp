// The geometry of a join: which faces of the active object meet which faces of the second object,
// the node map that a join takes from the matches, its effect on the elements, and the merge of
// the mapped nodes.
//
// The face matching keeps the outcome of trying every B face in list order for every A face, but
// only tries the B faces with a corner that coincides with a1: those are found through a grid of
// cells 0.05 wide, in which every corner node of B stands in each cell its +-0.01 box overlaps,
// and the list of B faces of each node.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/hex_jacobians.hpp"
#include "core/object_table.hpp"
#include "editor/joining.hpp"

namespace editor {

namespace {

constexpr double cell_size = 0.05;  // wider than the +-0.01 window, so a node stands in few cells
constexpr std::int64_t cell_bias = std::int64_t{1} << 20;

inline bool coincide(const float* c, std::int32_t u, std::int32_t v) {
  const float* p = c + 3 * static_cast<std::ptrdiff_t>(u - 1);
  const float* q = c + 3 * static_cast<std::ptrdiff_t>(v - 1);
  return std::fabs(p[0] - q[0]) <= join_coincidence && std::fabs(p[1] - q[1]) <= join_coincidence &&
         std::fabs(p[2] - q[2]) <= join_coincidence;
}

// The case of B for A: chosen by the first corner of B that coincides with a1, 0 when that case
// does not fit or no corner coincides.
int face_case(const float* c, const std::int32_t* a, const std::int32_t* b) {
  if (coincide(c, a[0], b[0]))
    return coincide(c, a[2], b[2]) && coincide(c, a[1], b[3]) && coincide(c, a[3], b[1]) ? 1 : 0;
  if (coincide(c, a[0], b[1]))
    return coincide(c, a[2], b[3]) && coincide(c, a[1], b[0]) && coincide(c, a[3], b[2]) ? 2 : 0;
  if (coincide(c, a[0], b[2]))
    return coincide(c, a[2], b[0]) && coincide(c, a[1], b[1]) && coincide(c, a[3], b[3]) ? 3 : 0;
  if (coincide(c, a[0], b[3]))
    return coincide(c, a[2], b[1]) && coincide(c, a[1], b[2]) && coincide(c, a[3], b[0]) ? 4 : 0;
  return 0;
}

// Cell index along one axis, clamped so that it packs into 21 bits: clamping only joins far cells,
// and every candidate is tested exactly afterwards.
// The cell borders are shifted off the round numbers that meshes use, so that a node on a round
// coordinate usually stands in one cell along that axis.
constexpr double cell_shift = 0.0123;

inline std::int64_t cell_of(double x) {
  const double q = std::floor((x + cell_shift) / cell_size);
  const double lo = -static_cast<double>(cell_bias), hi = static_cast<double>(cell_bias - 1);
  return static_cast<std::int64_t>(std::clamp(q, lo, hi)) + cell_bias;
}

inline std::uint64_t cell_key(std::int64_t i, std::int64_t j, std::int64_t k) {
  return (static_cast<std::uint64_t>(i) << 42) | (static_cast<std::uint64_t>(j) << 21) | static_cast<std::uint64_t>(k);
}

// Nodes with their cells, sorted by cell; a query finds its cell's run by binary search.
struct NodeGrid {
  std::vector<std::pair<std::uint64_t, std::int32_t>> keyed;

  // Each node goes into every cell that its box of +-reach overlaps, so that a query looks into
  // the one cell of its point.
  void build(const float* c, const std::vector<std::int32_t>& list, double reach) {
    keyed.clear();
    keyed.reserve(2 * list.size());
    for (std::int32_t v : list) {
      const float* p = c + 3 * static_cast<std::ptrdiff_t>(v - 1);
      const std::int64_t x0 = cell_of(p[0] - reach), x1 = cell_of(p[0] + reach);
      const std::int64_t y0 = cell_of(p[1] - reach), y1 = cell_of(p[1] + reach);
      const std::int64_t z0 = cell_of(p[2] - reach), z1 = cell_of(p[2] + reach);
      for (std::int64_t x = x0; x <= x1; ++x)
        for (std::int64_t y = y0; y <= y1; ++y)
          for (std::int64_t z = z0; z <= z1; ++z) keyed.emplace_back(cell_key(x, y, z), v);
    }
    std::sort(keyed.begin(), keyed.end());
  }

  template <typename F>
  void visit(std::uint64_t key, F&& f) const {
    auto it = std::lower_bound(keyed.begin(), keyed.end(), std::pair<std::uint64_t, std::int32_t>{key, 0});
    for (; it != keyed.end() && it->first == key; ++it) f(it->second);
  }
};

bool face_in_range(const std::int32_t* f, std::int32_t node_count) {
  for (int k = 0; k < 4; ++k)
    if (f[k] < 1 || f[k] > node_count) return false;
  return true;
}

}  // namespace

void match_join_faces(const float* coordinates, std::int32_t node_count, const std::vector<std::int32_t>& faces_a,
                      const std::vector<std::int32_t>& faces_b, std::vector<std::int32_t>& match_a,
                      std::vector<std::int32_t>& case_b) {
  const std::size_t fa = faces_a.size() / 4, fb = faces_b.size() / 4;
  match_a.assign(fa, 0);
  case_b.assign(fb, 0);
  if (fa == 0 || fb == 0 || node_count < 1) return;

  // The B faces of each node (ascending), and B's distinct corner nodes in the grid.
  std::vector<std::int32_t> first(static_cast<std::size_t>(node_count) + 2, 0);
  std::vector<char> usable(fb, 0);
  for (std::size_t j = 0; j < fb; ++j) {
    const std::int32_t* b = &faces_b[4 * j];
    if (!face_in_range(b, node_count)) continue;
    usable[j] = 1;
    for (int k = 0; k < 4; ++k) ++first[static_cast<std::size_t>(b[k]) + 1];
  }
  std::vector<std::int32_t> corners;
  for (std::int32_t v = 1; v <= node_count; ++v)
    if (first[static_cast<std::size_t>(v) + 1] > 0) corners.push_back(v);
  for (std::size_t v = 1; v < first.size(); ++v) first[v] += first[v - 1];
  std::vector<std::int32_t> node_faces(static_cast<std::size_t>(first.back()));
  {
    std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
    for (std::size_t j = 0; j < fb; ++j) {
      if (!usable[j]) continue;
      const std::int32_t* b = &faces_b[4 * j];
      for (int k = 0; k < 4; ++k)
        node_faces[static_cast<std::size_t>(fill[static_cast<std::size_t>(b[k])]++)] = static_cast<std::int32_t>(j);
    }
  }
  constexpr double reach = 0.0101;  // a little beyond the coincidence, so that rounding loses no node
  NodeGrid grid;
  grid.build(coordinates, corners, reach);

  std::vector<std::int32_t> candidates;
  for (std::size_t i = 0; i < fa; ++i) {
    const std::int32_t* a = &faces_a[4 * i];
    if (!face_in_range(a, node_count)) continue;
    const float* p = coordinates + 3 * static_cast<std::ptrdiff_t>(a[0] - 1);
    candidates.clear();
    grid.visit(cell_key(cell_of(p[0]), cell_of(p[1]), cell_of(p[2])), [&](std::int32_t v) {
      if (!coincide(coordinates, a[0], v)) return;
      for (std::int32_t k = first[static_cast<std::size_t>(v)]; k < first[static_cast<std::size_t>(v) + 1]; ++k)
        candidates.push_back(node_faces[static_cast<std::size_t>(k)]);
    });
    if (candidates.empty()) continue;
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (std::int32_t j : candidates) {
      const int kind = face_case(coordinates, a, &faces_b[4 * static_cast<std::size_t>(j)]);
      if (kind == 0) continue;
      match_a[i] = j + 1;
      case_b[static_cast<std::size_t>(j)] = kind;
      break;
    }
  }
}

std::vector<std::int32_t> join_node_map(std::int32_t node_count, const std::vector<std::int32_t>& faces_a,
                                        const std::vector<std::int32_t>& faces_b,
                                        const std::vector<std::int32_t>& match_a,
                                        const std::vector<std::int32_t>& case_b) {
  const std::size_t nn = static_cast<std::size_t>(std::max(node_count, 0));
  std::vector<std::int32_t> map(nn + 1, 0);
  for (std::size_t i = 0; i < match_a.size() && 4 * i + 3 < faces_a.size(); ++i) {
    const std::int32_t j = match_a[i];
    if (j < 1 || static_cast<std::size_t>(j) > case_b.size() || 4 * static_cast<std::size_t>(j) > faces_b.size())
      continue;
    const int kind = case_b[static_cast<std::size_t>(j - 1)];
    if (kind < 1 || kind > 4) continue;
    const std::int32_t* a = &faces_a[4 * i];
    const std::int32_t* b = &faces_b[4 * static_cast<std::size_t>(j - 1)];
    // Corner kind of B lies on a1; going on around B meets a4, a3, a2.
    const std::int32_t onto[4] = {a[0], a[3], a[2], a[1]};
    for (int k = 0; k < 4; ++k) {
      const std::int32_t from = b[(kind - 1 + k) % 4], to = onto[k];
      if (from < 1 || static_cast<std::size_t>(from) > nn || to < 1 || static_cast<std::size_t>(to) > nn) continue;
      if (from != to) map[static_cast<std::size_t>(from)] = to;
    }
  }
  // A node mapped onto a node that is mapped itself goes on to the end of the chain; a ring is cut.
  for (std::size_t v = 1; v <= nn; ++v) {
    if (map[v] == 0) continue;
    std::size_t t = static_cast<std::size_t>(map[v]);
    std::size_t steps = 0;
    while (map[t] != 0 && t != v && steps++ < nn) t = static_cast<std::size_t>(map[t]);
    map[v] = t == v || map[t] != 0 ? 0 : static_cast<std::int32_t>(t);
  }
  return map;
}

bool join_would_invert(const core::ModelMesh& m, const std::vector<std::int32_t>& map) {
  const std::int32_t nn = m.node_count;
  for (std::int32_t e = 1; e <= m.element_count; ++e) {
    bool moved = false;
    core::HexPoints after{};
    for (int k = 1; k <= 8; ++k) {
      std::int32_t v = m.ElementConnectivity(k, e);
      if (v < 1 || v > nn) return false;  // a damaged element is not this check's business
      if (map[static_cast<std::size_t>(v)] != 0) {
        v = map[static_cast<std::size_t>(v)];
        moved = true;
      }
      for (int i = 0; i < 3; ++i)
        after[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(i)] = m.NodeCoordinates(i + 1, v);
    }
    if (!moved) continue;
    const double before = core::min_hex_corner_jacobian(core::hex_points(m.ElementConnectivity, m.NodeCoordinates, e));
    if (before > 0.0 && core::min_hex_corner_jacobian(after) <= 0.0) return true;
  }
  return false;
}

void merge_mapped_nodes(core::ModelMesh& m, core::OneBased<std::int32_t, 1>& node_codes,
                        std::vector<std::int32_t>& map) {
  const std::int32_t nn = m.node_count, ne = m.element_count;
  const bool pairs = m.NodeKindPairs.exists() && m.NodeKindPairs.extent(2) >= nn;
  const bool codes = node_codes.exists() && node_codes.extent() >= nn;
  std::vector<std::int32_t> renumber(static_cast<std::size_t>(nn) + 1, 0);
  std::int32_t kept = 0;
  for (std::int32_t v = 1; v <= nn; ++v) {
    if (map[static_cast<std::size_t>(v)] != 0) continue;
    renumber[static_cast<std::size_t>(v)] = ++kept;
    if (kept == v) continue;
    for (int i = 1; i <= 3; ++i) m.NodeCoordinates(i, kept) = m.NodeCoordinates(i, v);
    if (pairs)
      for (int i = 1; i <= 2; ++i) m.NodeKindPairs(i, kept) = m.NodeKindPairs(i, v);
    if (codes) node_codes(kept) = node_codes(v);
  }
  for (std::int32_t v = 1; v <= nn; ++v)
    if (map[static_cast<std::size_t>(v)] != 0)
      map[static_cast<std::size_t>(v)] = renumber[static_cast<std::size_t>(map[static_cast<std::size_t>(v)])];
    else
      map[static_cast<std::size_t>(v)] = renumber[static_cast<std::size_t>(v)];
  for (std::int32_t e = 1; e <= ne; ++e)
    for (int k = 1; k <= 8; ++k) {
      std::int32_t& v = m.ElementConnectivity(k, e);
      if (v >= 1 && v <= nn) v = map[static_cast<std::size_t>(v)];
    }
  if (kept == nn) return;
  if (pairs)
    for (std::int32_t v = kept + 1; v <= nn; ++v) m.NodeKindPairs(1, v) = m.NodeKindPairs(2, v) = 0;
  m.node_count = kept;
  // The node arrays shrink in place: their kept entries are a prefix of the storage.
  const int size = std::max(kept, 1);
  if (m.NodeCoordinates.extent(2) > size) m.NodeCoordinates.resize_dim(2, size);
  if (pairs && m.NodeKindPairs.extent(2) > size) m.NodeKindPairs.resize_dim(2, size);
  if (codes && node_codes.extent() > size) node_codes.resize_dim(1, size);
}

}  // namespace editor
