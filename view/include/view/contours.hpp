#pragma once
// Contour colours of a nodal field and the subdivided drawing of the section an element shows at the
// cut plane. Every coloured vertex and facet of a result scene takes its colour from one contour scale,
// so the scene and the colour legend always agree.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/view_state.hpp"
#include "view/cut_plane.hpp"

namespace view {

// Returned in the order blue, green, red (components 0..255).
struct BandColour {
  int blue = 0, green = 0, red = 0;
  friend bool operator==(const BandColour&, const BandColour&) = default;
};

inline std::uint32_t packed(const BandColour& c) {
  return static_cast<std::uint32_t>(c.red) + 256u * static_cast<std::uint32_t>(c.green) +
         65536u * static_cast<std::uint32_t>(c.blue);
}

// Mark modes: 0 none, 1 molten, 2 nugget. The marks show only while the mark switch is on.
enum class ContourMark : int { none = 0, molten = 1, nugget = 2 };

// The band edges of one scale, worked out once. Band i (from 1) holds a value v when
// lower(i) - tol <= v < upper(i) + tol, with upper(i) = min + i * step added up step by step in single
// precision, lower(i) = upper(i) - step, and tol = 0.001 * step in double precision; the last band that
// holds the value wins. A value is answered by a short search from the band its position suggests,
// which ends in that same test on the neighbouring bands, so the answer is the band of the full test.
struct ContourScale {
  int scheme = 1;  // 1 colour (40 bands), 2 monochromatic, 3 grey (10 bands each)
  ContourMark mark = ContourMark::none;
  bool mark_switch = false;
  int band_count = 0;
  float step = 0, maximum = 0, minimum = 0;
  std::span<const float> thresholds;  // mark thresholds, threshold index k at [k - 1]

