// The colour legend as 2D items on the headless kit: captions, name and unit, the field's extremes, the
// scale labels, the bands with their boxes, and the mark.
#include "view/legend.hpp"

#include <string>
#include <vector>

#include "contour_tables.hpp"
#include "kit/draw2d.hpp"
#include "sysio/fields.hpp"
#include "view_fixture.hpp"

namespace {

// Fixture that draws into a 180 x 600 bitmap pane and reads back the 2D items recorded for it; the
// helpers pick items by kind, a text by its exact string, or a polygon by the y of its first
// vertex.
class Legend : public ViewKit {
 protected:
  kit::Target pane{};
  core::ContourColourScales tables = contour_tables::make();
  void SetUp() override {
    ViewKit::SetUp();
    // Each SetUp creates and selects a new bitmap target, so items() sees only what this test
    // drew.
    pane = kit::Target{kit::Target::bitmap, kit::create_bitmap(180, 600), 0};
    kit::select_target(pane);
  }
  const std::vector<kit::Item2d>& items() const { return kit::find_picture(pane)->items; }
  std::vector<const kit::Item2d*> of(kit::ItemKind k) const {
    std::vector<const kit::Item2d*> out;
    for (const auto& it : items())
      if (it.kind == k) out.push_back(&it);
    return out;
  }
  const kit::Item2d* text(const std::string& t) const {
    for (const auto& it : items())
      if (it.kind == kit::ItemKind::text && it.text == t) return &it;
    return nullptr;
  }
  // The filled box of the bar area whose bottom is at y (nullptr if none).
  const kit::Item2d* box_at(double y) const {
    // A band polygon's y[0] is its bottom edge, so a bottom y identifies one bar box; the 1e-12
    // tolerance absorbs rounding in the band arithmetic.
    for (const auto* it : of(kit::ItemKind::polygon))
      if (std::abs(it->y[0] - y) < 1e-12) return it;
    return nullptr;
  }
  static void expect_area(const kit::Item2d& it, kit::Box want) {
    EXPECT_EQ(it.area.x1, want.x1);
    EXPECT_EQ(it.area.y1, want.y1);
    EXPECT_EQ(it.area.x2, want.x2);
    EXPECT_EQ(it.area.y2, want.y2);
  }
};

// Areas in pane fractions: the bar takes the left 0.38 of the width and the text area the rest;
// each item's clipping area is checked against one of these.
const kit::Box whole{0, 0, 1, 1}, bar{0, 0, 0.38, 1}, text_area{0.38, 0, 1, 1};

TEST_F(Legend, CaptionsExtremesAndScaleLabels) {
  // The unit carries 255 trailing blanks; the expected text "K" shows they are trimmed before
  // drawing.
  const std::string unit = "K" + std::string(255, ' ');
  view::draw_colour_legend(tables, "Temperature", unit, 1, 0, 0, 80, 95.5f, 0, -3);
  EXPECT_EQ(items().front().kind, kit::ItemKind::clear);
  struct Placed {
    std::string text;
    double x, y;
    kit::Box area;
  };
  // The captions sit 0.03 apart, from 0.65 up to 0.74, and each value shares its caption's height.
  std::vector<Placed> want = {{"Unit:", 0.03, 0.71, whole},
                              {"Max:", 0.03, 0.68, whole},
                              {"Min:", 0.03, 0.65, whole},
                              {"Temperature", 0.03, 0.74, whole},
                              {" -0.3000E+01", 0.38, 0.65, text_area},
                              {"  0.9550E+02", 0.38, 0.68, text_area},
                              {"K", 0.38, 0.71, text_area}};
  const char* labels[9] = {"  0.0000E+00", "  0.1000E+02", "  0.2000E+02", "  0.3000E+02", "  0.4000E+02",
                           "  0.5000E+02", "  0.6000E+02", "  0.7000E+02", "  0.8000E+02"};
  // Consecutive labels are 0.066875 apart, the first 0.0065 above the bar bottom at 0.0321625.
  const double label_y[9] = {0.0386625, 0.1055375, 0.1724125, 0.2392875, 0.3061625,
                             0.3730375, 0.4399125, 0.5067875, 0.5736625};
  for (int k = 0; k < 9; ++k) want.push_back({labels[k], 0.38, label_y[k], text_area});
  for (const auto& w : want) {
    const kit::Item2d* t = text(w.text);
    ASSERT_NE(t, nullptr) << '"' << w.text << '"';
    EXPECT_DOUBLE_EQ(t->x[0], w.x) << w.text;
    EXPECT_NEAR(t->y[0], w.y, 1e-12) << w.text;
    expect_area(*t, w.area);
    // Texts of the text area are centred on their position, so that a label stays inside the pane.
    EXPECT_EQ(t->just, w.area.x1 == 0 ? kit::Justify::left : kit::Justify::centre) << w.text;
    EXPECT_EQ(t->colour, 0u) << w.text;
    EXPECT_EQ(t->font.family, 1);
    EXPECT_DOUBLE_EQ(t->font.width, 0.08) << w.text;
    EXPECT_DOUBLE_EQ(t->font.height, 0.01) << w.text;
  }
  // Exactly the 7 captions and values plus the 9 scale labels, and no other text.
  EXPECT_EQ(of(kit::ItemKind::text).size(), want.size());

  // The labels come from the scale limits, the step added up label by label.
  std::string l[9];
  // From -1 to 1 the step is 2 / 8 = 0.25, so label 4 lands on zero and label 8 on 1.
  view::colour_legend_labels(-1, 1, l);
  EXPECT_EQ(l[0], " -0.1000E+01");
  EXPECT_EQ(l[4], "  0.0000E+00");
  EXPECT_EQ(l[8], "  0.1000E+01");
  // 273.15 + (1811 - 273.15) / 8 = 465.38125, shown with four mantissa digits as 0.4654E+03.
  view::colour_legend_labels(273.15f, 1811.0f, l);
  EXPECT_EQ(l[1], "  0.4654E+03");
}

TEST_F(Legend, LongNamesAreWrittenSmaller) {
  struct Case {
    std::string name;
    double factor;
  };
  // After trimming, the name is 16 characters long; the factors show that names longer than 11
  // characters shrink by 11 / length: 20 gives 11/20, 22 gives 0.5 and 16 gives 11/16.
  const std::string padded = "Effective strain" + std::string(240, ' ');
  for (const Case& c : {Case{"Temperature", 1.0}, Case{"Peak temperature [C]", 11.0 / 20},
                        Case{"Equivalent plastic str", 0.5}, Case{padded, 11.0 / 16}}) {
    view::draw_colour_legend(tables, c.name, "", 1, 0, 0, 1, 1, 0, 0);
    const std::string shown(sysio::trim_right(c.name));
    const kit::Item2d* t = text(shown);
    ASSERT_NE(t, nullptr) << shown;
    EXPECT_DOUBLE_EQ(t->font.width, 0.08 * c.factor) << shown;
    EXPECT_DOUBLE_EQ(t->font.height, 0.01 * c.factor) << shown;
    // The values after the name are in the normal font again.
    EXPECT_DOUBLE_EQ(text("  0.1000E+01")->font.height, 0.01);
  }
}

TEST_F(Legend, BandsAndBoxesOfTheThreeSchemes) {
  struct Case {
    int scheme, bands;
    std::uint32_t above, below;
  };
  for (const Case& c : {Case{1, 40, kit::rgb(102, 0, 0), kit::rgb(0, 0, 102)},
                        Case{2, 10, kit::rgb(0, 0, 102), kit::rgb(255, 255, 255)},
                        Case{3, 10, kit::rgb(0, 0, 0), kit::rgb(255, 255, 255)}}) {
    SCOPED_TRACE("scheme " + std::to_string(c.scheme));
    view::draw_colour_legend(tables, "Temperature", "K", c.scheme, 0, 1, 1000, 1000, 0, 0);
    const auto polys = of(kit::ItemKind::polygon);
    ASSERT_EQ(polys.size(), std::size_t(c.bands) + 2);  // the bands, then above and below
    // The bar spans 0.5465 whatever the band count; with 40 bands each band is 0.0136625 tall.
    const double h = 0.5465 / c.bands;
    double previous_top = 0.0321625;
    for (int i = 1; i <= c.bands; ++i) {
      const kit::Item2d& b = *polys[std::size_t(i - 1)];
      expect_area(b, bar);
      const double bottom = 0.0321625 + (i - 1) * h;
      EXPECT_NEAR(b.y[0], bottom, 1e-12);
      // Every band but the top one reaches 1 % of h into the next, so consecutive bands leave no
      // gap.
      EXPECT_NEAR(b.y[2], bottom + h + (i < c.bands ? 0.01 * h : 0), 1e-12);
      EXPECT_EQ(b.x, (std::vector<double>{0.3, 0.8, 0.8, 0.3}));
      EXPECT_LE(b.y[0], previous_top) << "band " << i << " leaves a gap";
      previous_top = b.y[2];
      EXPECT_EQ(b.colour, view::packed(view::band_table_colour(tables, c.scheme, i)));
    }
    EXPECT_NEAR(previous_top, 0.5786625, 1e-12);  // the top band meets the box above
    ASSERT_NE(box_at(0.5786625), nullptr);
    // The box above keeps a height of 0.0136625 for every scheme, even when the bands are 0.05465
    // tall.
    EXPECT_NEAR(box_at(0.5786625)->y[2], 0.592325, 1e-12);
    EXPECT_EQ(box_at(0.5786625)->colour, c.above);
    // The box below runs up to the bar bottom; its bottom is 0.0321625 - 0.0136625 = 0.0185.
    ASSERT_NE(box_at(0.0185), nullptr);
    EXPECT_EQ(box_at(0.0185)->colour, c.below);
  }
  // Band 1 of scheme 1 is pure blue.
  EXPECT_EQ(view::packed(view::band_table_colour(tables, 1, 1)), kit::rgb(0, 0, 255));
}

TEST_F(Legend, TheMarkShowsOnlyWhileSwitchedOn) {
  struct Case {
    int scheme, mode, on;
    const char* text;  // nullptr: no mark
    std::uint32_t colour;
  };
  // Per the cases, a mark appears only when the switch is on and the mode is 1 ("Molten") or 2
  // ("Nugget"); it is coloured in scheme 1 and black in schemes 2 and 3.
  for (const Case& c :
       {Case{1, 2, 0, nullptr, 0}, Case{1, 1, 0, nullptr, 0}, Case{1, 0, 1, nullptr, 0}, Case{1, -1, 1, nullptr, 0},
        Case{1, 1, 1, "Molten", kit::rgb(136, 0, 136)}, Case{1, 2, 1, "Nugget", kit::rgb(68, 68, 68)},
        Case{3, 1, 1, "Molten", 0}, Case{2, 2, 1, "Nugget", 0}}) {
    SCOPED_TRACE("scheme " + std::to_string(c.scheme) + " mode " + std::to_string(c.mode) + " switch " +
                 std::to_string(c.on));
    view::draw_colour_legend(tables, "Temperature", "K", c.scheme, c.mode, c.on, 1000, 1000, 0, 0);
    // The mark's box starts 0.025 above the bar top at 0.5786625 and is 0.02 tall; its text sits
    // at its middle, 0.6136625.
    const kit::Item2d* box = box_at(0.6036625);
    if (c.text == nullptr) {
      EXPECT_EQ(box, nullptr);
      EXPECT_EQ(text("Molten"), nullptr);
      EXPECT_EQ(text("Nugget"), nullptr);
      continue;
    }
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->y[2], 0.6236625, 1e-12);
    EXPECT_EQ(box->colour, c.colour);
    const kit::Item2d* t = text(c.text);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->y[0], 0.6136625, 1e-12);
    EXPECT_EQ(t->colour, 0u);
    expect_area(*t, text_area);
  }
}

}  // namespace
