// The animation in the whole program, headless: a small case's steps on show through "Show result", then
// "Animations..." driven by scripted messages and idle polls: the opening and its refusals, frames placed
// by node number, playback and the step buttons, Speed, saved images and the end that gives the main
// window its step back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "animation_family.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/headless.hpp"
#include "kit/image.hpp"
#include "results/animation.hpp"
#include "results/main_view.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "shell/main_view_context.hpp"
#include "view/camera.hpp"

namespace {

namespace fs = std::filesystem;
namespace hl = kit::headless;
using namespace results;
using anim_test::FamilySpec;

constexpr int D = animation_dialog;

// The pauses the dialog asked for, and the dialog run with them recorded instead of slept.
std::vector<int>& sleeps() {
  static std::vector<int> s;
  return s;
}

int animation_with_clock(shell::AppState& app, int, int) {
  results::MainViewContext c = shell::main_view_context(app);
  AnimationContext a{c,
                     app.loop.display_kind,
                     app.loop.animation_component,
                     app.loop.result_mode,
                     app.loop.cursor_x,
                     app.loop.previous_x,
                     app.loop.cursor_y,
                     app.loop.previous_y,
                     [](int ms) { sleeps().push_back(ms); }};
  run_animation_dialog(a);
  return 0;
}

class AnimationScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    sleeps().clear();
    shell::register_handler(p.app(), core::Handler::animation, &animation_with_clock);
    p.start();
  }
  // The case "weld" in Work with the given step files; the range ends at `last`.
  void family(const std::vector<int>& steps, int last, FamilySpec spec = {}) {
    data = anim_test::write_family(p.folder() / "Work", "weld", spec, steps, last);
    p.app().paths.data_file = data;
  }
  std::string step_path(int n) { return p.path("Work/weld_fem" + std::to_string(n) + ".r3d"); }
  void show(int n) {
    p.app().paths.result_file = step_path(n);
    const std::size_t boxes = p.boxes().size();
    kit::DialogRef{103}.show();
    p.click(103, 6352);
    ASSERT_EQ(p.boxes().size(), boxes);
    ASSERT_EQ(p.app().loop.scene_active, 1);
  }
  // The steps the Step field showed after the opening's.
  std::vector<int> shown() {
    std::vector<int> out;
    const auto& puts = p.field(D, anim_step).puts;
    for (std::size_t i = first_put; i < puts.size(); ++i) out.push_back(std::stoi(puts[i]));
    return out;
  }
  // Runs "Animations..." through the scripted steps; the last one should close the dialog.
  void animate() {
    first_put = p.field(D, anim_step).puts.size() + 1;  // the opening puts the loaded step
    p.menu(6266);
  }
  static void click(int id) { hl::click(D, id); }
  bool enabled(int id) { return p.field(D, id).state == kit::fs_enabled; }
  std::vector<std::string> images(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(p.folder() / "Work" / folder)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }

  scenario::Program p;
  std::string data;
  std::size_t first_put = 0;
};

TEST_F(AnimationScenario, OpeningFillsTheListsAndTheRange) {
  FamilySpec spec;
  spec.test_steps = {20, 21, 22};
  family({0, 1, 2, 3}, 3, spec);
  show(2);
  p.app().loop.animation_component = 9;
  p.app().loop.display_kind = 7;  // stress: a component list, clamped to its last entry
  hl::then([&] {
    EXPECT_TRUE(p.shown(D));
    EXPECT_EQ(p.field(D, anim_quantity).items.size(), 8u);
    EXPECT_EQ(p.field(D, anim_quantity).value, 6);
    EXPECT_EQ(p.field(D, anim_component).items.size(), 8u);
    EXPECT_EQ(p.field(D, anim_component).value, 8);
    EXPECT_EQ(p.field(D, anim_component).items[7], "Average");
    EXPECT_EQ(p.text(D, anim_step), "2");
    EXPECT_EQ(p.text(D, anim_time), "2.00");
    EXPECT_TRUE(enabled(anim_strength_test));
    EXPECT_TRUE(enabled(anim_scale_min));
    click(anim_close);
  });
  animate();
  EXPECT_FALSE(p.shown(D));
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(p.app().loop.display_kind, 7);
  EXPECT_EQ(p.app().loop.animation_component, 9);
}

