#include "remesh/stl_conversion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "kit/box.hpp"
#include "sysio/fields.hpp"

namespace remesh {

namespace {

inline bool near(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) < 0.001f && std::fabs(a[1] - b[1]) < 0.001f && std::fabs(a[2] - b[2]) < 0.001f;
}

// Cells twenty times the tolerance wide: a corner needs the neighbouring cell on an axis only when it
// lies near that side, so most corners look at one cell. Cell indexes are clamped to 32 bits, which
// keeps neighbours neighbours (the clamp is monotone) for coordinates beyond any model; a coordinate
// that is not a number gets the lowest cell (it is near nothing anyway).
constexpr double inverse_cell = 50.0;
constexpr double reach = 0.0011;  // the tolerance with room for rounding
constexpr double clamp = 2.0e9;

inline std::int32_t cell_of(double v) {
  const double c = std::floor(v * inverse_cell);
  return std::int32_t(c >= -clamp ? std::min(c, clamp) : -clamp);
}

// The claiming corners, with their coordinates at hand for the walk down a cell's chain.
struct Root {
  float x, y, z;
  std::int32_t corner;  // number from 1
  std::int32_t below;   // previous root of the same cell (index from 1), 0: none
};

// Open addressing from a cell to the latest root in it; grows at half load.
struct CellTable {
  std::vector<std::uint64_t> keys;
  std::vector<std::int32_t> heads;  // latest root of the cell (index from 1), 0: empty slot
  std::size_t mask = 0, used = 0;
  explicit CellTable(std::size_t n) { resize(std::max<std::size_t>(1024, n)); }
  // Two cells may share a key (very rarely): their roots then share one chain, which only adds
  // candidates that the near test turns away, and keeps every chain in falling order.
  static std::uint64_t key(std::int32_t i, std::int32_t j, std::int32_t k) {
    return std::uint64_t(std::uint32_t(i)) * 0x9E3779B97F4A7C15ull ^
           std::uint64_t(std::uint32_t(j)) * 0xC2B2AE3D27D4EB4Full ^
           std::uint64_t(std::uint32_t(k)) * 0x165667B19E3779F9ull;
  }
  void resize(std::size_t size) {
    std::size_t s = 16;
    while (s < size) s *= 2;
    std::vector<std::uint64_t> old_keys = std::move(keys);
    std::vector<std::int32_t> old_heads = std::move(heads);
    keys.assign(s, 0);
    heads.assign(s, 0);
    mask = s - 1;
    for (std::size_t o = 0; o < old_heads.size(); ++o)
      if (old_heads[o] != 0) {
        const std::size_t at = probe(old_keys[o]);
        keys[at] = old_keys[o];
        heads[at] = old_heads[o];
      }
  }
  std::size_t probe(std::uint64_t key) const {
    std::size_t s = std::size_t(key ^ (key >> 29)) & mask;
    while (heads[s] != 0 && keys[s] != key) s = (s + 1) & mask;
    return s;
  }
};

}  // namespace

std::vector<std::int32_t> merge_coincident_corners(std::span<const float> corners) {
  const std::size_t n = corners.size() / 3;
  std::vector<std::int32_t> target(n, 0);
  std::vector<Root> roots;
  roots.reserve(n);  // address space only: pages are touched as roots come
  CellTable table(n / 4);
  for (std::size_t m = 0; m < n; ++m) {
    const float* p = &corners[3 * m];
    std::array<std::int32_t, 3> lo{}, hi{};
    for (int a = 0; a < 3; ++a) {
      lo[a] = cell_of(double(p[a]) - reach);
      hi[a] = cell_of(double(p[a]) + reach);
    }
    std::int32_t best = 0;  // highest near root so far (index from 1)
    for (std::int32_t i = lo[0]; i <= hi[0]; ++i)
      for (std::int32_t j = lo[1]; j <= hi[1]; ++j)
        for (std::int32_t k = lo[2]; k <= hi[2]; ++k) {
          // Newest first: the first near one is the highest-numbered of this cell.
          for (std::int32_t r = table.heads[table.probe(CellTable::key(i, j, k))]; r > best;
               r = roots[std::size_t(r - 1)].below) {
            const Root& q = roots[std::size_t(r - 1)];
            if (std::fabs(q.x - p[0]) < 0.001f && std::fabs(q.y - p[1]) < 0.001f && std::fabs(q.z - p[2]) < 0.001f) {
              best = r;
              break;
            }
          }
        }
    if (best != 0) {
      target[m] = roots[std::size_t(best - 1)].corner;
    } else {
      if (2 * (table.used + 1) > table.keys.size()) table.resize(2 * table.keys.size());
      const std::uint64_t key = CellTable::key(cell_of(p[0]), cell_of(p[1]), cell_of(p[2]));
      const std::size_t at = table.probe(key);
      if (table.heads[at] == 0) ++table.used, table.keys[at] = key;
      roots.push_back({p[0], p[1], p[2], std::int32_t(m + 1), table.heads[at]});
      table.heads[at] = std::int32_t(roots.size());
    }
  }
  return target;
}

