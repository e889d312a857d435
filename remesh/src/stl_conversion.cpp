#include "remesh/stl_conversion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "kit/box.hpp"
#include "sysio/fields.hpp"
#include "sysio/memory.hpp"

namespace remesh {

namespace {

inline bool near(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) < 0.001f && std::fabs(a[1] - b[1]) < 0.001f && std::fabs(a[2] - b[2]) < 0.001f;
}

// Cells a hundred times the tolerance wide (0.1 mm, below the facet edges of usual CAD exports, so
// that a cell seldom holds more than one claiming corner): a corner needs the neighbouring cell on
// an axis only when it lies near that side, so nearly all corners look at one cell. Cell indexes are clamped to 32
// bits, which keeps neighbours neighbours (the clamp is monotone) for coordinates beyond any model; a coordinate that
// is not a number gets the lowest cell (it is near nothing anyway).
constexpr double inverse_cell = 10.0;
constexpr double reach = 0.0011;  // the tolerance with room for rounding
constexpr double clamp = 2.0e9;

inline std::int32_t cell_of(double v) {
  const double c = std::floor(v * inverse_cell);
  return std::int32_t(c >= -clamp ? std::min(c, clamp) : -clamp);
}

// One slot of the cell table: the latest root of the cells hashed to it, with its coordinates,
// so that the usual look-up (that root is the near one, or the slot is empty) touches one line.
// Cells sharing a slot share its chain: that only adds candidates the near test turns away, and
// every chain stays in falling order.
struct CellSlot {
  std::int32_t head;  // index from 1, 0: empty; negative when older roots follow it in the chain
  float x, y, z;
};

struct CellTable {
  std::vector<CellSlot> slots;
  std::size_t mask = 0;
  explicit CellTable(std::size_t size) { assign(size); }
  void assign(std::size_t size) {
    std::size_t s = 1024;
    while (s < size) s *= 2;
    slots.clear();
    sysio::resize_preferring_huge_pages(slots, s);
    mask = s - 1;
  }
  static std::uint64_t key(std::int32_t i, std::int32_t j, std::int32_t k) {
    return std::uint64_t(std::uint32_t(i)) * 0x9E3779B97F4A7C15ull ^
           std::uint64_t(std::uint32_t(j)) * 0xC2B2AE3D27D4EB4Full ^
           std::uint64_t(std::uint32_t(k)) * 0x165667B19E3779F9ull;
  }
  std::size_t slot(std::int32_t i, std::int32_t j, std::int32_t k) const {
    const std::uint64_t h = key(i, j, k);
    return std::size_t(h ^ (h >> 29)) & mask;
  }
};

// The cells a corner's search box reaches on each axis.
struct Reach {
  std::int32_t lo[3], hi[3];
};

inline Reach reach_of(const float* p) {
  Reach r;
  for (int a = 0; a < 3; ++a) {
    r.lo[a] = cell_of(double(p[a]) - reach);
    r.hi[a] = cell_of(double(p[a]) + reach);
  }
  return r;
}

inline bool near_point(float x, float y, float z, const float* p) {
  return std::fabs(x - p[0]) < 0.001f && std::fabs(y - p[1]) < 0.001f && std::fabs(z - p[2]) < 0.001f;
}

}  // namespace

std::vector<std::int32_t> merge_coincident_corners(std::span<const float> corners) {
  const std::size_t n = corners.size() / 3;
  // A claiming corner (a root) is known by its own number. While the merge runs, the target entry
  // of a root holds the root filed before it in its slot (0: none), so that a merged corner takes
  // its target straight from the slot; the roots' entries become 0 at the end.
  std::vector<std::int32_t> target;
  sysio::resize_preferring_huge_pages(target, n);
  std::vector<std::int32_t> roots;  // in order
  // Closed surfaces have about one root per six corners: the table starts at the size they need
  // (two slots per root), so that it seldom grows and refiles the roots.
  CellTable table(n / 3);
  auto file_root = [&](std::int32_t r) {
    const float* p = &corners[3 * std::size_t(r - 1)];
    CellSlot& c = table.slots[table.slot(cell_of(p[0]), cell_of(p[1]), cell_of(p[2]))];
    const std::int32_t older = c.head < 0 ? -c.head : c.head;
    target[std::size_t(r - 1)] = older;
    c = CellSlot{older != 0 ? -r : r, p[0], p[1], p[2]};
  };
  // The cells of the corners a little ahead are worked out early and their slots fetched, so that
  // the look-ups do not wait on memory one after the other.
  constexpr std::size_t ahead = 16;
  Reach ring[ahead];
  auto prefetch = [&](std::size_t m) {
    Reach& r = ring[m % ahead];
    r = reach_of(&corners[3 * m]);
    for (std::int32_t i = r.lo[0]; i <= r.hi[0]; ++i)
      for (std::int32_t j = r.lo[1]; j <= r.hi[1]; ++j)
        for (std::int32_t k = r.lo[2]; k <= r.hi[2]; ++k) __builtin_prefetch(&table.slots[table.slot(i, j, k)]);
  };
  for (std::size_t m = 0; m < std::min(n, ahead); ++m) prefetch(m);
  for (std::size_t m = 0; m < n; ++m) {
    const float* p = &corners[3 * m];
    const Reach r = ring[m % ahead];
    if (m + ahead < n) prefetch(m + ahead);
    std::int32_t best = 0;  // highest-numbered near root so far
    for (std::int32_t i = r.lo[0]; i <= r.hi[0]; ++i)
      for (std::int32_t j = r.lo[1]; j <= r.hi[1]; ++j)
        for (std::int32_t k = r.lo[2]; k <= r.hi[2]; ++k) {
          const CellSlot& c = table.slots[table.slot(i, j, k)];
          // Newest first: the first near one is the highest-numbered of this slot.
          const std::int32_t head = c.head < 0 ? -c.head : c.head;
          if (head <= best) continue;
          if (near_point(c.x, c.y, c.z, p)) {
            best = head;
            continue;
          }
          // The chain is read only when there is one: most slots hold a single root.
          if (c.head > 0) continue;
          for (std::int32_t q = target[std::size_t(head - 1)]; q > best; q = target[std::size_t(q - 1)]) {
            const float* o = &corners[3 * std::size_t(q - 1)];
            if (near_point(o[0], o[1], o[2], p)) {
              best = q;
              break;
            }
          }
        }
    if (best != 0) {
      target[m] = best;
      continue;
    }
    roots.push_back(std::int32_t(m + 1));
    if (roots.size() > table.slots.size() / 2) {
      // About one root per two slots: a larger table, the chains rebuilt in root order.
      table.assign(4 * table.slots.size());
      for (const std::int32_t q : roots) file_root(q);
    } else {
      file_root(std::int32_t(m + 1));
    }
  }
  for (const std::int32_t q : roots) target[std::size_t(q - 1)] = 0;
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
  // Replaced whole: a failed write keeps the surface file that was there.
  o = formats::tri_surface::write_converted(out, facets.corners, corners);
  if (!o) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "The file " + out + " could not be written.\r\n" + o.detail,
                     title);
    return 1;
  }
  return 0;
}

}  // namespace remesh
