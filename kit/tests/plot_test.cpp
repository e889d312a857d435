// Plot layout: tick choice, tick labels, the plot rectangle's mapping, curves by point range, axes
// and titles as 2D items.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/plot.hpp"
#include "kit/target_backend.hpp"

namespace {

TEST(PlotTicks, ChosenSteps) {
  struct TickCase {
    double lo, hi;
    std::vector<double> expected;
  };
  // The reversed case expects the same ticks as its forward twin, so the order of the ends does
  // not matter; equal ends yield that single value.
  const std::vector<TickCase> cases = {
      {0, 10, {0, 2, 4, 6, 8, 10}},
      {0, 1, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {0, 7, {0, 1, 2, 3, 4, 5, 6, 7}},
      {-3.7, 12.2, {-2, 0, 2, 4, 6, 8, 10, 12}},
      {12.2, -3.7, {-2, 0, 2, 4, 6, 8, 10, 12}},  // reversed range
      {0, 35000, {0, 5000, 10000, 15000, 20000, 25000, 30000, 35000}},
      {-1, 1, {-1, -0.5, 0, 0.5, 1}},
      {100, 100, {100}},
  };
  for (const auto& c : cases) {
    const auto t = kit::plot::ticks(c.lo, c.hi, 8);
    ASSERT_EQ(t.size(), c.expected.size()) << c.lo << ".." << c.hi;
    for (std::size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], c.expected[i], 1e-12) << c.lo << ".." << c.hi;
  }
  // A tick reached by stepping up from a negative start must come out as +0.0. The == test alone
  // cannot tell the two zeros apart, so signbit checks the sign.
  const auto around_zero = kit::plot::ticks(-0.3, 0.3, 8);
  bool has_zero = false;
  for (double v : around_zero) has_zero = has_zero || (v == 0.0 && !std::signbit(v));
  EXPECT_TRUE(has_zero);
}

TEST(PlotTicks, AnyRangeGetsFewOneTwoFiveTicksInside) {
  // A fixed seed makes the 2000 random ranges the same on every run.
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> exponent(-6, 6), unit(-1, 1);
  for (int i = 0; i < 2000; ++i) {
    // Scales run from 1e-6 to 1e6; ranges narrower than a thousandth of their scale are skipped.
    const double scale = std::pow(10.0, exponent(gen));
    double lo = unit(gen) * scale, hi = unit(gen) * scale;
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo < scale * 1e-3) continue;
    const auto t = kit::plot::ticks(lo, hi, 8);
    ASSERT_GE(t.size(), 3u) << lo << " " << hi;
    ASSERT_LE(t.size(), 8u) << lo << " " << hi;
    const double step = t[1] - t[0];
    // The mantissa m is the step divided by its power of ten: step 0.05 gives log10 -1.301, floor
    // -2, so m is 5. The 1e-9 keeps an exact power such as 1000 from landing just under 3.
    const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    EXPECT_TRUE(std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6) << step;
    // The first and last ticks must lie within the range, up to a tolerance relative to the step.
    EXPECT_GE(t.front(), lo - step * 1e-6);
    EXPECT_LE(t.back(), hi + step * 1e-6);
  }
}

// The expected strings match printf's %.4g, except that a value tiny against its step prints as
// "0": 1e-17 with step 0.5 would otherwise be "1e-17".
TEST(PlotTicks, LabelsAreShortWithFourSignificantDigits) {
  EXPECT_EQ(kit::plot::tick_label(0.1 + 0.2, 0.1), "0.3");
  EXPECT_EQ(kit::plot::tick_label(1e-17, 0.5), "0");
  EXPECT_EQ(kit::plot::tick_label(-2.5, 0.5), "-2.5");
  EXPECT_EQ(kit::plot::tick_label(35000, 5000), "3.5e+04");
  EXPECT_EQ(kit::plot::tick_label(1500, 500), "1500");
  EXPECT_EQ(kit::plot::tick_label(0.00015, 0.00005), "0.00015");
}

class Plot : public ::testing::Test {
 protected:
  const kit::Target pic{kit::Target::picture, 6205, 6051};
  // The hooks report the picture as 735 by 325 pixels, which the tests below use to convert to
  // pixels.
  void SetUp() override {
    kit::reset_pictures();
    kit::TargetHooks h;
    h.size = [](const kit::Target&) { return kit::Size2{735, 325}; };
    kit::set_target_hooks(h);
    kit::select_target(pic);
    kit::set_area(0, 0, 1, 1);
    kit::set_colour(0);
  }
  void TearDown() override {
    // Empty hooks are set again so that later tests do not see this size.
    kit::set_target_hooks({});
    kit::reset_pictures();
  }
  // Returns the picture's recorded items, or an empty list when nothing has been drawn to it yet.
  const std::vector<kit::Item2d>& items() {
    static const std::vector<kit::Item2d> none;
    const kit::TargetPicture* p = kit::find_picture(pic);
    return p ? p->items : none;
  }
};

