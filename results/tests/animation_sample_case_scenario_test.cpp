// The animation over steps the calculation module wrote, in the whole program, headless: the type-1
// sample case run for twelve steps, its data file opened (the process-curve view opens), "Show result",
// a distribution, then "Animations..." played, stepped and saved as images, and closed again.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/message.hpp"
#include "kit/image.hpp"
#include "results/animation.hpp"
#include "sample_cases.hpp"
#include "scenario/program.hpp"
#include "sysio/test_programs.hpp"

namespace {

namespace fs = std::filesystem;
namespace hl = kit::headless;
namespace rsf = formats::result_step_file;
using namespace results;

constexpr int D = animation_dialog;

int run_module(const fs::path& folder, const std::string& test) {
  return test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string(), test);
}

class AnimationSampleCase : public ::testing::Test {
 protected:
  void SetUp() override {
    p.start();
    data = tamrek3_testing::write_sample_case(p.folder() / "Work", "weld", {}).string();
    tamrek3_testing::write_start_file(p.folder(), data);
    ASSERT_EQ(run_module(p.folder(), "steps:12"), 0);
    for (int n = 0; n <= 100; ++n)
      if (fs::exists(step_path(n))) steps.push_back(n);
  }
  std::string step_path(int n) { return p.path("Work/weld_fem" + std::to_string(n) + ".r3d"); }
  // The temperature a frame shows for node q of step n: its file value - 273, not below the room.
  float shown_temperature(int n, int q) {
    rsf::Content c;
    EXPECT_TRUE(rsf::read(step_path(n), c).ok());
    std::size_t i = std::size_t(q - 1);
    if (!c.node_positions.empty())
      i = std::size_t(std::find(c.node_positions.begin(), c.node_positions.end(), q) - c.node_positions.begin());
    const double v = static_cast<double>(c.temperature.at(i)) - 273.0;
    return static_cast<float>(std::max<double>(p.app().result_step.room_temperature, v));
  }
  std::vector<int> puts_from(std::size_t first) {
    std::vector<int> out;
    const auto& puts = p.field(D, anim_step).puts;
    for (std::size_t i = first; i < puts.size(); ++i) out.push_back(std::stoi(puts[i]));
    return out;
  }
  std::vector<std::string> folder(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(p.folder() / "Work" / name)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  scenario::Program p;
  std::string data;
  std::vector<int> steps;  // the saved steps, ascending
};

TEST_F(AnimationSampleCase, PlaysStepsSavesImagesAndGivesTheStepBack) {
  ASSERT_GE(steps.size(), 4u);
  shell::AppState& a = p.app();
  p.answer_file(data);
  p.menu(6150);
  ASSERT_TRUE(p.shown(103));
  p.click(103, 6352);  // "Show result": the step the view marks
  ASSERT_EQ(a.loop.scene_active, 1);
  p.menu(40069);  // "Temperature distribution"
  ASSERT_EQ(p.boxes().size(), 0u);
  int loaded = 0;
  float time = 0;
  loaded_step_of(a.paths.result_file, loaded, time);

  const core::ResultStepFields step = a.result_step;
  const core::ResultFieldSelection field = a.result_field;
  const core::DisplayOptions display = a.display;
  const int quantity = a.loop.display_kind, kind = a.loop.result_mode;
  const int N = a.result_step.node_count;
  const std::size_t first_put = p.field(D, anim_step).puts.size();
  const int last = steps.back();

  // Opening: the lists, the loaded step, the range of the tool process file.
  hl::then([&] {
    EXPECT_TRUE(p.shown(D));
    EXPECT_EQ(p.field(D, anim_quantity).items.size(), 8u);
    EXPECT_EQ(p.field(D, anim_quantity).value, 2);  // "Deformation only": a newly opened step
    EXPECT_EQ(p.text(D, anim_step), std::to_string(loaded));
    EXPECT_EQ(p.field(D, anim_strength_test).state, kit::fs_disabled);
    EXPECT_EQ(p.field(D, anim_scale_min).state, kit::fs_disabled);
    hl::select(D, anim_quantity, 3);  // "Temperature"
  });
  hl::then([&] {
    EXPECT_EQ(a.result_field.legend_name, "Temperature");
    EXPECT_EQ(p.field(D, anim_scale_min).state, kit::fs_enabled);
    hl::click(D, anim_first);
    hl::click(D, anim_play);
  });
  // Play: each frame's Step field and a node's value as its file gives it.
  for (std::size_t k = 1; k < steps.size(); ++k) {
    hl::then([&, k] {
      SCOPED_TRACE(steps[k]);
      EXPECT_EQ(p.text(D, anim_step), std::to_string(steps[k]));
      for (int q : {1, N / 2, N}) EXPECT_FLOAT_EQ(a.result_field.display_values(q), shown_temperature(steps[k], q));
    });
  }
  hl::then([&] {
    hl::click(D, anim_stop);
    hl::click(D, anim_first);
    hl::step_spin(D, anim_speed, 2);
    hl::click(D, anim_play);
    hl::idle(2);
  });
  hl::then([&] {
    hl::click(D, anim_stop);
    hl::step_spin(D, anim_speed, -2);  // back to 0
    hl::click(D, anim_last);
    hl::click(D, anim_previous);
    hl::select(D, anim_quantity, 6);  // "Stress"
  });
  hl::then([&] { hl::select(D, anim_component, 7); });  // "Effective"
  hl::then([&] {
    EXPECT_EQ(a.result_field.legend_name, "Stress Eff.");
    EXPECT_EQ(a.result_field.legend_unit, "[MPa]");
    rsf::Content c;
    ASSERT_TRUE(rsf::read(step_path(last), c).ok());
    EXPECT_FLOAT_EQ(a.display.colour_min, c.object_head[2 * 13]);
    EXPECT_FLOAT_EQ(a.display.colour_max, c.object_head[2 * 13 + 1]);
    hl::key(kit::key_left);
    hl::click(D, anim_save);
    hl::idle(int(steps.size()));
  });
  hl::then([&] {
    EXPECT_EQ(p.field(D, anim_close).state, kit::fs_enabled);
    EXPECT_EQ(p.field(D, anim_strength_test).state, kit::fs_disabled);  // the case has no strength test
    hl::click(D, anim_save);
    hl::idle(int(steps.size()));
  });
  // A pass stopped half-way enables the controls again, but not "Weld strength testing" of a case
  // without a strength test; choosing it anyway keeps the welding steps.
  hl::then([&] {
    hl::click(D, anim_save);
    hl::idle(1);
  });
  hl::then([&] {
    hl::click(D, anim_stop);
    hl::idle(1);
  });
  hl::then([&] {
    EXPECT_EQ(p.field(D, anim_close).state, kit::fs_enabled);
    EXPECT_EQ(p.field(D, anim_strength_test).state, kit::fs_disabled);
    kit::DialogRef{D}.put_radio(anim_strength_test);
    kit::Message m;
    m.type = kit::msg_field;  // a radio's change, as a stale click would queue it
    m.dialog = D;
    m.id = m.entered = anim_strength_test;
    kit::model::queue().push_back(m);
    hl::idle(1);
  });
  hl::then([&] {
    EXPECT_EQ(kit::DialogRef{D}.get_radio(anim_welding), 1);
    EXPECT_EQ(p.field(D, anim_quantity).items.size(), 8u);  // the welding list
  });
  hl::then([&] { hl::click(D, anim_close); });
  const core::Mat4 orientation = a.camera.orientation;
  p.menu(6266);

  // Stepping and Speed 2 (one step of every three files).
  const std::vector<int> shown = puts_from(first_put + 1);
  const std::size_t s = steps.size();
  std::vector<int> expected = {loaded};                              // "Temperature" shows the loaded step again
  for (std::size_t k = 0; k < s; ++k) expected.push_back(steps[k]);  // "|<<", then Play
  expected.push_back(steps[0]);                                      // Play wraps
  expected.push_back(steps[0]);                                      // "|<<"
  expected.push_back(steps[3 % s]);                                  // Speed 2
  expected.push_back(steps[6 % s]);
  expected.push_back(steps[9 % s]);
  expected.push_back(last);          // ">>|"
  expected.push_back(steps[s - 2]);  // "||<"
  expected.push_back(steps[s - 2]);  // "Stress"
  expected.push_back(steps[s - 2]);  // "Effective"
  ASSERT_GE(shown.size(), expected.size());
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + std::ptrdiff_t(expected.size())), expected);

  // Two passes, two folders, every step and the colour bar, each at its pane's size.
  std::vector<std::string> names;
  for (int n : steps) names.push_back("weld_" + std::to_string(n) + ".png");
  names.push_back("weld_colorbar.png");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder("Animation_1"), names);
  EXPECT_EQ(folder("Animation_2"), names);
  const kit::Size2 view = kit::target_size(kit::Target{kit::Target::pane, a.window.graphics_windows[0], 0});
  const kit::Size2 legend = kit::target_size(kit::Target{kit::Target::pane, a.window.graphics_windows[1], 0});
  for (const std::string& n : names) {
    const auto bytes = kit::read_file_bytes(p.path("Work/Animation_1/" + n));
    ASSERT_TRUE(bytes) << n;
    const auto r = kit::decode_png(*bytes);
    ASSERT_TRUE(r) << n;
    const kit::Size2 want = n == "weld_colorbar.png" ? legend : view;
    EXPECT_EQ(r->w, want.w) << n;
    EXPECT_EQ(r->h, want.h) << n;
  }

  // Closed: the step, its distribution and style as before; the camera as turned.
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.result_step.node_coords.storage(), step.node_coords.storage());
  EXPECT_EQ(a.result_step.tool_points.storage(), step.tool_points.storage());
  EXPECT_EQ(a.result_step.boundary_faces.storage(), step.boundary_faces.storage());
  EXPECT_EQ(a.result_step.contact_point_count, step.contact_point_count);
  EXPECT_EQ(a.result_field.display_values.storage(), field.display_values.storage());
  EXPECT_EQ(a.result_field.legend_name, field.legend_name);
  EXPECT_EQ(a.result_field.temperature_kind, field.temperature_kind);
  EXPECT_EQ(a.display.render_style, display.render_style);
  EXPECT_EQ(a.display.colour_max, display.colour_max);
  EXPECT_EQ(a.loop.display_kind, quantity);
  EXPECT_EQ(a.loop.result_mode, kind);
  EXPECT_NE(a.camera.orientation, orientation);
}

}  // namespace
