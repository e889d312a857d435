// The pieces of the nodal curves that work on the gathered arrays: the graph window and its 5 % rules,
// the marker, the step-range snapping, the coordinates, the surface-node table
// against its literal two-pass form, the caption, the quantity tags and default names.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "curves/nodal_curves.hpp"
#include "curves/nodal_dialog.hpp"

namespace {

// A set holding the given points: step numbers, times and temperatures.
curves::NodalCurveSet with_points(const std::vector<float>& steps, const std::vector<float>& y) {
  // Builds a gathered history of n points with every array sized n + 2, so the tests also cover
  // arrays that hold more candidates than points; entries are 1-based, k = 1..n.
  curves::NodalCurveSet c;
  const int n = static_cast<int>(steps.size());
  c.history.candidates = n + 2;
  c.history.point_count = n;
  c.history.step_numbers.create(n + 2);
  c.history.times.create(n + 2);
  c.history.quantities.create(33, n + 2);
  for (int k = 1; k <= n; ++k) {
    c.history.step_numbers(k) = steps[std::size_t(k - 1)];
    // Each point's time is 10 × its step number + 0.5, so the point at step 5 has time 50.5, which
    // the marker test checks.
    c.history.times(k) = 10.0f * steps[std::size_t(k - 1)] + 0.5f;
    // The y values go into quantity row 6, and with group 4 that row is what the graph test
    // expects to be titled "Temperature [C]".
    c.history.quantities(6, k) = y[std::size_t(k - 1)];
  }
  c.group = 4;
  return c;
}

// Each y bound moves outward by 5 % of its own size: {-10, 40, 5} gives -10 − 0.5 = -10.5 and 40 +
// 2 = 42. With absolute = 1, {-40, -5, 10} becomes {40, 5, 10}, giving 5 − 0.25 = 4.75 and 42. All
// zeros stay at 0 and 0.
TEST(NodalCurveColumn, GraphWindowAndValueRange) {
  struct Row {
    std::vector<float> y;
    int absolute;
    float lo, hi;
  };
  for (const Row& r :
       {Row{{-10, 40, 5}, 0, -10.5f, 42.0f}, Row{{2, 8}, 0, 1.9f, 8.4f}, Row{{-40, -5, 10}, 1, 4.75f, 42.0f},
        Row{{0, 0}, 0, 0.0f, 0.0f}, Row{{-8, -2}, 0, -8.4f, -1.9f}}) {
    curves::NodalCurveSet c = with_points(std::vector<float>(r.y.size(), 3.0f), r.y);
    // Steps 0, 2, 4, … replace the placeholder 3s, so the accepted range runs from 0 to 2 ×
    // (points − 1).
    for (std::size_t k = 0; k < r.y.size(); ++k) c.history.step_numbers(int(k) + 1) = float(k) * 2;
    c.absolute = r.absolute;
    curves::build_nodal_curve_column(c);
    EXPECT_FLOAT_EQ(c.window[1], r.lo);
    EXPECT_FLOAT_EQ(c.window[3], r.hi);
    // Recomputing the value range alone must give the same window as the full build.
    curves::recompute_nodal_value_range(c);
    EXPECT_FLOAT_EQ(c.window[1], r.lo);
    EXPECT_FLOAT_EQ(c.window[3], r.hi);
    EXPECT_EQ(c.step_low, 0);
    EXPECT_EQ(c.accepted_high, 2 * int(r.y.size() - 1));
    EXPECT_EQ(c.y_title, "Temperature [C]");
  }
  // With no points, the y bounds keep their starting extremes: max for the low bound and -max for
  // the high bound.
  curves::NodalCurveSet none = with_points({}, {});
  curves::build_nodal_curve_column(none);
  EXPECT_EQ(none.window[1], std::numeric_limits<float>::max());
  EXPECT_EQ(none.window[3], -std::numeric_limits<float>::max());
}

// Steps {0, 1, 2, 5, 9}: step 5 is point 4, with y 4 and time 50.5. A step that was not gathered
// falls back to the last point, 5.
TEST(NodalCurveColumn, MarkerOnTheChosenStepOrTheLast) {
  curves::NodalCurveSet c = with_points({0, 1, 2, 5, 9}, {1, 2, 3, 4, 5});
  curves::build_nodal_curve_column(c);
  c.marker_index = 0;
  curves::place_nodal_marker(c, 5.0f);
  EXPECT_EQ(c.marker_index, 4);
  EXPECT_EQ(c.marker_mode, 1);
  EXPECT_EQ(c.marker_value, 4.0f);
  EXPECT_EQ(c.marker_time, 50.5f);
  curves::place_nodal_marker(c, 7.0f);  // not gathered: the last point
  EXPECT_EQ(c.marker_index, 5);
  // A negative marker index before placing must leave marker mode 0.
  c.marker_index = -3;
  curves::place_nodal_marker(c, 5.0f);
  EXPECT_EQ(c.marker_mode, 0);
}

TEST(NodalCurveColumn, StepRangeSnapsToGatheredSteps) {
  const std::vector<int> steps{0, 1, 2, 5, 9};
  struct Row {
    int low, high, accepted_low, accepted_high;
    int want_low, want_high, want_accepted_low, want_accepted_high;
  };
  for (const Row& r : {
           Row{1, 9, 0, 9, 1, 9, 1, 9},    // a click up from 0 to 1
           Row{2, 9, 1, 9, 2, 9, 2, 9},    // then 2
           Row{3, 9, 2, 9, 5, 9, 5, 9},    // (3) gives 5
           Row{6, 9, 5, 9, 5, 9, 5, 9},    // (6) would reach the highest: back to 5
           Row{4, 9, 5, 9, 2, 9, 2, 9},    // down from 5 (4) gives 2
           Row{0, 9, 2, 9, 1, 9, 2, 9},    // below 1: 1
           Row{0, 8, 0, 9, 0, 5, 0, 5},    // highest down from 9 (8) gives 5
           Row{0, 100, 0, 9, 0, 9, 0, 9},  // above the last gathered step
           Row{5, 4, 5, 9, 5, 9, 5, 9},    // the highest may not reach the lowest
       }) {
    // Each row gives the typed low and high, the previously accepted pair, and the expected
    // results. Whether a typed value is above or below the accepted one decides whether it snaps
    // up or down to a gathered step.
    curves::StepRangeSnap s{r.low, r.high, r.accepted_low, r.accepted_high};
    curves::snap_range_step(steps, s);
    EXPECT_EQ(s.low, r.want_low) << r.low << " " << r.high;
    EXPECT_EQ(s.high, r.want_high) << r.low << " " << r.high;
    EXPECT_EQ(s.accepted_low, r.want_accepted_low) << r.low << " " << r.high;
    EXPECT_EQ(s.accepted_high, r.want_accepted_high) << r.low << " " << r.high;
  }
}

// One unit in the last place of a float apart at most.
bool within_ulp(float a, float b) {
  // The allowed gap is the distance from |b| to the next float above it. For b = 0 this is the
  // smallest denormal, so r must then be almost exactly zero.
  return std::fabs(a - b) <= std::nextafter(std::fabs(b), std::numeric_limits<float>::infinity()) - std::fabs(b);
}

TEST(NodalCurveColumn, CylindricalAndCartesianCoordinates) {
  // Pins the exact bits of the float pi constant, so the angles can be compared to an ulp against
  // the formula below.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(curves::nodal_pi), 0x40490FDAu);
  struct Row {
    float x, y, r, s;
  };
  // Each row gives x, y, the expected radius and the angle in degrees. |x| < 0.0001 counts as on
  // the y axis, so (0.00005, 3) gives 90. Example: (3, 4) gives r = 5 and atan(4/3) = 53.1301°.
  for (const Row& w :
       {Row{0, 0, 0, 0}, Row{0, 5, 5, 90}, Row{0, -5, 5, 270}, Row{0.00005f, 3, 3, 90}, Row{-1, 0, 1, 180},
        Row{-1, -1, std::sqrt(2.0f), 225}, Row{1, -1, std::sqrt(2.0f), 315}, Row{3, 4, 5, 53.13010f}}) {
    float r = 0, s = 0;
    curves::to_cylindrical_coordinates(w.x, w.y, r, s);
    EXPECT_TRUE(within_ulp(r, w.r)) << w.x << " " << w.y << " r " << r;
    // The angle through atan with pi = 3.1415925: within an ulp of the single-precision formula.
    const float expect = w.x > -0.0001f && w.x < 0.0001f ? w.s
                         : w.x <= -0.0001f               ? std::atan(w.y / w.x) * 180.0f / 3.1415925f + 180.0f
                                           : std::atan(w.y / w.x) * 180.0f / 3.1415925f + (w.y < 0 ? 360.0f : 0.0f);
    EXPECT_TRUE(within_ulp(s, expect)) << w.x << " " << w.y << " s " << s;
    EXPECT_NEAR(s, w.s, 1e-3);
  }
  float x = 0, y = 0;
  // The inverse: radius 5 at 53.1301° returns to (3, 4) within 1e-4.
  curves::to_cartesian_coordinates(5, 53.13010f, x, y);
  EXPECT_NEAR(x, 3.0f, 1e-4);
  EXPECT_NEAR(y, 4.0f, 1e-4);
}

// The table as the two passes build it: a mark per (object, node), rows compacted in node order.
std::vector<std::vector<std::int32_t>> literal_table(int objects, int nodes, const std::vector<std::int32_t>& faces,
                                                     const std::vector<std::int32_t>& owner,
                                                     const std::vector<std::int32_t>& element_object) {
  // Each row is sized nodes + 1 because node numbers start at 1; index 0 is never marked.
  std::vector<std::vector<int>> mark(std::size_t(objects), std::vector<int>(std::size_t(nodes) + 1, 0));
  for (std::size_t f = 0; f < owner.size(); ++f)
    for (int c = 0; c < 4; ++c)
      mark[std::size_t(element_object[std::size_t(owner[f] - 1)] - 1)][std::size_t(faces[4 * f + std::size_t(c)])] = 1;
  std::vector<std::vector<std::int32_t>> rows(static_cast<std::size_t>(objects));
  // Collecting in rising node order gives each object a sorted row with no duplicates.
  for (int o = 0; o < objects; ++o)
    for (int n = 1; n <= nodes; ++n)
      if (mark[std::size_t(o)][std::size_t(n)]) rows[std::size_t(o)].push_back(n);
  return rows;
}

TEST(NodalCurveColumn, SurfaceNodeTableMatchesTheTwoPasses) {
  // The fixed seed makes the 20 random meshes the same on every run.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 20; ++trial) {
    const int objects = 1 + trial % 5, nodes = 50 + trial * 13, elements = 30 + trial * 3, faces = 60 + trial * 7;
    std::vector<std::int32_t> element_object(static_cast<std::size_t>(elements)),
        owner(static_cast<std::size_t>(faces)), quad(4 * static_cast<std::size_t>(faces));
    for (auto& o : element_object) o = 1 + int(rng() % unsigned(objects));
    for (auto& e : owner) e = 1 + int(rng() % unsigned(elements));
    for (auto& n : quad) n = 1 + int(rng() % unsigned(nodes));
    const curves::ObjectSurfaceNodeTable t =
        curves::build_object_surface_node_table(objects, nodes, faces, quad, owner, element_object);
    const auto want = literal_table(objects, nodes, quad, owner, element_object);
    ASSERT_EQ(t.rows, want) << trial;
    for (int o = 1; o <= objects; ++o)
      for (int k = 1; k <= t.count(o); ++k) EXPECT_EQ(t.entry_of(o, t.node(o, k)), k);
  }
  // A pick in object mode 1: the last object whose surface holds the node wins.
  const std::vector<std::int32_t> faces{1, 2, 3, 4, 3, 4, 5, 6, 4, 5, 7, 8}, owner{1, 2, 3}, objects{1, 2, 3};
  const auto t = curves::build_object_surface_node_table(3, 8, 3, faces, owner, objects);
  int selected = 0, entry = 0;
  for (int o = 1; o <= 3; ++o)
    if (const int e = t.entry_of(o, 4); e > 0) {
      selected = o;
      entry = e;
    }
  EXPECT_EQ(selected, 3);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(t.entry_of(2, 7), 0);
}

