// The process-curve diagram as 2D items on the headless kit: the y-band clipping, the plot rectangle and
// its units, fonts and colours, the marker with its legend, the titles, and a degenerate box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "curves/band_clip.hpp"
#include "curves/process_curves.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"

namespace {

using curves::Polyline;

// Matches clipped runs against expected point lists: same number of runs, same point count in each
// run, and every x and y within 1e-9. Only x's size is compared, so a run whose y is shorter than
// its x would be read past its end.
bool same(const std::vector<Polyline>& a, const std::vector<std::vector<std::pair<double, double>>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].x.size() != b[k].size()) return false;
    for (std::size_t i = 0; i < b[k].size(); ++i)
      if (std::abs(a[k].x[i] - b[k][i].first) > 1e-9 || std::abs(a[k].y[i] - b[k][i].second) > 1e-9) return false;
  }
  return true;
}

// Worked case "up through the top and back", y = 5, 15, 15, 5: the first segment meets 10 at x =
// (10-5)/(15-5) = 0.5, where the run ends. The rise back in at x = 2.5 starts a second run. A
// single point, or a segment that crosses the whole band, forms no run.
TEST(BandClip, RunsInsideTheBand) {
  struct Case {
    const char* what;
    std::vector<float> y;
    std::vector<std::vector<std::pair<double, double>>> want;
  };
  // x = 0, 1, 2, ...; band 0 .. 10.
  const std::vector<Case> cases = {
      {"all inside", {0, 5, 10}, {{{0, 0}, {1, 5}, {2, 10}}}},
      {"up through the top and back", {5, 15, 15, 5}, {{{0, 5}, {0.5, 10}}, {{2.5, 10}, {3, 5}}}},
      {"down through the bottom", {5, -5}, {{{0, 5}, {0.5, 0}}}},
      {"across the whole band in one segment", {-10, 20, 5}, {{{1 + 10.0 / 15, 10}, {2, 5}}}},
      {"within the tolerance", {10.0009f, 5}, {{{0, 10.0009f}, {1, 5}}}},
      {"one point", {5}, {}},
      {"none inside", {-1, -2, 11}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> x;
    for (std::size_t i = 0; i < c.y.size(); ++i) x.push_back(static_cast<float>(i));
    // The point count is passed separately from the vectors' length, with the band from 0 to 10.
    const auto runs = curves::clip_to_band(x, c.y, static_cast<int>(c.y.size()), 0.0, 10.0);
    EXPECT_TRUE(same(runs, c.want)) << runs.size();
  }
}

// Each test draws into a headless 900 x 600 bitmap whose area is the unit square, so item areas
// read directly as fractions of the picture.
class ProcessCurveDraw : public ::testing::Test {
 protected:
  kit::Target target{};
  void SetUp() override {
    kit::start_headless();
    target = kit::Target{kit::Target::bitmap, kit::create_bitmap(900, 600), 0};
    kit::select_target(target);
    kit::set_area(0, 0, 1, 1);
  }
  void TearDown() override { kit::stop(); }
  const std::vector<kit::Item2d>& items() const { return kit::find_picture(target)->items; }
  std::vector<const kit::Item2d*> of(kit::ItemKind k) const {
    std::vector<const kit::Item2d*> out;
    for (const auto& it : items())
      if (it.kind == k) out.push_back(&it);
    return out;
  }
  // Maps a value in the item's user units linearly into its area. For the curve, with units 0..30
  // and area 0.15..0.9, u = 15 gives 0.525.
  static double area_x(const kit::Item2d& it, double u) {
    return it.area.x1 + (u - it.units.x1) / (it.units.x2 - it.units.x1) * (it.area.x2 - it.area.x1);
  }
  static double area_y(const kit::Item2d& it, double u) {
    return it.area.y1 + (u - it.units.y1) / (it.units.y2 - it.units.y1) * (it.area.y2 - it.area.y1);
  }
  // The y values peak at 12, above the axis box top of 10, so the curve must be clipped. The
  // marker sits on the fourth point (time 30, value 6).
  static core::ProcessCurveSet set() {
    core::ProcessCurveSet s;
    s.curve_kind = 5;
    s.x = {0, 10, 20, 30};
    s.y = {0, 4, 12, 6};
    s.point_count = 4;
    s.axis_box = {0, 0, 30, 10};
    s.x_title = "Time [ms]";
    s.y_title = "Current [kA]";
    s.caption_axis = 1;
    s.marker_time = 30;
    s.marker_step = 3;
    s.marker_value = 6;
    return s;
  }
};

TEST_F(ProcessCurveDraw, PlotCurveMarkerLegendAndTitles) {
  curves::draw_process_curve(set(), true);
  ASSERT_FALSE(items().empty());
  EXPECT_EQ(items().front().kind, kit::ItemKind::clear);
  // The curve in dark blue, clipped at the top edge: two runs.
  std::vector<const kit::Item2d*> curve;
  for (const auto* it : of(kit::ItemKind::polyline))
    if (it->colour == kit::rgb(0, 0, 191)) curve.push_back(it);
  ASSERT_EQ(curve.size(), 2u);
  // The first run ends where the segment from (10, 4) to (20, 12) reaches 10, at x = 17.5.
  EXPECT_EQ(curve[0]->y, (std::vector<double>{0, 4, 10}));
  // The second run starts where the fall from 12 to 6 passes 10: 20 + 10 * (-2)/(-6), about 23.33.
  EXPECT_EQ(curve[1]->x.front(), 20 + 10 * (10.0 - 12) / (6 - 12));
  // The plot rectangle: 0.15 .. 0.9 x 0.13 .. 0.9 of the area holds the axis box.
  EXPECT_NEAR(area_x(*curve[0], 0), 0.15, 1e-12);
  EXPECT_NEAR(area_x(*curve[0], 30), 0.9, 1e-12);
  EXPECT_NEAR(area_y(*curve[0], 0), 0.13, 1e-12);
  EXPECT_NEAR(area_y(*curve[0], 10), 0.9, 1e-12);
  // The markers in dark red: at the point and before the legend.
  int red = 0;
  // A comparison counts as 0 or 1, so this tallies the dark red markers: the one on the point and
  // the one before the legend.
  for (const auto* it : of(kit::ItemKind::marker)) red += it->colour == kit::rgb(191, 0, 0);
  EXPECT_EQ(red, 2);
  std::vector<std::string> texts;
  for (const auto* it : of(kit::ItemKind::text)) texts.push_back(it->text);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Step: 3   Time: 30.00ms   Value: 6.000"), texts.end());
  for (const auto* it : of(kit::ItemKind::text))
    if (it->text.rfind("Step:", 0) == 0) {
      // The legend's anchor lies at 0.21 across and 0.92 up, just above the plot's top edge at
      // 0.9.
      EXPECT_NEAR(area_x(*it, it->x[0]), 0.21, 1e-12);
      EXPECT_NEAR(area_y(*it, it->y[0]), 0.92, 1e-12);
    }
  const kit::Item2d* y_title = nullptr;
  for (const auto* it : of(kit::ItemKind::text))
    if (it->text == "Current [kA]") y_title = it;
  ASSERT_NE(y_title, nullptr);
  EXPECT_EQ(y_title->angle, 90);
  EXPECT_EQ(y_title->font.width, 0.02);
  EXPECT_EQ(y_title->font.height, 0.05);
}

// A zero-sized axis box is widened by 1 on each side: 5..5 becomes 4..6 and 2..2 becomes 1..3.
// Caption axis 0 draws neither marker nor step legend.
TEST_F(ProcessCurveDraw, NoMarkerAndADegenerateBox) {
  core::ProcessCurveSet s = set();
  s.caption_axis = 0;
  s.x = {5, 5, 5, 5};
  s.y = {2, 2, 2, 2};
  s.axis_box = {5, 2, 5, 2};
  curves::draw_process_curve(s, false);
  EXPECT_TRUE(of(kit::ItemKind::marker).empty());
  std::vector<const kit::Item2d*> lines;
  for (const auto* it : of(kit::ItemKind::polyline))
    if (it->colour == kit::rgb(0, 0, 191)) lines.push_back(it);
  ASSERT_FALSE(lines.empty());
  // Widened to 4 .. 6 and 1 .. 3.
  EXPECT_NEAR(area_x(*lines.front(), 4), 0.15, 1e-12);
  EXPECT_NEAR(area_x(*lines.front(), 6), 0.9, 1e-12);
  EXPECT_NEAR(area_y(*lines.front(), 3), 0.9, 1e-12);
  for (const auto* it : of(kit::ItemKind::text)) EXPECT_EQ(it->text.find("Step:"), std::string::npos);
}

TEST_F(ProcessCurveDraw, ThePaneShowsTheNoteWhenUnavailable) {
  kit::headless::set_client_size(1000, 700);
  kit::open_main_window("KALVEN(R) 3D", 0);
  // The split yields the pane ids; panes[0] is the one the process curve draws into.
  const std::array<int, 2> panes = kit::split_main_window(90);
  core::ProcessCurveSet s = set();
  s.panel_on = true;
  s.unavailable = 1;
  curves::draw_process_curve_pane(s, panes);
  const auto* pic = kit::find_picture(kit::Target{kit::Target::pane, panes[0], 0});
  ASSERT_NE(pic, nullptr);
  // With the panel on and the curve unavailable, the pane holds exactly two items, the second
  // being the centred note.
  ASSERT_EQ(pic->items.size(), 2u);
  EXPECT_EQ(pic->items[1].text, "Process curve not available");
  EXPECT_EQ(pic->items[1].just, kit::Justify::centre);
  EXPECT_EQ(pic->items[1].font.width, 0.022);
  // The panel off draws nothing.
  s.panel_on = false;
  s.unavailable = 0;
  curves::draw_process_curve_pane(s, panes);
  // With the panel off, the pane's picture is left as it was, still two items.
  EXPECT_EQ(kit::find_picture(kit::Target{kit::Target::pane, panes[0], 0})->items.size(), 2u);
}

}  // namespace
