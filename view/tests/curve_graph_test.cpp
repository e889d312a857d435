// The curve graph as 2D items on the headless kit: the plot rectangle and its ranges, the fonts, the
// colours of the two kinds and the three stretches of the curve.
#include "view/curve_graph.hpp"

#include <string>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/plot.hpp"
#include "view_fixture.hpp"

namespace {

class CurveGraph : public ViewKit {
 protected:
  kit::Target graph{};
  void SetUp() override {
    ViewKit::SetUp();
    graph = kit::Target{kit::Target::bitmap, kit::create_bitmap(735, 325), 0};
    kit::select_target(graph);
  }
  const std::vector<kit::Item2d>& items() const { return kit::find_picture(graph)->items; }
  // The pieces of the curve: the items drawn in width 2.
  struct Piece {
    std::vector<double> x;
    std::uint32_t colour;
    bool operator==(const Piece&) const = default;
  };
  std::vector<Piece> pieces() const {
    std::vector<Piece> out;
    for (const auto& it : items())
      if (it.line_width == 2 && it.kind != kit::ItemKind::text) out.push_back({it.x, it.colour});
    return out;
  }
  void draw(int n, int kind, int a, int b) {
    kit::reset_pictures();
    graph = kit::Target{kit::Target::bitmap, kit::create_bitmap(735, 325), 0};
    kit::select_target(graph);
    const std::vector<float> x{0, 10, 20, 30, 40}, y{0, 5, 7, 7, 2};
    view::draw_curve_graph("Time [ms]", "Current [kA]", x, y, n, {0, -1, 40, 8}, kind, a, b);
  }
};

constexpr std::uint32_t blue = kit::rgb(0, 0, 191), cyan = kit::rgb(0, 255, 255);
constexpr std::uint32_t red = kit::rgb(191, 0, 0), purple = kit::rgb(191, 0, 191);

TEST_F(CurveGraph, Stretches) {
  using P = Piece;
  struct Case {
    int n, kind, a, b;
    std::vector<Piece> want;
  };
  const std::vector<double> all{0, 10, 20, 30, 40};
  const std::vector<Case> cases = {
      {5, 1, 1, 5, {P{all, cyan}}},
      {5, 1, 0, 3, {P{all, blue}}},
      {5, 1, 3, 0, {P{all, blue}}},
      {5, 1, -2, -2, {P{all, blue}}},
      {5, 1, 3, 3, {P{{0, 10, 20}, blue}, P{{20, 20}, cyan}, P{{20, 30, 40}, blue}}},
      {5, 2, 2, 4, {P{{0, 10}, red}, P{{10, 20, 30}, purple}, P{{30, 40}, red}}},
      {1, 1, 1, 1, {P{{0, 0}, cyan}}},
      // First and last held to 1..n.
      {5, 2, 4, 9, {P{{0, 10, 20, 30}, red}, P{{30, 40}, purple}}},
      {5, 2, 7, 9, {P{all, red}, P{{40, 40}, purple}}},
      {3, 1, 1, 9, {P{{0, 10, 20}, cyan}}},
      // Another kind draws in the data set's colour; no points draw no curve; n is held to the arrays.
      {5,
       7,
       2,
       3,
       {P{{0, 10}, kit::rgb(128, 128, 255)}, P{{10, 20}, kit::rgb(128, 128, 255)},
        P{{20, 30, 40}, kit::rgb(128, 128, 255)}}},
      {0, 1, 1, 1, {}},
      {9, 1, 0, 0, {P{all, blue}}},
  };
  for (const Case& c : cases) {
    draw(c.n, c.kind, c.a, c.b);
    const auto got = pieces();
    ASSERT_EQ(got.size(), c.want.size()) << "n " << c.n << " a " << c.a << " b " << c.b;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << "n " << c.n << " a " << c.a << " b " << c.b << " piece " << i;
      EXPECT_EQ(got[i].colour, c.want[i].colour) << "n " << c.n << " a " << c.a << " b " << c.b << " piece " << i;
    }
  }
}

TEST_F(CurveGraph, RectangleRangesFontsAndTitles) {
  draw(5, 1, 0, 0);
  // The ranges come as (x min, y min, x max, y max).
  EXPECT_DOUBLE_EQ(kit::plot::to_area_x(0), 0.12);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_x(40), 0.96);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_y(-1), 0.13);
  EXPECT_DOUBLE_EQ(kit::plot::to_area_y(8), 0.96);
  int numbers = 0;
  const kit::Item2d *x_title = nullptr, *y_title = nullptr;
  for (const auto& it : items()) {
    if (it.kind != kit::ItemKind::text) {
      if (it.line_width != 2) {
        EXPECT_EQ(it.line_width, 1);  // axes and ticks
      }
      continue;
    }
    if (it.text == "Time [ms]") x_title = &it;
    if (it.text == "Current [kA]") y_title = &it;
    if (&it == x_title || &it == y_title) continue;
    ++numbers;
    EXPECT_EQ(it.font.family, 101);
    EXPECT_DOUBLE_EQ(it.font.width, 0.0145);
    EXPECT_DOUBLE_EQ(it.font.height, 0.032);
  }
  EXPECT_GE(numbers, 6);
  ASSERT_NE(x_title, nullptr);
  ASSERT_NE(y_title, nullptr);
  for (const auto* t : {x_title, y_title}) {
    EXPECT_EQ(t->colour, 0u);
    EXPECT_DOUBLE_EQ(t->font.width, 0.022);
    EXPECT_DOUBLE_EQ(t->font.height, 0.07);
  }
  EXPECT_EQ(x_title->angle, 0);
  EXPECT_EQ(y_title->angle, 90);
  // The line width is back to 1 afterwards.
  kit::draw_line(0, 0, 1, 1);
  EXPECT_EQ(items().back().line_width, 1);
}

}  // namespace