TEST_F(AnimationScenario, OpeningRefusals) {
  struct Case {
    const char* what;
    std::string data;  // relative to Work; empty: the family's
    bool remove_tool_file, strength_results, no_numbers;
  };
  const Case cases[] = {
      {"a data file without extension", "weld", false, false, false},
      {"no tool process file", "", true, false, false},
      {"strength results without a strength-test file", "", false, true, false},
      {"a loaded step without node numbers", "", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FamilySpec spec;
    spec.node_numbers = !c.no_numbers;
    family({0, 1}, 1, spec);
    show(1);
    if (c.remove_tool_file) fs::remove(p.path("Work/weld_1.tfc"));
    if (!c.data.empty()) p.app().paths.data_file = p.path("Work/" + c.data);
    p.app().loop.result_mode = c.strength_results ? 2 : 1;
    const core::ResultStepFields before = p.app().result_step;
    const std::size_t boxes = p.boxes().size();
    animate();
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    EXPECT_EQ(p.boxes().back().text, "No data available");
    EXPECT_EQ(p.boxes().back().title, "Animation...");
    EXPECT_FALSE(p.shown(D));
    EXPECT_EQ(p.app().result_step.node_coords.storage(), before.node_coords.storage());
    EXPECT_EQ(p.app().loop.result_mode, c.strength_results ? 2 : 1);
    p.app().loop.result_mode = 1;
  }
}

TEST_F(AnimationScenario, WeldingWithoutStrengthTestFileAndDamageFactorShownAsDeformation) {
  family({0, 1}, 1);
  show(0);
  p.app().loop.display_kind = 2;
  hl::then([&] {
    EXPECT_FALSE(enabled(anim_strength_test));
    EXPECT_EQ(p.field(D, anim_quantity).value, 2);  // "Deformation only"
    EXPECT_FALSE(enabled(anim_component));
    EXPECT_FALSE(enabled(anim_scale_min));
    EXPECT_EQ(p.text(D, anim_scale_max), "0.0000E+00");
    click(anim_close);
  });
  animate();
  EXPECT_EQ(p.app().loop.display_kind, 2);
}

TEST_F(AnimationScenario, PlayAndTheStepButtonsWalkTheExistingFiles) {
  family({0, 5, 10}, 12);
  show(0);
  hl::then([&] {
    click(anim_play);
    hl::idle(4);
  });
  hl::then([&] {
    click(anim_stop);
    click(anim_first);
    click(anim_previous);
    click(anim_last);
    click(anim_first);
    click(anim_next);
  });
  hl::then([&] { click(anim_close); });
  animate();
  EXPECT_EQ(shown(), (std::vector<int>{5, 10, 0, 5, 10, 0, 10, 10, 0, 5}));
}

// While the dialog runs its loop, playing or not, the commands that would take the main window from the
// case (the libraries, New, Open) do not get past it: after Close the step is on show, nothing else opened.
TEST_F(AnimationScenario, CommandsThatWouldCloseTheCaseDoNotGetPastTheDialog) {
  family({0, 5, 10}, 12);
  show(0);
  hl::then([&] {
    click(anim_play);
    for (int command : {40060, 40002, 6149, 6150}) hl::menu(command);
    hl::idle(2);
  });
  hl::then([&] {
    EXPECT_TRUE(p.shown(D));
    click(anim_stop);
    hl::menu(40060);
  });
  hl::then([&] { click(anim_close); });
  animate();
  EXPECT_FALSE(p.shown(D));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_TRUE(p.choosers().empty());
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_EQ(p.app().loop.scene_active, 1);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::main_view);
}