  // Worked out by make_contour_scale.
  bool collapsed = false;               // (|max| + 1e-8) * 1e-6 > |step|: one colour for every value
  bool monotonic = true;                // the edges rise with the band: the short search applies
  bool plain = false;                   // a valid scheme, bands, rising edges, no collapse: the short path alone
  double guess_factor = 0;              // bands per unit of value, for the first guess
  std::vector<double> low;              // [0] = -inf, [i] = lower(i) - tol, [band_count + 1] = +inf
  std::vector<double> high;             // [0] = -inf, [i] = upper(i) + tol
  std::vector<std::uint32_t> band_rgb;  // [i]: packed colour of band i (black beyond the scheme's table)
  std::uint32_t collapsed_rgb = 0, mark_rgb = 0, below_rgb = 0, above_rgb = 0;
};

// The tables are read once; `thresholds` must outlive the scale.
ContourScale make_contour_scale(const core::ContourColourScales& tables, int scheme, int mark_mode, int mark_switch,
                                int band_count, float step, float maximum, float minimum,
                                std::span<const float> thresholds);

// Every rule in its order, for the scales the short path does not cover.
std::uint32_t contour_rgb_general(const ContourScale& scale, int threshold_index, float value);

// The mark, when the scale shows one for this threshold index, applies from `threshold` up.
inline bool contour_marks(const ContourScale& s, int threshold_index) {
  return s.mark_switch && s.mark != ContourMark::none && threshold_index >= 1 &&
         static_cast<std::size_t>(threshold_index) <= s.thresholds.size();
}

// The packed colour (red + 256 green + 65536 blue) of one value. A threshold index outside the list
// marks nothing. Out of line only for the unusual scales, so that a loop over values stays tight.
inline std::uint32_t contour_rgb(const ContourScale& s, int threshold_index, float value) {
  if (!s.plain) return contour_rgb_general(s, threshold_index, value);
  if (contour_marks(s, threshold_index) && value >= s.thresholds[static_cast<std::size_t>(threshold_index) - 1])
    return s.mark_rgb;
  const double v = value;
  const int n = s.band_count;
  double g = (v - static_cast<double>(s.minimum)) * s.guess_factor;
  g = g >= 0 ? g : 0;  // also NaN
  g = g < n ? g : n;
  int i = static_cast<int>(g) + 1;
  i = i > n ? n : i;
  const double* low = s.low.data();
  // The guess is nearly always right or one band off: one step each way without a branch, then the
  // loops (which settle on the same band whatever the start) for the rest.
  i += low[i + 1] <= v;
  i -= low[i] > v;
  while (low[i + 1] <= v) ++i;  // low[n + 1] is NaN
  while (low[i] > v) --i;       // low[0] is -inf
  std::uint32_t c = v < s.high[static_cast<std::size_t>(i)] ? s.band_rgb[static_cast<std::size_t>(i)] : 0u;
  c = value > s.maximum ? s.above_rgb : c;
  c = value < s.minimum ? s.below_rgb : c;
  return c;
}

// Whether every value from lo to hi gets one colour, so that a caller colouring many values between
// two it knows can colour them all as lo. Each step of the rule (mark threshold, band, the band's upper
// tolerance, above and below the scale) moves one way as the value grows, so when lo and hi agree on
// all of them every value between agrees too. Plain scales only; false whenever unsure (NaN, lo > hi).
inline bool contour_rgb_constant(const ContourScale& s, int threshold_index, float lo, float hi) {
  if (!s.plain || !(lo <= hi)) return false;
  if (contour_marks(s, threshold_index)) {
    const float t = s.thresholds[static_cast<std::size_t>(threshold_index) - 1];
    if ((lo >= t) != (hi >= t)) return false;
    if (lo >= t) return true;  // marked, all of them
  }
  if ((lo > s.maximum) != (hi > s.maximum) || (lo < s.minimum) != (hi < s.minimum)) return false;
  const int n = s.band_count;
  const double* low = s.low.data();
  auto band = [&](double v) {
    double g = (v - static_cast<double>(s.minimum)) * s.guess_factor;
    g = g >= 0 ? g : 0;
    g = g < n ? g : n;
    int i = static_cast<int>(g) + 1;
    i = i > n ? n : i;
    while (low[i + 1] <= v) ++i;
    while (low[i] > v) --i;
    return i;
  };
  const int i = band(lo);
  if (band(hi) != i) return false;
  const double h = s.high[static_cast<std::size_t>(i)];
  return (static_cast<double>(lo) < h) == (static_cast<double>(hi) < h);
}

// A table for colouring many values of one plain scale quickly. The values are cut into buckets of
// 1/per_band of a band from the scale's minimum on (bucket 0 below it, the last ones above the
// maximum); a bucket holds a colour where every value falling into it gets that colour by the whole
// rule (the mark aside), else contour_miss and such values take the full look-up. Which values fall
// into a bucket is worked out from the very bucket routine the look-up uses, float by float at the
// bucket's ends, so the table can never disagree with contour_rgb.
constexpr std::uint32_t contour_miss = 0xFFFFFFFFu;
struct ContourLookup {
  float origin = 0, factor = 0, top = 0;
  std::vector<std::uint32_t> colour;  // empty: every value takes the full look-up
};
ContourLookup make_contour_lookup(const ContourScale& scale, int per_band = 32);

// In single precision so that many values go at once; any rule that never decreases as the value
// grows would do, since the table is built from this one.
inline int contour_bucket(const ContourLookup& t, float value) {
  float g = (value - t.origin) * t.factor + 1.0f;
  g = g >= 0 ? g : 0;  // also NaN, which the callers keep away from the table
  g = g < t.top ? g : t.top;
  return static_cast<int>(g);
}

// contour_rgb through the table.
inline std::uint32_t contour_rgb_quick(const ContourScale& s, const ContourLookup& t, int threshold_index,
                                       float value) {
  if (!t.colour.empty() && value == value &&
      !(contour_marks(s, threshold_index) && value >= s.thresholds[static_cast<std::size_t>(threshold_index) - 1])) {
    const std::uint32_t c = t.colour[static_cast<std::size_t>(contour_bucket(t, value))];
    if (c != contour_miss) return c;
  }
  return contour_rgb(s, threshold_index, value);
}

// The colours of `count` values of one threshold index, as contour_rgb gives them.
void contour_rgb_many(const ContourScale& scale, const ContourLookup& lookup, int threshold_index, const float* values,
                      std::size_t count, std::uint32_t* colours);

// The colours of a lookup numbered: a short list of distinct colours, and per bucket of the lookup the
// places of its colours in the list. A bucket holds one colour (low = high), or two either side of a
// value inside it where the colour changes (below `split` low, from it on high), or it is a miss
// (contour_pick_miss) like the one after the table that takes the NaNs. The colours the full rule
// gives besides join the list as they are met.
constexpr std::uint8_t contour_pick_miss = 255;
struct ContourPicks {
  std::vector<std::uint32_t> colours;  // at most 255
  std::vector<float> split;
  std::vector<std::uint8_t> low, high;
  // Colours found lately, by a hash of the colour: their places, checked against the list.
  std::array<std::uint8_t, 64> recent{};
};
ContourPicks make_contour_picks(const ContourScale& scale, const ContourLookup& lookup);

// For `count` values of one threshold index, places in picks.colours of their colours as contour_rgb
// gives them. False when the list would pass 255 colours (the picks are then unfinished).
bool contour_picks_many(const ContourScale& scale, const ContourLookup& lookup, ContourPicks& picks,
                        int threshold_index, const float* values, std::size_t count, std::uint8_t* out);

// The colour of one value, returned blue, green, red.
inline BandColour get_contour_band_colour(const ContourScale& s, int threshold_index, float value) {
  const std::uint32_t c = contour_rgb(s, threshold_index, value);
  return BandColour{static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

// The whole rule for one value, with the scale worked out for this call only (for callers that colour
// a handful of values; scenes make the scale once).
BandColour get_contour_band_colour(const core::ContourColourScales& tables, int scheme, int mark_mode, int mark_switch,
                                   int threshold_index, int band_count, float step, float maximum, float minimum,
                                   float value, std::span<const float> thresholds);

// The band colour of a scheme's table (band from 1); black outside the table.
BandColour band_table_colour(const core::ContourColourScales& tables, int scheme, int band);
// The fixed colours outside the scale, of a collapsed scale and of the marks; black for other schemes.
BandColour below_scale_colour(int scheme);
BandColour above_scale_colour(int scheme);
BandColour collapsed_scale_colour(int scheme);
BandColour mark_colour(int scheme, int mark_mode);
// 40 bands in the colour scheme, 10 in the others.
int scheme_band_count(int scheme);

// ---- Shape values of the 8-node hexahedron ----

// A point in the element's local coordinates, each -1..1.
struct HexLocal {
  float xi = 0, eta = 0, zeta = 0;
};

// N(k) = (1 + xi xi_k)(1 + eta eta_k)(1 + zeta zeta_k) / 8, node k at its own corner of
// hex_corner_local (node 1 at (-1, -1, -1), node 2 at (1, -1, -1), ..., node 8 at (-1, 1, 1)).
std::array<float, 8> eval_hex_shape_values(const HexLocal& p);

// ---- Subdivided sections ----

// The section polygon of one element as the result scene hands it over: its corners in the element's
// local coordinates, and the scene vertex each corner already has.
struct SubdividedPolygon {
  int count = 0;  // 3..8 are drawn
  std::array<HexLocal, 8> local{};
  std::array<int, 8> vertex{};
};

// The polygon of a walked section whose corners were added to the scene from `first_vertex` on, in the
// walk's order. False (and nothing set) unless the section has 3 to 8 corners.
bool subdivided_polygon(const ElementSection& s, int first_vertex, SubdividedPolygon& out);

// Per node (node n at [n - 1]): its position in the scene and its value of the field on show.
struct NodalField {
  std::span<const float> x, y, z;
  std::span<const float> value;
};

// Facets per quadrilateral side: k = r / 2 in whole numbers, at least 1; a resolution below 2 counts as 2.
int subdivision_count(int element_resolution);

// What draw_element_subdivided adds for a polygon of `corners` (3..8) corners.
struct SubdividedCounts {
  std::int64_t vertices = 0, facets = 0, materials = 0;
};
SubdividedCounts subdivided_counts(int corners, int element_resolution);

// Draws the polygon as a grid of small facets into the scene under construction. The polygon is split
// into one quadrilateral per corner (the corner, the midpoint of the side after it, the centroid, the
// midpoint of the side before it), each covered by k x k cells coloured by the value interpolated at the
// cell's centre. New vertices are numbered vertex_base + the raised vertex counter, and every cell gets
// a material of its own, numbered by the raised material counter. With `reverse` corners 2..n run
// backwards first. A polygon outside 3..8 corners, or with a node outside the field, adds nothing.
void draw_element_subdivided(const std::array<int, 8>& nodes, const ContourScale& scale, int threshold_index,
                             int element_resolution, bool reverse, int vertex_base, int& vertex_counter,
                             int& material_counter, const SubdividedPolygon& polygon, const NodalField& field);

// Many sections subdivided and handed to the scene at once, with the same vertices, facets and
// materials as draw_element_subdivided gives them one by one: the vertices in their numbering order,
// 4 corners per cell, each cell's value and threshold index.
struct SubdividedBatch {
  std::vector<float> x, y, z;
  std::vector<int> cells;
  std::vector<float> values;
  std::vector<int> thresholds;
  std::vector<int> grid, materials;  // working room
  std::vector<std::uint32_t> colours;
  void clear();
};

// What draw_element_subdivided would add for the polygon, appended to the batch (vertices numbered as
// it numbers them); false, with nothing appended, where it adds nothing.
bool subdivide_element(const std::array<int, 8>& nodes, int threshold_index, int element_resolution, bool reverse,
                       int vertex_base, int& vertex_counter, const SubdividedPolygon& polygon,
                       const NodalField& field, SubdividedBatch& batch);

// Hands the batch to the scene: its vertices, then a material per cell numbered on from the raised
// material counter and coloured by the scale, and the cells as facets in them (the last one's
// material stays current); the batch is emptied.
void add_subdivided_batch(const ContourScale& scale, const ContourLookup& lookup, int& material_counter,
                          SubdividedBatch& batch);

}  // namespace view
