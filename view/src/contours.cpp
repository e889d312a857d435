// Contour colours and subdivided element sections. Reals stay in single precision where the values
// are (node values, local coordinates, band edges); the tolerance and the collapsed-scale test are
// worked in double precision.
#include "view/contours.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "kit/scene.hpp"

namespace view {

namespace {

constexpr BandColour black{0, 0, 0};

constexpr BandColour bgr(int r, int g, int b) { return BandColour{b, g, r}; }

const std::array<core::OneBased<int, 1>, 3>* scheme_table(const core::ContourColourScales& t, int scheme) {
  switch (scheme) {
    case 1:
      return &t.colour;
    case 2:
      return &t.mono;
    case 3:
      return &t.grey;
    default:
      return nullptr;
  }
}

bool valid_scheme(int scheme) { return scheme >= 1 && scheme <= 3; }

}  // namespace

int scheme_band_count(int scheme) { return scheme == 1 ? 40 : 10; }

BandColour band_table_colour(const core::ContourColourScales& tables, int scheme, int band) {
  const auto* t = scheme_table(tables, scheme);
  if (t == nullptr || band < 1) return black;
  for (const auto& c : *t)
    if (band > c.count()) return black;
  return bgr((*t)[0](band), (*t)[1](band), (*t)[2](band));
}

BandColour collapsed_scale_colour(int scheme) {
  switch (scheme) {
    case 1:
      return bgr(0, 255, 0);
    case 2:
      return bgr(116, 116, 227);
    case 3:
      return bgr(153, 153, 153);
    default:
      return black;
  }
}

BandColour mark_colour(int scheme, int mark_mode) {
  if (scheme != 1) return black;
  if (mark_mode == 1) return bgr(136, 0, 136);
  if (mark_mode == 2) return bgr(68, 68, 68);
  return black;
}

BandColour below_scale_colour(int scheme) {
  switch (scheme) {
    case 1:
      return bgr(0, 0, 102);
    case 2:
    case 3:
      return bgr(255, 255, 255);
    default:
      return black;
  }
}

BandColour above_scale_colour(int scheme) {
  switch (scheme) {
    case 1:
      return bgr(102, 0, 0);
    case 2:
      return bgr(0, 0, 102);
    default:
      return black;
  }
}

ContourScale make_contour_scale(const core::ContourColourScales& tables, int scheme, int mark_mode, int mark_switch,
                                int band_count, float step, float maximum, float minimum,
                                std::span<const float> thresholds) {
  ContourScale s;
  s.scheme = scheme;
  s.mark = (mark_mode == 1 || mark_mode == 2) ? static_cast<ContourMark>(mark_mode) : ContourMark::none;
  s.mark_switch = mark_switch == 1;
  s.band_count = band_count;
  s.step = step;
  s.maximum = maximum;
  s.minimum = minimum;
  s.thresholds = thresholds;
  s.collapsed = (std::fabs(static_cast<double>(maximum)) + 1e-8) * 1e-6 > std::fabs(static_cast<double>(step));
  s.collapsed_rgb = packed(collapsed_scale_colour(scheme));
  s.mark_rgb = packed(mark_colour(scheme, mark_mode));
  s.below_rgb = packed(below_scale_colour(scheme));
  s.above_rgb = packed(above_scale_colour(scheme));
  const int n = band_count > 0 ? band_count : 0;
  s.low.assign(std::size_t(n) + 2, 0.0);
  s.high.assign(std::size_t(n) + 2, 0.0);
  s.band_rgb.assign(std::size_t(n) + 2, 0);
  s.low[0] = s.high[0] = -std::numeric_limits<double>::infinity();
  // Above the top band a NaN: no value, not even +inf, passes "low <= v" there.
  s.low[std::size_t(n) + 1] = std::numeric_limits<double>::quiet_NaN();
  const double tol = 0.001 * static_cast<double>(step);
  float upper = minimum;
  for (int i = 1; i <= n; ++i) {
    upper = upper + step;
    const float lower = upper - step;
    s.low[std::size_t(i)] = static_cast<double>(lower) - tol;
    s.high[std::size_t(i)] = static_cast<double>(upper) + tol;
    s.band_rgb[std::size_t(i)] = packed(band_table_colour(tables, scheme, i));
  }
  for (int i = 1; i < n && s.monotonic; ++i) {
    s.monotonic =
        s.low[std::size_t(i)] <= s.low[std::size_t(i) + 1] && s.high[std::size_t(i)] <= s.high[std::size_t(i) + 1];
  }
  for (int i = 1; i <= n && s.monotonic; ++i)
    s.monotonic = !std::isnan(s.low[std::size_t(i)]) && !std::isnan(s.high[std::size_t(i)]);
  const double f = 1.0 / static_cast<double>(step);
  s.guess_factor = (step > 0 && std::isfinite(f)) ? f : 0.0;
  s.plain = valid_scheme(scheme) && !s.collapsed && n > 0 && s.monotonic;
  return s;
}

namespace {

// Floats in their numeric order as unsigned keys (-0 just below +0); NaNs have none.
std::uint32_t float_key(float v) {
  const std::uint32_t u = std::bit_cast<std::uint32_t>(v);
  return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}
float key_float(std::uint32_t k) { return std::bit_cast<float>((k & 0x80000000u) != 0 ? (k & 0x7FFFFFFFu) : ~k); }

// The first key whose float's bucket is b or more (the key after +infinity's if none), by halving.
std::uint32_t first_key_reaching(const ContourLookup& t, int b) {
  std::uint32_t lo = float_key(-std::numeric_limits<float>::infinity());
  std::uint32_t hi = float_key(std::numeric_limits<float>::infinity()) + 1;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (contour_bucket(t, key_float(mid)) >= b)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

ContourLookup make_contour_lookup(const ContourScale& s, int per_band) {
  ContourLookup t;
  const int n = s.band_count;
  if (!s.plain || per_band < 1 || n > (1 << 16) / per_band) return t;
  t.origin = s.minimum;
  t.factor = static_cast<float>(s.guess_factor * per_band);
  // Bucket 0 below the minimum, n * per_band over the bands, two more above the maximum.
  const int buckets = n * per_band + 3;
  t.top = static_cast<float>(buckets - 1);
  if (!(t.factor > 0) || !std::isfinite(t.factor)) return t;
  t.colour.assign(std::size_t(buckets), contour_miss);
  // The bucket of a float grows with it, so each bucket holds the floats from the first whose bucket
  // reaches it to the one before the first that passes it: found by halving over the float keys.
  const std::uint32_t last_key = float_key(std::numeric_limits<float>::infinity());
  auto first_reaching = [&](int b) { return first_key_reaching(t, b); };
  std::uint32_t start = first_reaching(0);
  for (int b = 0; b < buckets; ++b) {
    const std::uint32_t next = b + 1 < buckets ? first_reaching(b + 1) : last_key + 1;
    if (start < next) {
      const float lo = key_float(start), hi = key_float(next - 1);
      if (contour_rgb_constant(s, 0, lo, hi)) t.colour[std::size_t(b)] = contour_rgb(s, 0, lo);
    }
    start = next;
  }
  return t;
}

void contour_rgb_many(const ContourScale& s, const ContourLookup& t, int threshold_index, const float* values,
                      std::size_t count, std::uint32_t* colours) {
  if (t.colour.empty() || contour_marks(s, threshold_index)) {
    for (std::size_t i = 0; i < count; ++i) colours[i] = contour_rgb_quick(s, t, threshold_index, values[i]);
    return;
  }
  // The buckets in groups the compiler runs side by side, then the table, and the full rule for the
  // values the table leaves open (NaNs among them).
  constexpr std::size_t group = 64;
  int bucket[group];
  const std::uint32_t* table = t.colour.data();
  for (std::size_t at = 0; at < count; at += group) {
    const std::size_t m = std::min(group, count - at);
    const float* v = values + at;
    for (std::size_t i = 0; i < m; ++i) bucket[i] = contour_bucket(t, v[i]);
    for (std::size_t i = 0; i < m; ++i) {
      const std::uint32_t c = table[bucket[i]];
      colours[at + i] = c != contour_miss && v[i] == v[i] ? c : contour_rgb(s, threshold_index, v[i]);
    }
  }
}

namespace {

// The place of a colour in the list, added when new; contour_pick_miss when the list is full.
std::uint8_t pick_of(ContourPicks& p, std::uint32_t colour) {
  std::uint8_t& hint = p.recent[(colour * 2654435761u) >> 26];
  if (hint < p.colours.size() && p.colours[hint] == colour) return hint;
  const std::size_t at = std::size_t(std::find(p.colours.begin(), p.colours.end(), colour) - p.colours.begin());
  if (at == p.colours.size()) {
    if (at >= contour_pick_miss) return contour_pick_miss;
    p.colours.push_back(colour);
  }
  hint = static_cast<std::uint8_t>(at);
  return hint;
}

}  // namespace

ContourPicks make_contour_picks(const ContourScale& s, const ContourLookup& t) {
  ContourPicks p;
  const std::size_t buckets = t.colour.size();
  // One more entry, a miss, for the NaNs.
  p.split.assign(buckets + 1, -std::numeric_limits<float>::infinity());
  p.low.assign(buckets + 1, contour_pick_miss);
  p.high.assign(buckets + 1, contour_pick_miss);
  for (std::size_t b = 0; b < buckets; ++b)
    if (t.colour[b] != contour_miss) p.low[b] = p.high[b] = pick_of(p, t.colour[b]);
  // A bucket the table misses: its floats, found by halving over the float keys as the table does,
  // and in them the first whose colour differs from the first's; two colours when each side is one.
  auto first_reaching = [&](int b) { return first_key_reaching(t, b); };
  for (std::size_t b = 0; b < buckets; ++b) {
    if (t.colour[b] != contour_miss) continue;
    const std::uint32_t start = first_reaching(int(b)), next = first_reaching(int(b) + 1);
    if (!(start < next)) continue;
    const std::uint32_t below = contour_rgb(s, 0, key_float(start));
    std::uint32_t lo = start, hi = next - 1;  // the first key past start with another colour, if any
    while (lo < hi) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (contour_rgb(s, 0, key_float(mid)) != below)
        hi = mid;
      else
        lo = mid + 1;
    }
    if (lo == start) continue;
    const float a = key_float(start), z = key_float(next - 1), at = key_float(lo);
    if (!contour_rgb_constant(s, 0, a, key_float(lo - 1)) || !contour_rgb_constant(s, 0, at, z)) continue;
    const std::uint8_t l = pick_of(p, below), h = pick_of(p, contour_rgb(s, 0, at));
    if (l == contour_pick_miss || h == contour_pick_miss) continue;
    p.split[b] = at, p.low[b] = l, p.high[b] = h;
  }
  return p;
}

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define CONTOUR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#endif
#ifndef CONTOUR_CLONES
#define CONTOUR_CLONES
#endif

// Built for the wider vector units too: the buckets' loop runs more values at a time, each as alone.
CONTOUR_CLONES bool contour_picks_many(const ContourScale& s, const ContourLookup& t, ContourPicks& p,
                                       int threshold_index, const float* values, std::size_t count, std::uint8_t* out) {
  if (t.colour.empty() || p.low.size() != t.colour.size() + 1 || contour_marks(s, threshold_index)) {
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = pick_of(p, contour_rgb_quick(s, t, threshold_index, values[i]));
      if (out[i] == contour_pick_miss) return false;
    }
    return true;
  }
  // The buckets in groups the compiler runs side by side (a NaN to the entry after the table's), the
  // table, and then the full rule for the values the table leaves open.
  constexpr std::size_t group = 256;
  int bucket[group];
  const float* split = p.split.data();
  const std::uint8_t *low = p.low.data(), *high = p.high.data();
  const int nan_bucket = static_cast<int>(t.colour.size());
  for (std::size_t at = 0; at < count; at += group) {
    const std::size_t m = std::min(group, count - at);
    const float* v = values + at;
    for (std::size_t i = 0; i < m; ++i) {
      const int k = contour_bucket(t, v[i]);
      bucket[i] = v[i] == v[i] ? k : nan_bucket;
    }
    std::uint8_t* o = out + at;
    std::uint8_t missed = 0;
    for (std::size_t i = 0; i < m; ++i) {
      const int k = bucket[i];
      o[i] = v[i] < split[k] ? low[k] : high[k];
      missed |= o[i] == contour_pick_miss;
    }
    for (std::size_t i = 0; i < m && missed; ++i) {
      if (o[i] != contour_pick_miss) continue;
      o[i] = pick_of(p, contour_rgb(s, threshold_index, v[i]));
      if (o[i] == contour_pick_miss) return false;
    }
  }
  return true;
}

std::uint32_t contour_rgb_general(const ContourScale& s, int threshold_index, float value) {
  if (!valid_scheme(s.scheme)) return 0;
  if (s.collapsed) return s.collapsed_rgb;
  if (s.mark != ContourMark::none && s.mark_switch && threshold_index >= 1 &&
      threshold_index <= static_cast<int>(s.thresholds.size()) &&
      value >= s.thresholds[std::size_t(threshold_index) - 1])
    return s.mark_rgb;
  if (value < s.minimum) return s.below_rgb;
  if (value > s.maximum) return s.above_rgb;
  const int n = s.band_count;
  const double v = value;
  int found = 0;
  for (int i = 1; i <= n; ++i)
    if (s.low[std::size_t(i)] <= v && v < s.high[std::size_t(i)]) found = i;
  return found > 0 ? s.band_rgb[std::size_t(found)] : 0;
}

BandColour get_contour_band_colour(const core::ContourColourScales& tables, int scheme, int mark_mode, int mark_switch,
                                   int threshold_index, int band_count, float step, float maximum, float minimum,
                                   float value, std::span<const float> thresholds) {
  const ContourScale s =
      make_contour_scale(tables, scheme, mark_mode, mark_switch, band_count, step, maximum, minimum, thresholds);
  return get_contour_band_colour(s, threshold_index, value);
}

std::array<float, 8> eval_hex_shape_values(const HexLocal& p) {
  std::array<float, 8> n{};
  for (int k = 0; k < 8; ++k) {
    const Point3& c = hex_corner_local[std::size_t(k)];
    n[std::size_t(k)] = (1.0f + p.xi * c[0]) * (1.0f + p.eta * c[1]) * (1.0f + p.zeta * c[2]) / 8.0f;
  }
  return n;
}

bool subdivided_polygon(const ElementSection& s, int first_vertex, SubdividedPolygon& out) {
  if (s.count < 3 || s.count > 8) return false;
  out.count = s.count;
  for (int i = 0; i < s.count; ++i) {
    const Point3& l = s.corners[std::size_t(i)].local;
    out.local[std::size_t(i)] = HexLocal{l[0], l[1], l[2]};
    out.vertex[std::size_t(i)] = first_vertex + i;
  }
  return true;
}

int subdivision_count(int element_resolution) {
  const int r = element_resolution < 2 ? 2 : element_resolution;
  const int k = (r % 2 == 0) ? r / 2 : (r - 1) / 2;
  return k < 1 ? 1 : k;
}

SubdividedCounts subdivided_counts(int corners, int element_resolution) {
  SubdividedCounts c;
  if (corners < 3 || corners > 8) return c;
  const std::int64_t k = subdivision_count(element_resolution), n = corners;
  c.vertices = 1 + n + n * ((k + 1) * (k + 1) - 4);
  c.facets = n * k * k;
  c.materials = c.facets;
  return c;
}

namespace {

// Local point -> scene position and field value through the shape values, summed node by node.
struct ElementMap {
  std::array<float, 8> x{}, y{}, z{}, v{};