TEST_F(AnimationScenario, SpeedPassesOverFilesAcrossTheWrapAndNegativeSpeedPauses) {
  std::vector<int> all;
  for (int n = 0; n <= 12; ++n) all.push_back(n);
  family(all, 12);
  show(0);
  hl::then([&] {
    hl::step_spin(D, anim_speed, 2);
    click(anim_play);
    hl::idle(5);
  });
  hl::then([&] {
    EXPECT_TRUE(sleeps().empty());
    click(anim_stop);
    hl::step_spin(D, anim_speed, -6);  // -4
    click(anim_play);
    hl::idle(25);  // the polls of two pauses of 12 slices and one between the cycles
  });
  hl::then([&] { click(anim_close); });
  animate();
  EXPECT_EQ(shown(), (std::vector<int>{3, 6, 9, 12, 2, 5, 6, 7}));
  // 600 ms before each of the two steps, in slices of at most 50 ms.
  EXPECT_EQ(sleeps().size(), 24u);
  EXPECT_TRUE(std::all_of(sleeps().begin(), sleeps().end(), [](int ms) { return ms == 50; }));
}

TEST_F(AnimationScenario, SpeedStaysWithinItsRange) {
  family({0, 1}, 1);
  show(0);
  hl::then([&] {
    hl::type_text(D, anim_speed, "-90");
    hl::leave(D, anim_speed, anim_play);
    click(anim_play);
  });
  hl::then([&] { click(anim_close); });
  animate();
  // Typed values outside -20..50 are not taken: the pace stays that of Speed 0.
  EXPECT_TRUE(sleeps().empty());
}

