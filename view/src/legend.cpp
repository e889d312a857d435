// The colour legend, laid out in fractions of the legend's target: the names on the left, the bar in the
// bar area (left 38 %) and the numbers in the text area (the rest). Texts of the whole target start at
// their position; texts of the text area are centred on theirs, so that a 12-character label in the
// legend's font stays inside the pane.
#include "view/legend.hpp"

#include <array>

#include "kit/draw2d.hpp"
#include "sysio/fields.hpp"
#include "view/contours.hpp"

namespace view {

namespace {

constexpr int text_family = 1;
constexpr double text_width = 0.08, text_height = 0.01;
constexpr double label_first_y = 0.0386625, label_dy = 0.066875;
constexpr double bar_bottom = 0.0321625, bar_height = 0.5465;
constexpr double box_left = 0.3, box_right = 0.8;

void use_area(double x1, double y1, double x2, double y2) {
  kit::set_area(x1, y1, x2, y2);
  kit::set_units(0, 0, 1, 1);
}

void fill_box(double y1, double y2, std::uint32_t colour) {
  const std::array<double, 4> x{box_left, box_right, box_right, box_left};
  const std::array<double, 4> y{y1, y1, y2, y2};
  kit::set_colour(colour);
  kit::fill_polygon(x, y);
}

std::string e12_4(float v) { return sysio::e(static_cast<double>(v), 12, 4); }

}  // namespace

void colour_legend_labels(float scale_min, float scale_max, std::string (&labels)[9]) {
  const float step = (scale_max - scale_min) / 8.0f;
  float v = scale_min;
  for (int k = 0; k <= 8; ++k) {
    labels[k] = e12_4(v);
    v = v + step;
  }
}

void draw_colour_legend(const core::ContourColourScales& tables, std::string_view name, std::string_view unit,
                        int scheme, int mark_mode, int mark_switch, float scale_max, float field_max, float scale_min,
                        float field_min) {
  // Whole target: the captions and the name.
  use_area(0, 0, 1, 1);
  kit::clear_area();
  kit::set_colour(0);
  kit::set_font(text_family, text_width, text_height);
  kit::draw_text(0.03, 0.71, "Unit:");
  kit::draw_text(0.03, 0.68, "Max:");
  kit::draw_text(0.03, 0.65, "Min:");
  const std::string_view shown_name = sysio::trim_right(name);
  const std::size_t length = shown_name.size();
  if (length >= 12) {
    const double f = 11.0 / static_cast<double>(length);
    kit::set_font(text_family, text_width * f, text_height * f);
  }
  kit::draw_text(0.03, 0.74, shown_name);

  // Text area: the field's extremes, the unit and the scale labels.
  use_area(0.38, 0, 1, 1);
  kit::set_font(text_family, text_width, text_height);
  kit::draw_text(0.38, 0.65, e12_4(field_min), kit::Justify::centre);
  kit::draw_text(0.38, 0.68, e12_4(field_max), kit::Justify::centre);
  kit::draw_text(0.38, 0.71, unit, kit::Justify::centre);
  std::string labels[9];
  colour_legend_labels(scale_min, scale_max, labels);
  for (int k = 0; k <= 8; ++k) kit::draw_text(0.38, label_first_y + k * label_dy, labels[k], kit::Justify::centre);

  // Bar area: the bands, each but the top one reaching 1 % of a band into the next so no seam shows.
  use_area(0, 0, 0.38, 1);
  const int bands = scheme_band_count(scheme);
  const double h = bar_height / bands;
  for (int i = 1; i <= bands; ++i) {
    const double y1 = bar_bottom + (i - 1) * h;
    const double y2 = y1 + h + (i < bands ? 0.01 * h : 0.0);
    fill_box(y1, y2, packed(band_table_colour(tables, scheme, i)));
  }
  fill_box(0.5786625, 0.592325, packed(above_scale_colour(scheme)));
  fill_box(0.0185, 0.0321625, packed(below_scale_colour(scheme)));

  // The mark, only while it is switched on.
  if ((mark_mode == 1 || mark_mode == 2) && mark_switch == 1) {
    use_area(0.38, 0, 1, 1);
    kit::set_colour(0);
    kit::set_font(text_family, text_width, text_height);
    kit::draw_text(0.38, 0.6136625, mark_mode == 1 ? "Molten" : "Nugget", kit::Justify::centre);
    use_area(0, 0, 0.38, 1);
    fill_box(0.6036625, 0.6236625, packed(mark_colour(scheme, mark_mode)));
  }
  use_area(0, 0, 1, 1);
}

}  // namespace view
