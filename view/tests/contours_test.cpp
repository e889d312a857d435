// Contour colours against the long-hand rule, the shape values of the hexahedron, and subdivided
// sections as the kit's scene receives them.
#include "view/contours.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <vector>

#include "contour_tables.hpp"
#include "view/cut_plane.hpp"
#include "view_fixture.hpp"

namespace {

using contour_tables::literal_colour;
using contour_tables::rgb;
using view::BandColour;

std::string text(const BandColour& c) {
  std::ostringstream o;
  o << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
  return o.str();
}

const core::ContourColourScales& tables() {
  static const core::ContourColourScales t = contour_tables::make();
  return t;
}

TEST(ContourColour, RulesOfTheScale) {
  const std::vector<float> melt{1500.0f};
  struct Case {
    int scheme, mark, on, index, bands;
    float step, max, min, value;
    BandColour want;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<Case> cases = {
      // Scheme 1 over 0..400: bands of 10, a boundary value takes the upper band.
      {1, 0, 0, 1, 40, 10, 400, 0, 0, rgb(0, 0, 255)},
      {1, 0, 0, 1, 40, 10, 400, 0, 5, rgb(0, 0, 255)},
      {1, 0, 0, 1, 40, 10, 400, 0, 10, rgb(0, 64, 255)},
      {1, 0, 0, 1, 40, 10, 400, 0, 205, rgb(0, 255, 0)},
      {1, 0, 0, 1, 40, 10, 400, 0, 400, rgb(255, 72, 0)},
      {1, 0, 0, 1, 40, 10, 400, 0, 400.5f, rgb(102, 0, 0)},
      {1, 0, 0, 1, 40, 10, 400, 0, -0.5f, rgb(0, 0, 102)},
      {1, 0, 0, 1, 40, 10, 400, 0, -0.0f, rgb(0, 0, 255)},
      {1, 0, 0, 1, 40, 10, 400, 0, inf, rgb(102, 0, 0)},
      {1, 0, 0, 1, 40, 10, 400, 0, -inf, rgb(0, 0, 102)},
      {1, 0, 0, 1, 40, 10, 400, 0, std::nanf(""), rgb(0, 0, 0)},
      // Schemes 2 and 3 over 0..100 in ten bands.
      {3, 0, 0, 1, 10, 10, 100, 0, 95, rgb(68, 68, 68)},
      {3, 0, 0, 1, 10, 10, 100, 0, -1, rgb(255, 255, 255)},
      {3, 0, 0, 1, 10, 10, 100, 0, 101, rgb(0, 0, 0)},
      {2, 0, 0, 1, 10, 10, 100, 0, 95, rgb(0, 0, 170)},
      {2, 0, 0, 1, 10, 10, 100, 0, 0, rgb(190, 190, 246)},
      {2, 0, 0, 1, 10, 10, 100, 0, -1, rgb(255, 255, 255)},
      {2, 0, 0, 1, 10, 10, 100, 0, 101, rgb(0, 0, 102)},
      // A collapsed scale: one colour for every value.
      {1, 0, 0, 1, 40, 0.0001f, 1000, 999.996f, 0, rgb(0, 255, 0)},
      {1, 1, 1, 1, 40, 0.0001f, 1000, 999.996f, 2000, rgb(0, 255, 0)},
      {2, 0, 0, 1, 10, 0.0001f, 1000, 999.999f, -5, rgb(116, 116, 227)},
      {3, 0, 0, 1, 10, 0.0001f, 1000, 999.999f, 1000, rgb(153, 153, 153)},
      {1, 0, 0, 1, 40, 0, 0, 0, 0, rgb(0, 255, 0)},
      // Marks: the molten mark wins over "above the scale" while the switch is on.
      {1, 1, 1, 1, 40, 25, 1000, 0, 1500, rgb(136, 0, 136)},
      {1, 1, 1, 1, 40, 25, 1000, 0, 1499, rgb(102, 0, 0)},
      {1, 1, 0, 1, 40, 25, 1000, 0, 1500, rgb(102, 0, 0)},
      {1, 2, 1, 1, 40, 25, 1000, 0, 1600, rgb(68, 68, 68)},
      {2, 1, 1, 1, 10, 100, 1000, 0, 1500, rgb(0, 0, 0)},
      {3, 2, 1, 1, 10, 100, 1000, 0, 1500, rgb(0, 0, 0)},
      {1, 3, 1, 1, 40, 25, 1000, 0, 1500, rgb(102, 0, 0)},
      // A threshold index outside the list marks nothing.
      {1, 1, 1, 0, 40, 25, 1000, 0, 1500, rgb(102, 0, 0)},
      {1, 1, 1, 2, 40, 25, 1000, 0, 1500, rgb(102, 0, 0)},
      // No bands, bands beyond the table, other schemes.
      {1, 0, 0, 1, 0, 10, 400, 0, 5, rgb(0, 0, 0)},
      {2, 0, 0, 1, 16, 10, 160, 0, 155, rgb(0, 0, 0)},
      {1, 0, 0, 1, 50, 10, 500, 0, 455, rgb(0, 0, 0)},
      {4, 0, 0, 1, 40, 10, 400, 0, 5, rgb(0, 0, 0)},
      {0, 0, 0, 1, 40, 0.0001f, 1000, 0, 5, rgb(0, 0, 0)},
  };
  for (const Case& c : cases) {
    const BandColour lit =
        literal_colour(tables(), c.scheme, c.mark, c.on, c.index, c.bands, c.step, c.max, c.min, c.value, melt);
    const BandColour fast = view::get_contour_band_colour(tables(), c.scheme, c.mark, c.on, c.index, c.bands, c.step,
                                                          c.max, c.min, c.value, melt);
    EXPECT_EQ(text(lit), text(c.want)) << "scheme " << c.scheme << " value " << c.value;
    EXPECT_EQ(text(fast), text(c.want)) << "scheme " << c.scheme << " value " << c.value;
  }
}

// Values that probe every edge of a scale (steps of 1000 make the tolerance 1, so edges fall on floats): each edge's
// nearest float and one ulp either side, the band tops added up in single precision, the limits, signed zeros, NaN,
// infinities and random values from 10 % below to 10 % above the scale.
std::vector<float> probes(float min, float max, float step, int bands, std::mt19937& gen) {
  std::vector<float> v{min,
                       max,
                       0.0f,
                       -0.0f,
                       std::nanf(""),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::denorm_min()};
  const double tol = 0.001 * double(step);
  float upper = min;
  auto around = [&](float x) {
    v.push_back(x);
    v.push_back(std::nextafter(x, std::numeric_limits<float>::infinity()));
    v.push_back(std::nextafter(x, -std::numeric_limits<float>::infinity()));
  };
  for (int i = 1; i <= std::min(bands, 200); ++i) {
    upper = upper + step;
    const float lower = upper - step;
    around(upper);
    around(lower);
    around(static_cast<float>(double(lower) - tol));
    around(static_cast<float>(double(upper) + tol));
  }
  const double span = double(max) - double(min);
  std::uniform_real_distribution<double> d(double(min) - 0.1 * span, double(max) + 0.1 * span);
  for (int i = 0; i < 3000; ++i) v.push_back(static_cast<float>(d(gen)));
  return v;
}

TEST(ContourColour, ScaleAnswersAsTheLongHandRuleOnEveryProbe) {
  struct Scale {
    int scheme, bands;
    float min, max, step;  // step 0: (max - min) / bands in single precision
  };
  const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
  const std::vector<Scale> scales = {
      {1, 40, 0, 400, 0},         {1, 40, 0, 40000, 0},
      {2, 10, -5000, 5000, 0},    {1, 40, -3.3f, 1.0e7f, 0},
      {1, 40, 20, 1539.7f, 0},    {1, 40, -1e-3f, 1e-3f, 0},
      {1, 40, 273.15f, 1810, 0},  {1, 40, 0, 1, 0},
      {1, 40, 1e-30f, 2e-30f, 0}, {1, 40, 16777216, 16777260, 0},
      {2, 10, 0, 100, 0},         {3, 10, -57.1f, 12.9f, 0},
      {2, 16, 0, 160, 0},         {1, 50, 0, 500, 0},
      {1, 40, 0, 400, -10},       {1, 40, 400, 0, 0},
      {1, 40, 0, 400, 15},        {1, 40, 0, 400, 3},
      {1, 40, 0, 400, nan},       {1, 40, 0, 400, inf},
      {3, 10, 0, 100, 1e-9f},     {1, 0, 0, 400, 10},
      {1, 7, -1, 1, 0},
  };
  std::mt19937 gen(7);
  const std::vector<float> melt{350.0f, -1.0f};
  int compared = 0;
  for (const Scale& s : scales) {
    const float step = s.step != 0 || std::isnan(s.step) ? s.step : (s.max - s.min) / float(s.bands);
    for (int mark = 0; mark <= 2; ++mark) {
      for (int on = 0; on <= 1; ++on) {
        const auto scale = view::make_contour_scale(tables(), s.scheme, mark, on, s.bands, step, s.max, s.min, melt);
        // The quick table at a fine and at the coarsest cut: it answers as the rule on every probe.
        const view::ContourLookup fine = view::make_contour_lookup(scale), coarse = view::make_contour_lookup(scale, 1);
        const std::vector<float> values = probes(s.min, s.max, step, s.bands, gen);
        std::vector<std::uint32_t> many[2][2];  // [table][index - 1]
        std::vector<std::uint8_t> picked[2][2];
        view::ContourPicks picks[2] = {view::make_contour_picks(scale, fine), view::make_contour_picks(scale, coarse)};
        for (int index = 1; index <= 2; ++index)
          for (int k = 0; k < 2; ++k) {
            many[k][index - 1].resize(values.size());
            view::contour_rgb_many(scale, k == 0 ? fine : coarse, index, values.data(), values.size(),
                                   many[k][index - 1].data());
            picked[k][index - 1].resize(values.size());
            ASSERT_TRUE(view::contour_picks_many(scale, k == 0 ? fine : coarse, picks[k], index, values.data(),
                                                 values.size(), picked[k][index - 1].data()));
          }
        for (std::size_t p = 0; p < values.size(); ++p) {
          const float v = values[p];
          for (int index = 1; index <= 2; ++index) {
            const BandColour want =
                literal_colour(tables(), s.scheme, mark, on, index, s.bands, step, s.max, s.min, v, melt);
            const BandColour got = view::get_contour_band_colour(scale, index, v);
            const std::uint32_t quick[] = {view::contour_rgb_quick(scale, fine, index, v),
                                           view::contour_rgb_quick(scale, coarse, index, v),
                                           many[0][index - 1][p],
                                           many[1][index - 1][p],
                                           picks[0].colours.at(picked[0][index - 1][p]),
                                           picks[1].colours.at(picked[1][index - 1][p])};
            ++compared;
            if (!(want == got) || std::count(std::begin(quick), std::end(quick), view::packed(want)) != 6) {
              ADD_FAILURE() << "scheme " << s.scheme << " " << s.min << ".." << s.max << " step " << step << " mark "
                            << mark << "/" << on << " value " << v << ": " << text(got) << " (table " << quick[0]
                            << ", " << quick[1] << ", " << quick[2] << ", " << quick[3] << ", picked " << quick[4]
                            << ", " << quick[5] << ") not " << text(want);
              return;
            }
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 500000);
}

// Picks name places in a list of distinct colours; a list that would pass 255 colours is refused.
TEST(ContourColour, PicksKeepTheirListShortAndRefuseAFullOne) {
  const auto scale = view::make_contour_scale(tables(), 1, 0, 0, 40, 10.0f, 400.0f, 0.0f, {});
  const view::ContourLookup lookup = view::make_contour_lookup(scale);
  view::ContourPicks picks = view::make_contour_picks(scale, lookup);
  ASSERT_EQ(picks.low.size(), lookup.colour.size() + 1);
  // The buckets across a band edge hold the colours either side of it, changing at the split.
  int split = 0;
  for (std::size_t b = 0; b < lookup.colour.size(); ++b) {
    if (lookup.colour[b] != view::contour_miss || picks.low[b] == view::contour_pick_miss) continue;
    ++split;
    const float at = picks.split[b], before = std::nextafter(at, -std::numeric_limits<float>::infinity());
    EXPECT_NE(picks.low[b], picks.high[b]) << b;
    EXPECT_EQ(picks.colours.at(picks.low[b]), view::contour_rgb(scale, 0, before)) << b;
    EXPECT_EQ(picks.colours.at(picks.high[b]), view::contour_rgb(scale, 0, at)) << b;
  }
  EXPECT_GE(split, 39);
  const std::vector<float> values = {-5.0f, 0.0f, 10.0f, 399.99f, 400.0f, 1e9f, std::nanf("")};
  std::vector<std::uint8_t> out(values.size());
  ASSERT_TRUE(view::contour_picks_many(scale, lookup, picks, 0, values.data(), values.size(), out.data()));
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(picks.colours.at(out[i]), view::contour_rgb(scale, 0, values[i])) << values[i];
  // A list full of other colours has no place for the ones met now.
  view::ContourPicks full;
  full.split.assign(lookup.colour.size() + 1, 0.0f);
  full.low.assign(lookup.colour.size() + 1, view::contour_pick_miss);
  full.high = full.low;
  for (std::uint32_t c = 0; c < 255; ++c) full.colours.push_back(0x1000000u + c);
  EXPECT_FALSE(view::contour_picks_many(scale, lookup, full, 0, values.data(), values.size(), out.data()));
  EXPECT_EQ(full.colours.size(), 255u);
}

// A range the scale calls one-coloured is one-coloured: every value between its ends (the ends, the
// floats next to them and random ones) gets the colour of the low end; and ranges across a band edge,
// the mark threshold or the scale's ends are never called so.
TEST(ContourColour, OneColouredRangesHoldOneColour) {
  struct Scale {
    int scheme, bands;
    float min, max;
  };
  const std::vector<Scale> scales = {{1, 40, 0, 400},        {1, 40, 20, 1539.7f},   {2, 10, -5000, 5000},
                                     {3, 10, -57.1f, 12.9f}, {1, 40, -1e-3f, 1e-3f}, {1, 40, 16777216, 16777260}};
  const std::vector<float> melt{350.0f};
  std::mt19937 gen(11);
  int constant = 0, mixed = 0;
  for (const Scale& s : scales) {
    const float step = (s.max - s.min) / float(s.bands);
    for (int on = 0; on <= 1; ++on) {
      const auto scale = view::make_contour_scale(tables(), s.scheme, 1, on, s.bands, step, s.max, s.min, melt);
      std::uniform_real_distribution<float> start(s.min - 2 * step, s.max + 2 * step);
      std::uniform_real_distribution<float> width(0, 1.5f * step);
      for (int k = 0; k < 20000; ++k) {
        float lo = start(gen), hi = lo + (k % 4 == 0 ? 0.0f : width(gen));
        if (k % 7 == 0) lo = s.min + step * float(k % s.bands), hi = std::nextafter(lo, 1e30f);  // at an edge
        if (!view::contour_rgb_constant(scale, 1, lo, hi)) {
          ++mixed;
          continue;
        }
        ++constant;
        const std::uint32_t want = view::contour_rgb(scale, 1, lo);
        std::uniform_real_distribution<float> between(lo, hi);
        const float probes[] = {hi, std::nextafter(lo, hi), std::nextafter(hi, lo), between(gen), between(gen)};
        for (float v : probes) {
          if (view::contour_rgb(scale, 1, v) != want) {
            ADD_FAILURE() << "scheme " << s.scheme << " range " << lo << ".." << hi << " value " << v;
            return;
          }
        }
      }
      // Across a band edge or the scale's ends: never one colour (unless the mark covers both ends).
      if (on == 0) {
        EXPECT_FALSE(view::contour_rgb_constant(scale, 1, s.min - step, s.min + step / 2));
        EXPECT_FALSE(view::contour_rgb_constant(scale, 1, s.max - step / 2, s.max + step));
        EXPECT_FALSE(view::contour_rgb_constant(scale, 1, s.min + step / 2, s.min + 3 * step / 2));
      } else if (s.min < melt[0] && melt[0] < s.max) {
        EXPECT_FALSE(view::contour_rgb_constant(scale, 1, melt[0] - step / 4, melt[0] + step / 4));
      }
      EXPECT_FALSE(view::contour_rgb_constant(scale, 1, 1.0f, 0.0f));
      EXPECT_FALSE(view::contour_rgb_constant(scale, 1, std::nanf(""), 1.0f));
    }
  }
  EXPECT_GT(constant, 10000);
  EXPECT_GT(mixed, 10000);
}

TEST(ContourColour, FixedColoursAndTables) {
  EXPECT_EQ(view::band_table_colour(tables(), 1, 15), rgb(0, 255, 255));
  EXPECT_EQ(view::band_table_colour(tables(), 2, 11), rgb(0, 0, 0));
  EXPECT_EQ(view::band_table_colour(tables(), 3, 17), rgb(0, 0, 0));
  EXPECT_EQ(view::band_table_colour(core::ContourColourScales{}, 1, 1), rgb(0, 0, 0));  // tables not filled
  EXPECT_EQ(view::packed(rgb(1, 2, 3)), 1u + 256u * 2u + 65536u * 3u);
  EXPECT_EQ(view::scheme_band_count(1), 40);
  EXPECT_EQ(view::scheme_band_count(3), 10);
}

// ---- Shape values ----

TEST(HexShape, EachNodeHasItsOwnCornerAndTheValuesSumToOne) {
  for (int j = 0; j < 8; ++j) {
    const auto& c = view::hex_corner_local[std::size_t(j)];
    const auto n = view::eval_hex_shape_values({c[0], c[1], c[2]});
    for (int k = 0; k < 8; ++k) EXPECT_EQ(n[std::size_t(k)], k == j ? 1.0f : 0.0f) << "corner " << j + 1;
  }
  // A point where swapping xi and eta would move the weights: node 2 (+, -, -) and node 4 (-, +, -).
  const auto n = view::eval_hex_shape_values({0.5f, -0.25f, 0.75f});
  EXPECT_FLOAT_EQ(n[1], 1.5f * 1.25f * 0.25f / 8);
  EXPECT_FLOAT_EQ(n[3], 0.5f * 0.75f * 0.25f / 8);
  EXPECT_FLOAT_EQ(n[6], 1.5f * 0.75f * 1.75f / 8);
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> d(-1, 1);
  for (int i = 0; i < 200; ++i) {
    const auto m = view::eval_hex_shape_values({d(gen), d(gen), d(gen)});
    float sum = 0;
    for (float v : m) sum += v;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
  }
}

// ---- Subdivided sections ----

TEST(Subdivision, CountsByResolution) {
  struct Case {
    int corners, resolution, k, vertices, facets;
  };
  for (const Case& c : std::vector<Case>{{3, 4, 2, 19, 12},
                                         {6, 4, 2, 37, 24},
                                         {3, 2, 1, 4, 3},
                                         {3, 3, 1, 4, 3},
                                         {4, 5, 2, 25, 16},
                                         {8, 64, 32, 1 + 8 + 8 * (33 * 33 - 4), 8 * 1024},
                                         {4, 1, 1, 5, 4},
                                         {4, 0, 1, 5, 4},
                                         {4, -7, 1, 5, 4},
                                         {2, 4, 2, 0, 0},
                                         {9, 4, 2, 0, 0}}) {
    EXPECT_EQ(view::subdivision_count(c.resolution), c.k) << c.resolution;
    const auto n = view::subdivided_counts(c.corners, c.resolution);
    EXPECT_EQ(n.vertices, c.vertices) << c.corners << " corners, resolution " << c.resolution;
    EXPECT_EQ(n.facets, c.facets) << c.corners << " corners, resolution " << c.resolution;
    EXPECT_EQ(n.materials, c.facets);
  }
}

// One sheared, stretched hexahedron (an affine map of the local cube, so local-to-scene is exact) with
// the linear field value = x + 2y - z at its nodes.
struct AffineElement {
  std::array<int, 8> nodes{3, 1, 4, 2, 8, 6, 5, 7};  // node numbers in a shuffled order
  std::vector<float> x = std::vector<float>(8), y = std::vector<float>(8), z = std::vector<float>(8), value;
  std::array<view::Point3, 8> pos{};
  AffineElement() {
    value.resize(8);
    for (int k = 0; k < 8; ++k) {
      const auto& c = view::hex_corner_local[std::size_t(k)];
      const std::size_t at = std::size_t(nodes[std::size_t(k)] - 1);
      x[at] = 10 + 2 * c[0] + 0.5f * c[1];
      y[at] = -4 + 1.5f * c[1] + 0.25f * c[2];
      z[at] = 3 + 1.0f * c[2] + 0.25f * c[0];
      value[at] = x[at] + 2 * y[at] - z[at];
      pos[std::size_t(k)] = {x[at], y[at], z[at]};
    }
  }
  view::NodalField field() const { return {x, y, z, value}; }
};

class SubdividedSection : public ViewKit {
 protected:
  void SetUp() override {
    ViewKit::SetUp();
    kit::open_scene(0, 0, 0);
  }
  static const kit::SceneData& scene() { return *kit::current_scene(); }

  // Cuts the element by the plane through `p` with normal `nrm`, adds the walked corners to the scene,
  // and draws the subdivided polygon.
  view::ElementSection cut(const AffineElement& e, view::Point3 p, view::Point3 nrm, view::SubdividedPolygon& poly) {
    std::array<float, 8> d{};
    for (int k = 0; k < 8; ++k) {
      const auto& q = e.pos[std::size_t(k)];
      d[std::size_t(k)] = nrm[0] * (q[0] - p[0]) + nrm[1] * (q[1] - p[1]) + nrm[2] * (q[2] - p[2]);
    }
    view::ElementSection s;
    view::walk_element_section(e.nodes, d, e.pos, s);
    const int first = kit::vertex_count(scene()) + 1;
    for (int i = 0; i < s.count; ++i) {
      const auto& w = s.corners[std::size_t(i)].world;
      kit::add_vertices(std::span<const float>(&w[0], 1), std::span<const float>(&w[1], 1),
                        std::span<const float>(&w[2], 1));
    }
    EXPECT_TRUE(view::subdivided_polygon(s, first, poly));
    return s;
  }
};

double area_of(const kit::SceneData& s, int facet) {
  const auto c = kit::facet_corners(s, facet);
  std::array<double, 3> sum{};
  for (std::size_t i = 0; i < c.size(); ++i) {
    const auto a = kit::vertex_at(s, c[i]), b = kit::vertex_at(s, c[(i + 1) % c.size()]);
    sum[0] += double(a[1]) * b[2] - double(a[2]) * b[1];
    sum[1] += double(a[2]) * b[0] - double(a[0]) * b[2];
    sum[2] += double(a[0]) * b[1] - double(a[1]) * b[0];
  }
  return 0.5 * std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
}

// A triangle and a hexagon at resolution 4, and the two ways round: the counts, the numbering the kit
// gives, cells that tile the polygon on its plane, one material per cell coloured by the value at the
// cell's centre, and every cell turning the polygon's way.
TEST_F(SubdividedSection, TriangleAndHexagonTileTheirPolygon) {
  const AffineElement e;
  struct Case {
    const char* name;
    view::Point3 p, n;
    int corners;
  };
  const view::Point3 c0 = {10, -4, 3};  // the element's centre
  const std::vector<Case> cases = {
      {"triangle", {c0[0] + 2.2f, c0[1] + 1.5f, c0[2] + 0.9f}, {2, 1.5f, 1}, 3},
      {"hexagon", c0, {0.31f, 0.67f, 0.55f}, 6},
  };
  const std::vector<float> melt{};
  const auto scale = view::make_contour_scale(tables(), 1, 0, 0, 40, 0.5f, 10, -10, melt);
  for (const Case& c : cases) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reverse ? " reversed" : ""));
      kit::open_scene(0, 0, 0);
      view::SubdividedPolygon poly;
      const auto s = cut(e, c.p, c.n, poly);
      ASSERT_EQ(s.count, c.corners);
      const int before = kit::vertex_count(scene());
      int vertices = before - 7, materials = 12;  // the caller's counters with a base that offsets them
      view::draw_element_subdivided(e.nodes, scale, 1, 4, reverse, 7, vertices, materials, poly, e.field());
      const auto want = view::subdivided_counts(c.corners, 4);
      EXPECT_EQ(kit::vertex_count(scene()) - before, want.vertices);
      EXPECT_EQ(vertices + 7, kit::vertex_count(scene()));  // base + counter is the kit's own number
      EXPECT_EQ(kit::facet_count(scene()), want.facets);
      EXPECT_EQ(materials, 12 + want.materials);
      EXPECT_EQ(scene().dropped_facets, 0);

      // The polygon's own area and normal, from its walked corners in the order drawn.
      double poly_area = 0;
      std::array<double, 3> normal{};
      {
        std::vector<int> order(std::size_t(s.count));
        for (int i = 0; i < s.count; ++i) order[std::size_t(i)] = poly.vertex[std::size_t(i)];
        if (reverse) std::reverse(order.begin() + 1, order.end());
        for (std::size_t i = 0; i < order.size(); ++i) {
          const auto a = kit::vertex_at(scene(), order[i]), b = kit::vertex_at(scene(), order[(i + 1) % order.size()]);
          normal[0] += double(a[1]) * b[2] - double(a[2]) * b[1];
          normal[1] += double(a[2]) * b[0] - double(a[0]) * b[2];
          normal[2] += double(a[0]) * b[1] - double(a[1]) * b[0];
        }
        poly_area = 0.5 * std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      }
      double sum = 0;
      for (int f = 1; f <= kit::facet_count(scene()); ++f) {
        sum += area_of(scene(), f);
        const auto fn = kit::facet_normal(scene(), f);
        EXPECT_GT(fn[0] * normal[0] + fn[1] * normal[1] + fn[2] * normal[2], 0) << "facet " << f;
        // One material per cell, numbered on from the caller's counter.
        EXPECT_EQ(scene().facet_material[std::size_t(f - 1)], 12 + f);
        // Every corner on the cut plane; the colour is the band of the value at the cell's centre.
        const auto cs = kit::facet_corners(scene(), f);
        ASSERT_EQ(cs.size(), 4u);
        std::array<double, 3> mid{};
        for (int v : cs) {
          const auto q = kit::vertex_at(scene(), v);
          const double d = c.n[0] * (q[0] - c.p[0]) + c.n[1] * (q[1] - c.p[1]) + c.n[2] * (q[2] - c.p[2]);
          EXPECT_NEAR(d, 0.0, 2e-4) << "facet " << f << " vertex " << v;
          for (int i = 0; i < 3; ++i) mid[std::size_t(i)] += 0.25 * q[std::size_t(i)];
        }
        const double value = mid[0] + 2 * mid[1] - mid[2];
        const double within = std::fmod(value + 10, 0.5);
        if (within > 1e-3 && within < 0.5 - 1e-3) {
          EXPECT_EQ(kit::material_colour(scene(), 12 + f),
                    view::packed(view::get_contour_band_colour(scale, 1, static_cast<float>(value))))
              << "facet " << f << " value " << value;
        }
      }
      EXPECT_NEAR(sum, poly_area, 1e-4 * poly_area);
      // The first cell starts at corner 1, which stays first either way round.
      EXPECT_EQ(kit::facet_corners(scene(), 1)[0], poly.vertex[0]);
    }
  }
}

// k = 1: one cell per quadrilateral, through the corner, the next midpoint, the centroid and the previous
// midpoint; the new vertices are the centroid and then the midpoints.
TEST_F(SubdividedSection, LowResolutionsGiveOneCellPerCorner) {
  const AffineElement e;
  const std::vector<float> melt{};
  const auto scale = view::make_contour_scale(tables(), 3, 0, 0, 10, 1, 5, -5, melt);
  for (int r : {2, 3, 1, 0}) {
    kit::open_scene(0, 0, 0);
    view::SubdividedPolygon poly;
    cut(e, {10, -4, 3}, {0, 0, 1}, poly);
    ASSERT_EQ(poly.count, 4);
    int vertices = kit::vertex_count(scene()), materials = 0;
    view::draw_element_subdivided(e.nodes, scale, 1, r, false, 0, vertices, materials, poly, e.field());
    ASSERT_EQ(kit::facet_count(scene()), 4) << r;
    const int centre = 5, m1 = 6;
    for (int i = 0; i < 4; ++i) {
      const auto c = kit::facet_corners(scene(), i + 1);
      EXPECT_EQ(std::vector<int>(c.begin(), c.end()),
                (std::vector<int>{poly.vertex[std::size_t(i)], m1 + i, centre, m1 + (i + 3) % 4}))
          << "resolution " << r;
    }
    // The centroid of a planar quadrilateral in local coordinates maps into its middle.
    const auto mid = kit::vertex_at(scene(), centre);
    EXPECT_NEAR(mid[2], 3.0f, 1e-5f);
  }
}

TEST_F(SubdividedSection, PolygonsOutsideThreeToEightCornersOrNodesOutsideTheFieldAddNothing) {
  const AffineElement e;
  const std::vector<float> melt{};
  const auto scale = view::make_contour_scale(tables(), 1, 0, 0, 40, 1, 40, 0, melt);
  view::SubdividedPolygon poly;
  cut(e, {10, -4, 3}, {0, 0, 1}, poly);
  const int before = kit::vertex_count(scene());
  for (int count : {0, 2, 9}) {
    view::SubdividedPolygon bad = poly;
    bad.count = count;
    int v = 0, m = 0;
    view::draw_element_subdivided(e.nodes, scale, 1, 4, false, before, v, m, bad, e.field());
    EXPECT_EQ(v, 0);
    EXPECT_EQ(m, 0);
  }
  for (int node : {0, 9, -1}) {
    auto nodes = e.nodes;
    nodes[5] = node;
    int v = 0, m = 0;
    view::draw_element_subdivided(nodes, scale, 1, 4, false, before, v, m, poly, e.field());
    EXPECT_EQ(v + m, 0) << node;
  }
  EXPECT_EQ(kit::vertex_count(scene()), before);
  EXPECT_EQ(kit::facet_count(scene()), 0);
  view::ElementSection two;
  two.count = 2;
  EXPECT_FALSE(view::subdivided_polygon(two, 1, poly));
}

}  // namespace