TEST_F(AnimationScenario, FramesPlaceNodesByTheirNumbersAndConvertTheQuantity) {
  FamilySpec spec;
  spec.shuffle_odd = true;
  family({0, 1, 2, 3}, 3, spec);
  show(0);
  shell::AppState& a = p.app();
  const int N = a.result_step.node_count;
  auto check = [&](int step) {
    SCOPED_TRACE(step);
    const float room = a.result_step.room_temperature;
    for (int q : {1, 2, N}) {
      const double t = anim_test::temperature_of(step, q) - 273.0;
      EXPECT_FLOAT_EQ(a.result_field.display_values(q), static_cast<float>(std::max<double>(room, t)));
      EXPECT_FLOAT_EQ(a.result_step.node_coords(1, q), anim_test::x_of(spec, step, q));
    }
  };
  hl::then([&] {
    hl::select(D, anim_quantity, 3);  // "Temperature": the current step again
  });
  hl::then([&] {
    check(0);
    EXPECT_EQ(a.result_field.legend_name, "Temperature");
    EXPECT_EQ(a.result_field.temperature_kind, 1);
    click(anim_next);
  });
  hl::then([&] {
    check(1);
    click(anim_next);
  });
  hl::then([&] {
    check(2);
    click(anim_next);
  });
  hl::then([&] {
    check(3);
    click(anim_close);
  });
  animate();
  EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(AnimationScenario, QuantitiesAndComponentsConvertTheirValues) {
  FamilySpec spec;
  spec.shuffle_odd = true;
  family({0, 1}, 1, spec);
  show(0);
  shell::AppState& a = p.app();
  struct Case {
    int index, component;  // welding list index, component entry (0: none)
    const char* legend;
    double (*expected)(int step, int q);
    int code;
  };
  const Case cases[] = {
      {1, 0, "Peak temp.", [](int s, int q) { return anim_test::peak_of(s, q) - 273.0; }, 2},
      {5, 2, "Velocity Y", [](int s, int q) { return anim_test::velocity_of(s, q, 2); }, 0},
      {6, 7, "Stress Eff.", [](int s, int q) { return anim_test::stress_of(s, q, 7); }, 0},
      {8, 8, "Strain rate Vol.", [](int s, int q) { return anim_test::strain_rate_of(s, q, 8); }, 0},
  };
  for (const Case& c : cases) {
    hl::then([c] { hl::select(D, anim_quantity, c.index); });
    hl::then([c] {
      if (c.component > 0) hl::select(D, anim_component, c.component);
      click(anim_next);  // step 1, stored in reversed order
    });
    hl::then([&a, c] {
      SCOPED_TRACE(c.legend);
      EXPECT_EQ(a.result_field.legend_name, c.legend);
      EXPECT_EQ(a.result_field.temperature_kind, c.code);
      for (int q : {1, 5, a.result_step.node_count})
        EXPECT_FLOAT_EQ(a.result_field.display_values(q), static_cast<float>(c.expected(1, q)));
      click(anim_previous);
    });
  }
  hl::then([&] { click(anim_close); });
  animate();
}

TEST_F(AnimationScenario, DamageFactorOfStrengthTestingAndTheRangeTable) {
  FamilySpec spec;
  spec.test_steps = {1, 2};
  family({0, 1, 2}, 0, spec);
  show(0);
  shell::AppState& a = p.app();
  a.display.max_melting_point_on = true;
  hl::then([&] {
    click(anim_strength_test);  // the reference step is the last of 1..2; it is shown at once
  });
  hl::then([&] {
    EXPECT_EQ(p.field(D, anim_quantity).items.size(), 9u);
    hl::select(D, anim_quantity, 2);  // "Damage factor"
  });
  hl::then([&] {
    // Range row 2 is 0.9 .. 0.99 of relative density: 1 - 0.99 = 0.01 lies below 0.015.
    EXPECT_FLOAT_EQ(a.display.colour_max, 1.0f - 0.9f);
    EXPECT_FLOAT_EQ(a.display.colour_min, 0.0f);
    // The current step is the first of the range.
    for (int q : {1, 7, a.result_step.node_count}) {
      const double d = 1.0 - static_cast<double>(static_cast<float>(anim_test::density_of(1, q)));
      EXPECT_FLOAT_EQ(a.result_field.display_values(q), d < 0.015 ? 0.0f : static_cast<float>(d));
    }
    hl::select(D, anim_quantity, 4);  // "Temperature": 200 .. 1873 K, melting points 1400 and 1425
  });
  hl::then([&] {
    EXPECT_FLOAT_EQ(a.display.colour_max, 1425.0f);
    EXPECT_FLOAT_EQ(a.result_field.full_range_max, 1600.0f);
    EXPECT_FLOAT_EQ(a.display.colour_min, a.result_step.room_temperature);
    hl::select(D, anim_quantity, 1);  // "Peak temperature": 280 K floored at the room
  });
  hl::then([&] {
    EXPECT_FLOAT_EQ(a.display.colour_min, a.result_step.room_temperature);
    click(anim_reset);  // no floor after Reset
  });
  hl::then([&] {
    EXPECT_FLOAT_EQ(a.display.colour_min, 7.0f);
    click(anim_welding);
  });
  hl::then([&] {
    // Back to welding: the range 0..0, its only file step 0.
    EXPECT_EQ(p.field(D, anim_quantity).items.size(), 8u);
    click(anim_close);
  });
  animate();
  EXPECT_EQ(shown().front(), 2);  // the step shown, though playback goes on from the first step
  EXPECT_EQ(shown().back(), 0);
}

TEST_F(AnimationScenario, CloseGivesBackTheStepTheLegendAndTheStyleButKeepsTheCamera) {
  FamilySpec spec;
  spec.shuffle_odd = true;
  family({0, 1, 2, 3}, 3, spec);
  show(1);
  p.menu(40069);  // "Temperature distribution" on show
  shell::AppState& a = p.app();
  const core::ResultStepFields step = a.result_step;
  const core::ResultFieldSelection field = a.result_field;
  const core::DisplayOptions display = a.display;
  const core::Mat4 orientation = a.camera.orientation;
  hl::then([&] {
    hl::select(D, anim_quantity, 6);
    hl::key(kit::key_left);
    hl::menu(40040);  // wire
    click(anim_play);
    hl::idle(3);
  });
  hl::then([&] { click(anim_close); });
  animate();
  EXPECT_EQ(a.result_step.node_coords.storage(), step.node_coords.storage());
  EXPECT_EQ(a.result_step.reference_coords.storage(), step.reference_coords.storage());
  EXPECT_EQ(a.result_step.connectivity.storage(), step.connectivity.storage());
  EXPECT_EQ(a.result_step.tool_points.storage(), step.tool_points.storage());
  EXPECT_EQ(a.result_step.contact_point_count, step.contact_point_count);
  EXPECT_EQ(a.result_step.object_count, step.object_count);
  EXPECT_EQ(a.result_field.display_values.storage(), field.display_values.storage());
  EXPECT_EQ(a.result_field.legend_name, field.legend_name);
  EXPECT_EQ(a.result_field.temperature_kind, field.temperature_kind);
  EXPECT_EQ(a.display.colour_min, display.colour_min);
  EXPECT_EQ(a.display.colour_max, display.colour_max);
  EXPECT_EQ(a.display.render_style, display.render_style);
  EXPECT_FALSE(a.display.automatic_style);
  EXPECT_EQ(a.loop.display_kind, 3);
  EXPECT_NE(a.camera.orientation, orientation);
  EXPECT_EQ(a.loop.scene_content, 0);
}

TEST_F(AnimationScenario, SavingWritesEachStepAndTheColourBarIntoANewFolder) {
  std::vector<int> all;
  for (int n = 0; n <= 12; ++n) all.push_back(n);
  family(all, 12);
  show(0);
  hl::then([&] { hl::select(D, anim_quantity, 3); });
  hl::then([&] {
    click(anim_save);
    hl::idle(12);
  });
  hl::then([&] {
    EXPECT_TRUE(enabled(anim_close));
    EXPECT_TRUE(enabled(anim_scale_min));
    click(anim_play);
    click(anim_save);  // while playing: a second folder, then playing again
    hl::idle(13);
  });
  hl::then([&] { click(anim_close); });
  animate();
  std::vector<std::string> expected;
  for (int n = 0; n <= 12; ++n) expected.push_back("weld_" + std::to_string(n) + ".png");
  expected.push_back("weld_colorbar.png");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(images("Animation_1"), expected);
  EXPECT_EQ(images("Animation_2"), expected);
  const kit::Size2 size = kit::target_size(kit::Target{kit::Target::pane, p.app().window.graphics_windows[0], 0});
  const auto png = kit::png_size(p.path("Work/Animation_1/weld_4.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->w, size.w);
  EXPECT_EQ(png->h, size.h);
  const auto bytes = kit::read_file_bytes(p.path("Work/Animation_1/weld_colorbar.png"));
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(kit::decode_png(*bytes));
}

TEST_F(AnimationScenario, SavingPassesAndTheirEnds) {
  struct Case {
    const char* what;
    std::vector<int> files;
    int last, speed;
    int pre_folders;           // Animation_1 .. Animation_<n> there before
    std::vector<int> written;  // frame images
    bool colour_bar;
    const char* folder;
  };
  const Case cases[] = {
      {"the last step of the range has no file",
       {0, 2, 4, 6, 8, 10},
       12,
       0,
       0,
       {0, 2, 4, 6, 8, 10},
       true,
       "Animation_1"},
      {"three files at Speed 5 never land on the last", {0, 1, 2}, 2, 5, 0, {0}, false, "Animation_1"},
      {"nine folders there already", {0, 1}, 1, 0, 9, {0, 1}, true, "Animation_10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(p.folder() / "Work");
    family(c.files, c.last);
    show(c.files.front());
    for (int k = 1; k <= c.pre_folders; ++k)
      fs::create_directories(p.folder() / "Work" / ("Animation_" + std::to_string(k)));
    hl::then([&] {
      hl::select(D, anim_quantity, 3);
      if (c.speed != 0) hl::step_spin(D, anim_speed, c.speed);
    });
    hl::then([&] {
      click(anim_save);
      hl::idle(2 * int(c.files.size()) + 4);
    });
    hl::then([&] {
      EXPECT_TRUE(enabled(anim_close));
      EXPECT_TRUE(enabled(anim_save));
      click(anim_close);
    });
    animate();
    std::vector<std::string> expected;
    for (int n : c.written) expected.push_back("weld_" + std::to_string(n) + ".png");
    if (c.colour_bar) expected.push_back("weld_colorbar.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(images(c.folder), expected);
  }
}

TEST_F(AnimationScenario, StopAndFailuresEndAPassWithEveryControlEnabled) {
  std::vector<int> all;
  for (int n = 0; n <= 8; ++n) all.push_back(n);
  family(all, 8);
  show(0);
  hl::then([&] { hl::select(D, anim_quantity, 3); });
  hl::then([&] {
    click(anim_save);
    hl::idle(2);
  });
  hl::then([&] {
    EXPECT_FALSE(enabled(anim_close));
    EXPECT_FALSE(enabled(anim_play));
    EXPECT_TRUE(enabled(anim_stop));
    click(anim_stop);
  });
  hl::then([&] {
    EXPECT_TRUE(enabled(anim_close));
    EXPECT_FALSE(enabled(anim_component));  // temperature has no components
    click(anim_save);
  });
  hl::then([&] {
    // An image that cannot be written: its name is taken by a folder.
    fs::create_directories(p.folder() / "Work/Animation_2/weld_1.png");
    hl::idle(1);
  });
  hl::then([&] {
    EXPECT_TRUE(enabled(anim_close));
    // A folder that cannot be made: its name is taken by a file.
    std::ofstream(p.path("Work/Animation_3")) << "x";
    click(anim_save);
  });
  hl::then([&] { click(anim_close); });
  animate();
  EXPECT_EQ(images("Animation_1"), (std::vector<std::string>{"weld_0.png", "weld_1.png", "weld_2.png"}));
  EXPECT_EQ(images("Animation_2"), (std::vector<std::string>{"weld_0.png", "weld_1.png"}));  // the folder
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[0].text, "The image file could not be written:\n" + p.path("Work/Animation_2/weld_1.png") +
                                   "\nThe name is that of a folder");
  EXPECT_EQ(p.boxes()[0].title, "Animation...");
  EXPECT_EQ(p.boxes()[1].text,
            "The folder could not be created:\n" + p.path("Work/Animation_3") + "\nThe name is that of a file");
  EXPECT_FALSE(fs::exists(p.folder() / "Work/Animation_4"));
}

// A frame that cannot be written names the file and, on a line of its own, the cause, as the image
// export of the View menu does: a read-only file under the frame's name, the pass's folder made
// read-only, the folder gone (the last pass: the next one would make it again). The superuser writes
// into a read-only folder: then that pass simply runs to its end.
TEST_F(AnimationScenario, AFrameThatCannotBeWrittenNamesTheCause) {
  family({0, 1, 2}, 2);
  show(0);
  const std::string locked = p.path("Work/Animation_1/weld_1.png");
  const fs::path closed = p.folder() / "Work/Animation_2", gone = p.folder() / "Work/Animation_3";
  bool folder_refuses = true;
  // A pass started, and `spoil` done once its first frame is written: the next cycle writes the second.
  auto after_first_frame = [](std::function<void()> spoil) {
    hl::then([] { click(anim_save); });
    hl::then(spoil);
  };
  after_first_frame([&] {
    std::ofstream(locked) << "old";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  });
  after_first_frame([&] {
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
    folder_refuses = ::access(closed.c_str(), W_OK) != 0;
    if (!folder_refuses) hl::idle(1);  // the last frame, which ends the pass
  });
  after_first_frame([&] { fs::remove_all(gone); });
  hl::then([&] {
    EXPECT_TRUE(enabled(anim_close));
    click(anim_close);
  });
  animate();
  fs::permissions(closed, fs::perms::owner_all);
  std::vector<std::string> want = {"The image file could not be written:\n" + locked + "\nThe file is read-only"};
  if (folder_refuses)
    want.push_back("The image file could not be written:\n" + (closed / "weld_1.png").string() +
                   "\nThe folder takes no new files (permission denied): " + closed.string());
  want.push_back("The image file could not be written:\n" + (gone / "weld_1.png").string() +
                 "\nThe folder does not exist: " + gone.string());
  std::vector<std::string> texts;
  for (const auto& b : p.boxes()) {
    texts.push_back(b.text);
    EXPECT_EQ(b.title, "Animation...");
  }
  EXPECT_EQ(texts, want);
  std::ifstream kept(locked);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
  const std::vector<std::string> kept_frames = folder_refuses
                                                   ? std::vector<std::string>{"weld_0.png"}
                                                   : std::vector<std::string>{"weld_0.png", "weld_1.png", "weld_2.png"};
  EXPECT_EQ(images("Animation_2"), kept_frames);
}

// A pass whose folder cannot be made names the cause below the folder, in the words of the image
// export: the data file's folder made read-only (left out for the superuser, who writes into it all
// the same), then gone. No pass starts, and the dialog stays usable.
TEST_F(AnimationScenario, AFolderThatCannotBeMadeNamesTheCause) {
  family({0, 1}, 1);
  show(0);
  const fs::path work = p.folder() / "Work", away = p.folder() / "Away";
  bool folder_refuses = false;
  hl::then([&] {
    fs::permissions(work, fs::perms::owner_read | fs::perms::owner_exec);
    folder_refuses = ::access(work.c_str(), W_OK) != 0;
    if (folder_refuses) click(anim_save);
  });
  hl::then([&] {
    fs::permissions(work, fs::perms::owner_all);
    fs::rename(work, away);
    click(anim_save);
  });
  hl::then([&] {
    EXPECT_TRUE(enabled(anim_close));
    EXPECT_TRUE(enabled(anim_save));
    click(anim_close);
  });
  animate();
  const std::string folder = (work / "Animation_1").string();
  std::vector<std::string> want;
  if (folder_refuses)
    want.push_back("The folder could not be created:\n" + folder +
                   "\nThe folder takes no new files (permission denied): " + work.string());
  want.push_back("The folder could not be created:\n" + folder + "\nThe folder does not exist: " + work.string());
  std::vector<std::string> texts;
  for (const auto& b : p.boxes()) {
    texts.push_back(b.text);
    EXPECT_EQ(b.title, "Animation...");
  }
  EXPECT_EQ(texts, want);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(away))
    if (e.path().filename().string().rfind("Animation", 0) == 0) left.push_back(e.path().filename());
  EXPECT_TRUE(left.empty());
}

TEST_F(AnimationScenario, FramesCutOrOfAnotherMeshWhilePlayingArePassedOver) {
  family({0, 1, 2, 3, 4, 5}, 5);
  FamilySpec other;
  other.mesh.nx = 4;
  anim_test::write_family(p.folder() / "Work" / "other", "weld", other, {4}, 4);
  show(0);
  hl::then([&] {
    click(anim_play);
    hl::idle(1);
  });
  hl::then([&] {
    fs::resize_file(step_path(3), fs::file_size(step_path(3)) / 2);
    fs::copy_file(p.path("Work/other/weld_fem4.r3d"), step_path(4), fs::copy_options::overwrite_existing);
    hl::idle(3);
  });
  hl::then([&] { click(anim_close); });
  animate();
  // The cycle after the changes reads 3 and abandons it; three more abandon 4 and show 5 and 0.
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 5, 0}));
  EXPECT_EQ(p.boxes().size(), 0u);
}

