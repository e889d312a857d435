// The contour band tables written out band by band, as the program fills them at start-up, and the
// colour of one value worked out the long way (every band tested in order), the reference the contour
// scale is compared with.
#pragma once

#include <array>
#include <cmath>
#include <span>

#include "core/view_state.hpp"
#include "view/contours.hpp"

namespace contour_tables {

inline core::ContourColourScales make() {
  core::ContourColourScales s;
  // The colour tables get 40 bands, the mono and grey tables 16.
  for (auto& t : s.colour) t.create(40, 0);
  for (auto& t : s.mono) t.create(16, 0);
  for (auto& t : s.grey) t.create(16, 0);
  static const int colour[40][3] = {
      {0, 0, 255},   {0, 64, 255},  {0, 80, 255},  {0, 96, 255},  {0, 112, 255}, {0, 128, 255}, {0, 144, 255},
      {0, 160, 255}, {0, 176, 255}, {0, 192, 255}, {0, 208, 255}, {0, 224, 255}, {0, 240, 255}, {0, 248, 255},
      {0, 255, 255}, {0, 255, 224}, {0, 255, 192}, {0, 255, 160}, {0, 255, 128}, {0, 255, 64},  {0, 255, 0},
      {64, 255, 0},  {128, 255, 0}, {160, 255, 0}, {192, 255, 0}, {224, 255, 0}, {240, 255, 0}, {255, 255, 0},
      {255, 248, 0}, {255, 232, 0}, {255, 216, 0}, {255, 200, 0}, {255, 184, 0}, {255, 168, 0}, {255, 152, 0},
      {255, 136, 0}, {255, 120, 0}, {255, 104, 0}, {255, 88, 0},  {255, 72, 0}};
  static const int mono_rg[10] = {190, 180, 162, 139, 116, 93, 70, 46, 0, 0};
  static const int mono_b[10] = {246, 241, 236, 232, 227, 223, 218, 213, 204, 170};
  static const int grey[10] = {221, 204, 187, 170, 153, 136, 119, 102, 85, 68};
  // There is one table per channel, each indexed by band from 1.
  for (int b = 1; b <= 40; ++b)
    for (int c = 0; c < 3; ++c) s.colour[std::size_t(c)](b) = colour[b - 1][c];
  // Only bands 1 to 10 of the mono and grey tables are filled; bands 11 to 16 stay as create left
  // them.
  for (int b = 1; b <= 10; ++b) {
    // Red and green share one table in the mono scheme.
    s.mono[0](b) = s.mono[1](b) = mono_rg[b - 1];
    s.mono[2](b) = mono_b[b - 1];
    for (auto& t : s.grey) t(b) = grey[b - 1];
  }
  return s;
}

// BandColour holds blue, then green, then red, so callers write red, green, blue in order.
inline view::BandColour rgb(int r, int g, int b) { return view::BandColour{b, g, r}; }

// Every rule in its order, with nothing worked out beforehand.
inline view::BandColour literal_colour(const core::ContourColourScales& t, int scheme, int mark_mode, int mark_switch,
                                       int threshold_index, int band_count, float step, float maximum, float minimum,
                                       float value, std::span<const float> thresholds) {
  const view::BandColour black{};
  // A scheme outside 1 to 3 gives black.
  if (scheme < 1 || scheme > 3) return black;
  // A step too small next to the maximum gives one flat colour per scheme. For example, a maximum
  // of 1000 needs a step above about 0.001.
  if ((std::fabs(double(maximum)) + 1e-8) * 1e-6 > std::fabs(double(step)))
    return scheme == 1 ? rgb(0, 255, 0) : scheme == 2 ? rgb(116, 116, 227) : rgb(153, 153, 153);
  // A mark applies only for mark modes 1 or 2 with the switch on, a threshold index in range, and
  // a value at or above that threshold; schemes 2 and 3 then give black.
  if ((mark_mode == 1 || mark_mode == 2) && mark_switch == 1 && threshold_index >= 1 &&
      threshold_index <= int(thresholds.size()) && value >= thresholds[std::size_t(threshold_index - 1)]) {
    if (scheme != 1) return black;
    return mark_mode == 1 ? rgb(136, 0, 136) : rgb(68, 68, 68);
  }
  if (value < minimum) return scheme == 1 ? rgb(0, 0, 102) : rgb(255, 255, 255);
  if (value > maximum) return scheme == 1 ? rgb(102, 0, 0) : scheme == 2 ? rgb(0, 0, 102) : black;
  // Every band is widened by 0.1% of the step on each side, and the loop keeps the last match, so
  // a boundary value goes up. For example, with minimum 0, step 1 and value 2, bands 2 and 3 both
  // match, and band 3 is kept.
  const double tol = 0.001 * double(step);
  float upper = minimum;
  int band = 0;
  for (int i = 1; i <= band_count; ++i) {
    upper = upper + step;
    const float lower = upper - step;
    if (double(lower) - tol <= double(value) && double(value) < double(upper) + tol) band = i;
  }
  // A value in no band, or in a band past the table's rows, gives black.
  if (band == 0) return black;
  const auto& tab = scheme == 1 ? t.colour : scheme == 2 ? t.mono : t.grey;
  if (band > tab[0].count()) return black;
  return rgb(tab[0](band), tab[1](band), tab[2](band));
}

}  // namespace contour_tables