std::vector<std::int32_t> merge_coincident_corners_pairwise(std::span<const float> corners) {
  const std::size_t n = corners.size() / 3;
  std::vector<std::int32_t> target(n, 0);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (target[k] != 0) continue;
    for (std::size_t m = k + 1; m < n; ++m)
      if (near(&corners[3 * k], &corners[3 * m])) target[m] = std::int32_t(k + 1);
  }
  return target;
}

formats::tri_surface::Surface surface_from_facets(const formats::stl::Facets& facets) {
  const int T = int(facets.facet_count());
  const std::vector<std::int32_t> target = merge_coincident_corners(facets.corners);
  formats::tri_surface::Surface s;
  s.vertices.create({3, 3 * T}, 0.0);
  s.triangles.create({3, T}, 0);
  s.objects.create({T}, 1);
  for (int v = 1; v <= 3 * T; ++v)
    for (int a = 1; a <= 3; ++a) s.vertices(a, v) = facets.corners[std::size_t(3 * (v - 1) + a - 1)];
  for (int t = 1; t <= T; ++t)
    for (int j = 1; j <= 3; ++j) {
      const int v = 3 * (t - 1) + j;
      const std::int32_t m = target[std::size_t(v - 1)];
      s.triangles(j, t) = m > 0 ? m : v;
    }
  return s;
}

std::string place_line(const formats::Outcome& o) {
  std::string where;
  if (o.line > 0)
    where = "Line " + std::to_string(o.line) + ": ";
  else if (o.offset >= 0)
    where = "Byte offset " + std::to_string(o.offset) + ": ";
  return where + o.detail;
}

int convert_stl_to_surface_mesh(std::string_view stl_path, std::string_view surface_path) {
  constexpr std::string_view title = "Open CAD surface...";
  const std::string stl(sysio::trim_right(stl_path));
  const std::string out(sysio::trim_right(surface_path));
  formats::stl::Facets facets;
  formats::Outcome o = formats::stl::read(stl, facets);
  if (!o) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "File is damaged or contain inappropriate data\r\n" + place_line(o), title);
    return 1;
  }
  // The I7 fields of the converted file hold 3T vertex numbers; refused before anything is written.
  if (facets.facet_count() > 3333333) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "File is damaged or contain inappropriate data\r\nmore than 3333333 facets (" +
                         std::to_string(facets.facet_count()) + ")",
                     title);
    return 1;
  }
  // The vertices are the corners themselves; the merge targets become the triangles' corners in
  // place (the same surface as surface_from_facets, without a double-precision copy of it).
  std::vector<std::int32_t> corners = merge_coincident_corners(facets.corners);
  for (std::size_t v = 0; v < corners.size(); ++v)
    if (corners[v] == 0) corners[v] = std::int32_t(v + 1);
  // An exchange file for the remesher: written in place, every write and the close checked.
  o = formats::tri_surface::write_converted(out, facets.corners, corners, sysio::WriteMode::InPlace);
  if (!o) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "The file " + out + " could not be written.\r\n" + o.detail,
                     title);
    return 1;
  }
  return 0;
}

}  // namespace remesh