TEST_F(AnimationScenario, ViewKeysMenuAndMouseActOnTheViewOnly) {
  family({0, 1}, 1);
  show(0);
  shell::AppState& a = p.app();
  hl::then([&] {
    a.camera.distance = a.camera.max_distance;
    hl::key(kit::key_page_down);
    hl::wheel(kit::mb_wheel_towards);
    hl::menu(40003);  // a main-menu command: not acted on
    hl::key(65);
  });
  hl::then([&] {
    EXPECT_EQ(a.camera.distance, a.camera.max_distance);
    hl::mouse_down(kit::mb_right, 10, 10);
    hl::menu(40047);  // "View: XY" from the floating menu
  });
  hl::then([&] {
    EXPECT_EQ(hl::popups().back().menu_id, 30002);
    EXPECT_EQ(a.camera.orientation, view::preset_orientation(view::ViewPreset::xy));
    click(anim_close);
  });
  animate();
  EXPECT_EQ(p.boxes().size(), 0u);
}

}  // namespace

namespace {

TEST_F(AnimationScenario, TheReferenceStepIsTheNewestFileOfTheNewRange) {
  struct Case {
    const char* what;
    std::vector<int> test_steps;
    int reference;  // 0: the dialog ends without a message
  };
  const Case cases[] = {
      {"steps 100 to 120 without files", {1, 120}, 99},
      {"no file in the range", {200, 210}, 0},
  };
  std::vector<int> files;
  for (int n = 0; n <= 99; ++n) files.push_back(n);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FamilySpec spec;
    spec.test_steps = c.test_steps;
    family(files, 3, spec);
    show(0);
    const std::size_t boxes = p.boxes().size();
    hl::then([] { click(anim_strength_test); });
    if (c.reference != 0) hl::then([] { click(anim_close); });
    animate();
    EXPECT_FALSE(p.shown(D));
    EXPECT_EQ(p.boxes().size(), boxes);
    EXPECT_EQ(p.app().loop.result_mode, 1);
    if (c.reference != 0) {
      EXPECT_EQ(shown(), (std::vector<int>{c.reference}));
    } else {
      EXPECT_TRUE(shown().empty());
    }
  }
}

}  // namespace