TEST_F(Plot, RectangleMapsTheUserRanges) {
  // The rectangle is given in area fractions (0.12..0.96 across, 0.13..0.96 up), followed by the
  // user ranges x 0..2000 and y -10..10; y 0 sits halfway up.
  kit::plot::begin(0.12, 0.13, 0.96, 0.96, 0, 2000, -10, 10);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_x(0), 0.12);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_x(2000), 0.96);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_y(0), (0.13 + 0.96) / 2);
  // User units of the area are set so that user coordinates land in the rectangle.
  kit::draw_line(0, -10, 2000, 10);
  const auto& line = items().back();
  const auto a = kit::user_to_pixel(line, 0, -10, {735, 325});
  const auto b = kit::user_to_pixel(line, 2000, 10, {735, 325});
  EXPECT_NEAR(a[0], 0.12 * 735, 1e-9);
  // Pixel rows count down from the top, so area y 0.13 becomes (1 - 0.13) * 325 = 282.75.
  EXPECT_NEAR(a[1], (1 - 0.13) * 325, 1e-9);
  EXPECT_NEAR(b[0], 0.96 * 735, 1e-9);
  EXPECT_NEAR(b[1], (1 - 0.96) * 325, 1e-9);
  // An empty range is widened by half a unit each way.
  kit::plot::begin(0, 0, 1, 1, 5, 5, 0, 1);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_x(4.5), 0.0);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_x(5.5), 1.0);
}

TEST_F(Plot, CurvesByPointRange) {
  const double x[5] = {0, 1, 2, 3, 4}, y[5] = {0, 1, 4, 9, 16};
  kit::plot::begin(0.12, 0.13, 0.96, 0.96, 0, 4, 0, 16);
  struct Piece {
    int first, last;
    std::size_t points;  // 0: nothing drawn; 1: a one-point piece (zero-length line)
  };
  // The indices are 1-based and inclusive. {0, 9} is clamped to the five points that exist, {3, 3}
  // is a zero-length line, and {4, 2} draws nothing.
  for (const Piece& p :
       {Piece{1, 5, 5}, Piece{1, 3, 3}, Piece{3, 3, 1}, Piece{3, 5, 3}, Piece{0, 9, 5}, Piece{4, 2, 0}}) {
    const std::size_t before = items().size();
    kit::plot::curve(x, y, p.first, p.last, kit::rgb(0, 0, 191));
    if (p.points == 0) {
      EXPECT_EQ(items().size(), before);
      continue;
    }
    const auto& it = items().back();
    EXPECT_EQ(it.colour, kit::rgb(0, 0, 191));
    if (p.points == 1) {
      EXPECT_EQ(it.kind, kit::ItemKind::line);
      EXPECT_EQ(it.x, std::vector<double>({x[p.first - 1], x[p.first - 1]}));
    } else {
      EXPECT_EQ(it.kind, kit::ItemKind::polyline);
      EXPECT_EQ(it.x.size(), p.points) << p.first << ".." << p.last;
      // The clamped piece starting at index 0 begins at y[0].
      EXPECT_EQ(it.y.front(), y[std::max(p.first, 1) - 1]);
    }
  }
  kit::plot::marker(2, 4, kit::rgb(255, 0, 0));
  EXPECT_EQ(items().back().kind, kit::ItemKind::marker);
  EXPECT_EQ(items().back().symbol, 2);
  EXPECT_EQ(items().back().colour, kit::rgb(255, 0, 0));
}

TEST_F(Plot, AxesTicksNumbersAndTitlesStayInsideTheArea) {
  // With x 0..1000 and y 0..12, the expected labels imply steps of 200 and 2, giving six and seven
  // ticks.
  kit::plot::begin(0.12, 0.13, 0.96, 0.96, 0, 1000, 0, 12);
  kit::plot::axes({101, 0.0145, 0.032});
  kit::plot::title_x("Process time [ms]", {101, 0.022, 0.07});
  kit::plot::title_y("Force [kN]", {101, 0.022, 0.07});
  std::vector<std::string> texts;
  const kit::Item2d* ytitle = nullptr;
  for (const auto& it : items()) {
    if (it.kind != kit::ItemKind::text) continue;
    texts.push_back(it.text);
    if (it.text == "Force [kN]") ytitle = &it;
    // Each text item's anchor must map inside the 735 by 325 picture.
    const auto p = kit::user_to_pixel(it, it.x[0], it.y[0], {735, 325});
    EXPECT_GE(p[0], 0) << it.text;
    EXPECT_LE(p[0], 735) << it.text;
    EXPECT_GE(p[1], 0) << it.text;
    EXPECT_LE(p[1], 325) << it.text;
  }
  const std::vector<std::string> expected = {
      "0", "200", "400", "600", "800", "1000", "0", "2", "4", "6", "8", "10", "12", "Process time [ms]", "Force [kN]"};
  EXPECT_EQ(texts, expected);
  // ytitle points into the items vector, which stays valid because nothing is drawn after the
  // loop.
  ASSERT_TRUE(ytitle);
  EXPECT_EQ(ytitle->angle, 90);
  EXPECT_EQ(ytitle->font.height, 0.07);
  // Tick numbers in the numbers font.
  for (const auto& it : items()) {
    if (it.kind == kit::ItemKind::text && it.text == "200") {
      EXPECT_EQ(it.font.height, 0.032);
    }
  }
}

}  // namespace
