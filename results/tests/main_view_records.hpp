#pragma once
// What the tests of the result views share: the records a main view context refers to, held together
// with the context over them, and a colour scheme whose forty colours all differ.
#include <array>
#include <string>

#include "core/view_state.hpp"
#include "results/main_view.hpp"

namespace results_test {

// The records stay where they are while a context made from them is in use.
struct MainViewRecords {
  core::ResultStepFields step;
  core::ResultFieldSelection field;
  core::DisplayOptions display;
  core::ViewCamera camera;
  std::string result_path, data_path, title;
  int result_view = 0, scene_kind = 0, capacity = 0;
  core::ViewMode mode = core::ViewMode::splash;
  bool curve_panel = false;
  std::array<int, 2> panes{0, 0};

  results::MainViewContext context() {
    return {step,        field,      display, camera,      result_path, data_path, title,
            result_view, scene_kind, mode,    curve_panel, panes,       capacity};
  }
};

// Forty clearly different colours for the colour scheme, a blue-to-red ramp.
inline core::ContourColourScales ramp() {
  core::ContourColourScales t;
  for (int c = 0; c < 3; ++c) {
    t.colour[std::size_t(c)].create({40}, 0);
    t.mono[std::size_t(c)].create({16}, 0);
    t.grey[std::size_t(c)].create({16}, 0);
  }
  for (int i = 1; i <= 40; ++i) {
    t.colour[0](i) = 6 * i;               // red
    t.colour[1](i) = 120 + (i % 2) * 60;  // green alternates so that neighbours differ
    t.colour[2](i) = 255 - 6 * i;         // blue
  }
  return t;
}

}  // namespace results_test