namespace {

TEST_F(AnimationScenario, ObjectFlagsOfANewReferenceStepAndNoMarkedNodes) {
  FamilySpec spec;
  spec.test_steps = {5, 6};
  family({0, 1}, 1, spec);
  // The strength-test steps have a third object.
  FamilySpec three = spec;
  three.mesh.objects = 3;
  three.mesh.nz = 3;
  anim_test::write_family(p.folder() / "Work" / "three", "weld", three, {5, 6}, 1);
  for (int n : {5, 6}) fs::copy_file(p.path("Work/three/weld_fem" + std::to_string(n) + ".r3d"), step_path(n));
  show(0);
  shell::AppState& a = p.app();
  ASSERT_GT(a.result_step.contact_point_count, 0);
  a.display.visible_objects(2) = 0;
  a.display.visible_tools(1) = 0;
  hl::then([&] {
    EXPECT_EQ(a.result_step.contact_point_count, 0);
    click(anim_strength_test);  // another result kind: every object and tool shown
  });
  hl::then([&] {
    EXPECT_EQ(a.result_step.object_count, 3);
    EXPECT_EQ(a.display.visible_objects.storage(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(a.display.visible_tools.storage(), (std::vector<int>{1, 1}));
    EXPECT_EQ(a.result_step.contact_point_count, 0);
    click(anim_welding);  // the kind of the opening: the flags it had
  });
  hl::then([&] {
    EXPECT_EQ(a.result_step.object_count, 2);
    EXPECT_EQ(a.display.visible_objects.storage(), (std::vector<int>{1, 0}));
    EXPECT_EQ(a.display.visible_tools.storage(), (std::vector<int>{0, 1}));
    click(anim_close);
  });
  animate();
  EXPECT_GT(a.result_step.contact_point_count, 0);
  EXPECT_EQ(a.display.visible_objects.storage(), (std::vector<int>{1, 0}));
}

}  // namespace