  void place(const HexLocal& p, std::vector<float>& ox, std::vector<float>& oy, std::vector<float>& oz) const {
    const auto n = eval_hex_shape_values(p);
    float sx = 0, sy = 0, sz = 0;
    for (int k = 0; k < 8; ++k) {
      sx = sx + n[std::size_t(k)] * x[std::size_t(k)];
      sy = sy + n[std::size_t(k)] * y[std::size_t(k)];
      sz = sz + n[std::size_t(k)] * z[std::size_t(k)];
    }
    ox.push_back(sx);
    oy.push_back(sy);
    oz.push_back(sz);
  }

  float value(const HexLocal& p) const {
    const auto n = eval_hex_shape_values(p);
    float s = 0;
    for (int k = 0; k < 8; ++k) s = s + n[std::size_t(k)] * v[std::size_t(k)];
    return s;
  }
};

// The bilinear point of a quadrilateral A, B, C, D at (s, t), both -1..1.
HexLocal quad_point(const HexLocal& A, const HexLocal& B, const HexLocal& C, const HexLocal& D, float s, float t) {
  const float wa = (1 - s) * (1 - t), wb = (1 - s) * (1 + t), wc = (1 + s) * (1 + t), wd = (1 + s) * (1 - t);
  return HexLocal{(wa * A.xi + wb * B.xi + wc * C.xi + wd * D.xi) / 4,
                  (wa * A.eta + wb * B.eta + wc * C.eta + wd * D.eta) / 4,
                  (wa * A.zeta + wb * B.zeta + wc * C.zeta + wd * D.zeta) / 4};
}

}  // namespace

void SubdividedBatch::clear() {
  x.clear(), y.clear(), z.clear(), cells.clear(), values.clear(), thresholds.clear();
}

bool subdivide_element(const std::array<int, 8>& nodes, int threshold_index, int element_resolution, bool reverse,
                       int vertex_base, int& vertex_counter, const SubdividedPolygon& polygon,
                       const NodalField& field, SubdividedBatch& out) {
  const int n = polygon.count;
  if (n < 3 || n > 8) return false;
  const std::size_t size =
      std::min(std::min(field.x.size(), field.y.size()), std::min(field.z.size(), field.value.size()));
  ElementMap map;
  for (int k = 0; k < 8; ++k) {
    const int node = nodes[std::size_t(k)];
    if (node < 1 || std::size_t(node) > size) return false;
    const std::size_t at = std::size_t(node) - 1;
    map.x[std::size_t(k)] = field.x[at];
    map.y[std::size_t(k)] = field.y[at];
    map.z[std::size_t(k)] = field.z[at];
    map.v[std::size_t(k)] = field.value[at];
  }

  // 1. Corners 2..n backwards when the polygon faces away from the viewer.
  std::array<HexLocal, 8> p = polygon.local;
  std::array<int, 8> pv = polygon.vertex;
  if (reverse) {
    for (int a = 1, b = n - 1; a < b; ++a, --b) {
      std::swap(p[std::size_t(a)], p[std::size_t(b)]);
      std::swap(pv[std::size_t(a)], pv[std::size_t(b)]);
    }
  }

  auto new_vertex = [&](const HexLocal& at) {
    map.place(at, out.x, out.y, out.z);
    ++vertex_counter;
    return vertex_base + vertex_counter;
  };

  // 2. Centroid of the local corners.
  HexLocal centre{};
  for (int i = 0; i < n; ++i) {
    centre.xi = centre.xi + p[std::size_t(i)].xi;
    centre.eta = centre.eta + p[std::size_t(i)].eta;
    centre.zeta = centre.zeta + p[std::size_t(i)].zeta;
  }
  const float count = static_cast<float>(n);
  centre = HexLocal{centre.xi / count, centre.eta / count, centre.zeta / count};
  const int centre_vertex = new_vertex(centre);

  // 3. Midpoints of the sides, m[i] between corner i and the next.
  std::array<HexLocal, 8> m;
  std::array<int, 8> mv;
  for (int i = 0; i < n; ++i) {
    const HexLocal& a = p[std::size_t(i)];
    const HexLocal& b = p[std::size_t((i + 1) % n)];
    m[std::size_t(i)] = HexLocal{(a.xi + b.xi) / 2, (a.eta + b.eta) / 2, (a.zeta + b.zeta) / 2};
    mv[std::size_t(i)] = new_vertex(m[std::size_t(i)]);
  }

  // 4.-6. One quadrilateral per corner, k x k cells each.
  const int k = subdivision_count(element_resolution);
  const int side = k + 1;
  const float kf = static_cast<float>(k);
  // Every grid entry is set before it is read.
  std::vector<int>& grid_numbers = out.grid;
  if (grid_numbers.size() < std::size_t(side) * std::size_t(side))
    grid_numbers.resize(std::size_t(side) * std::size_t(side));
  auto grid = [&](int a, int b) -> int& {
    return grid_numbers[std::size_t(a - 1) * std::size_t(side) + std::size_t(b - 1)];
  };
  for (int i = 0; i < n; ++i) {
    const int before = (i + n - 1) % n;
    const HexLocal &A = p[std::size_t(i)], &B = m[std::size_t(i)], &C = centre, &D = m[std::size_t(before)];
    grid(1, 1) = pv[std::size_t(i)];
    grid(1, side) = mv[std::size_t(i)];
    grid(side, side) = centre_vertex;
    grid(side, 1) = mv[std::size_t(before)];
    for (int a = 1; a <= side; ++a) {
      const float s = static_cast<float>(2 * (a - 1) - k) / kf;
      const bool edge_row = a == 1 || a == side;
      for (int b = edge_row ? 2 : 1; b <= (edge_row ? k : side); ++b) {
        const float t = static_cast<float>(2 * (b - 1) - k) / kf;
        grid(a, b) = new_vertex(quad_point(A, B, C, D, s, t));
      }
    }
    for (int a = 1; a <= k; ++a) {
      const float s = static_cast<float>(2 * a - 1 - k) / kf;
      for (int b = 1; b <= k; ++b) {
        const float t = static_cast<float>(2 * b - 1 - k) / kf;
        out.values.push_back(map.value(quad_point(A, B, C, D, s, t)));
        out.thresholds.push_back(threshold_index);
        out.cells.insert(out.cells.end(), {grid(a, b), grid(a, b + 1), grid(a + 1, b + 1), grid(a + 1, b)});
      }
    }
  }
  return true;
}

void add_subdivided_batch(const ContourScale& scale, const ContourLookup& lookup, int& material_counter,
                          SubdividedBatch& batch) {
  // The vertices first, so that every cell finds its corners.
  if (!batch.x.empty()) kit::add_vertices(batch.x, batch.y, batch.z);
  const std::size_t cells = batch.values.size();
  if (cells > 0) {
    // Colours run by run of one threshold index, then a material per cell in number order.
    std::vector<std::uint32_t>& colours = batch.colours;
    colours.resize(cells);
    std::vector<int>& materials = batch.materials;
    materials.resize(cells);
    for (std::size_t i = 0; i < cells;) {
      std::size_t j = i;
      while (j < cells && batch.thresholds[j] == batch.thresholds[i]) ++j;
      contour_rgb_many(scale, lookup, batch.thresholds[i], batch.values.data() + i, j - i, colours.data() + i);
      i = j;
    }
    for (std::size_t f = 0; f < cells; ++f) materials[f] = material_counter + 1 + int(f);
    kit::define_materials(material_counter + 1, colours);
    kit::add_facets(batch.cells, 4, materials);
    material_counter += int(cells);
  }
  batch.clear();
}

void draw_element_subdivided(const std::array<int, 8>& nodes, const ContourScale& scale, int threshold_index,
                             int element_resolution, bool reverse, int vertex_base, int& vertex_counter,
                             int& material_counter, const SubdividedPolygon& polygon, const NodalField& field) {
  static thread_local SubdividedBatch buf;
  buf.clear();
  if (!subdivide_element(nodes, threshold_index, element_resolution, reverse, vertex_base, vertex_counter, polygon,
                         field, buf))
    return;
  // The vertices first, so that every facet finds its corners; then each cell in its own material.
  kit::add_vertices(buf.x, buf.y, buf.z);
  for (std::size_t f = 0; f < buf.values.size(); ++f) {
    ++material_counter;
    kit::use_material(material_counter);
    kit::define_material(material_counter, contour_rgb(scale, threshold_index, buf.values[f]));
    kit::add_facet(std::span<const int>(buf.cells.data() + 4 * f, 4));
  }
}

}  // namespace view