TEST(NodalCurveColumn, CaptionTagsAndNames) {
  // Time is written with two decimals and the value rounded to three: 1234.5678 becomes 1234.568.
  EXPECT_EQ(curves::nodal_marker_caption(12, 35.5f, 1234.5678f), "Step: 12   Time: 35.50ms   Value: 1234.568");
  EXPECT_EQ(curves::nodal_quantity_tag(7, 4), "StressXY");
  EXPECT_EQ(curves::nodal_quantity_tag(4, 3), "Temp");
  EXPECT_EQ(curves::nodal_quantity_tag(9, 8), "StrRateVol");
  // The name joins the data path without its .i3d ending, the object, the node and the quantity
  // tag. For "a.i3" the case part comes out empty.
  EXPECT_EQ(curves::nodal_csv_default_name("Work/cap.i3d", 2, 37, 4, 1), "Work/cap_Obj2_Node37_Temp.csv");
  EXPECT_EQ(curves::nodal_csv_default_name("Work/cap.i3d", 2, 37, 7, 4), "Work/cap_Obj2_Node37_StressXY.csv");
  EXPECT_EQ(curves::nodal_csv_default_name("a.i3", 1, 1, 1, 1), "_Obj1_Node1_PeakT.csv");
  EXPECT_EQ(curves::nodal_group_items(1).size(), 8u);
  // The list items are padded with trailing spaces to a fixed width, and the comparisons include
  // that padding.
  EXPECT_EQ(curves::nodal_group_items(2)[1], "Damage factor           ");
  EXPECT_EQ(curves::nodal_group_of_entry(2, 1), 3);
  EXPECT_EQ(curves::nodal_quantity_index(9, 8), 33);
  EXPECT_EQ(curves::nodal_y_title(33), "Volumetric strain rate [1/s]");
  EXPECT_EQ(curves::nodal_component_items(7).back(), "Average                 ");
}

}  // namespace
