// The distribution view on the headless kit, without the rest of the program: the data range (also of a
// step without nodes), the colour-scale modes, the temperature scale with its melting-point cap for both
// file kinds, the refusal of a scene beyond the memory budget, and the rebuild's legend.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../../view/tests/result_block.hpp"
#include "main_view_records.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "results/main_view.hpp"

namespace {

core::ContourColourScales tables() {
  core::ContourColourScales t;
  for (int c = 0; c < 3; ++c) {
    t.colour[std::size_t(c)].create({40}, 0);
    t.mono[std::size_t(c)].create({16}, 0);
    t.grey[std::size_t(c)].create({16}, 0);
  }
  return t;
}

// The records of a main view on show with a result loaded.
results_test::MainViewRecords shown_view() {
  results_test::MainViewRecords v;
  v.result_view = 1;
  v.mode = core::ViewMode::main_view;
  return v;
}

// The context over the records, drawing with empty colour tables in the colour-scale mode given.
results::MainViewContext field_context(results_test::MainViewRecords& v, int scale_mode) {
  static const core::ContourColourScales t = tables();
  results::MainViewContext c = v.context();
  c.colour_scales = &t;
  c.colour_scale_mode = scale_mode;
  return c;
}

class FieldView : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::headless::set_client_size(800, 600);
    kit::open_main_window("KALVEN(R) 3D", 0);
  }
  void TearDown() override { kit::stop(); }
};

// A block whose temperatures run from 300 K to 1900 K along x.
core::ResultStepFields hot_block(int kind) {
  result_block::Spec spec;
  spec.tools = 0;
  core::ResultStepFields r = result_block::make(spec);
  r.file_kind = kind;
  r.temperature.create({r.node_count});
  for (int n = 1; n <= r.node_count; ++n) r.temperature(n) = 300.0f + 1600.0f * r.node_coords(1, n) / 3.0f;
  r.melting_point = core::OneBased<float, 1>::filled({r.object_count}, 1500.0f);
  r.room_temperature = 25.0f;
  return r;
}

TEST_F(FieldView, NoNodesGiveTheOpenRangeAndModeOneTakesIt) {
  results_test::MainViewRecords v = shown_view();
  v.step.file_kind = core::result_file_step;
  v.field.command = 40037;
  v.display.colour_min = 3, v.display.colour_max = 4;
  auto c = field_context(v, 1);
  results::show_result_field_view(c);
  EXPECT_EQ(v.field.data_max, -1.0e9f);
  EXPECT_EQ(v.field.data_min, 1.0e9f);
  EXPECT_EQ(v.display.colour_max, -1.0e9f);
  EXPECT_EQ(v.display.colour_min, 1.0e9f);
  EXPECT_EQ(v.scene_kind, 1);
  EXPECT_EQ(v.title, "KALVEN(R) 3D - ");
}

TEST_F(FieldView, TemperatureScalesByKindAndMeltingPoint) {
  struct Case {
    const char* name;
    int kind;
    bool melting_on;
    float melting_max;
    int scale_mode;
    float want_min, want_max;
    bool want_on;
    int want_marking;
  };
  const Case cases[] = {
      // A step file: the largest melting point caps the data's maximum; the room is the bottom.
      {"step capped", core::result_file_step, true, 1500.0f, 1, 25.0f, 1500.0f, true, 1},
      {"step, option off", core::result_file_step, false, 1500.0f, 1, 25.0f, 1900.0f - 273.0f, false, 1},
      {"step, melting above the data", core::result_file_step, true, 5000.0f, 1, 25.0f, 1900.0f - 273.0f, true, 1},
      {"step, melting below the room", core::result_file_step, true, 10.0f, 1, 25.0f, 1900.0f - 273.0f, true, 1},
      {"step, mode 2 keeps the top", core::result_file_step, false, 1500.0f, 2, 25.0f, 777.0f, false, 1},
      // A neutral file whose data file is missing: the option and the marks go off, the bottom is 20.
      {"neutral without data file", core::result_file_neutral, true, 1500.0f, 1, 20.0f, 1900.0f - 273.0f, false, 0},
  };
  for (const Case& k : cases) {
    results_test::MainViewRecords v = shown_view();
    v.step = hot_block(k.kind);
    v.step.melting_point_max = k.melting_max;
    v.result_path = (std::filesystem::temp_directory_path() / "no_such_case_fem1.neu").string();
    v.field.command = 40069;
    v.field.melting_marking = 1;
    v.display.max_melting_point_on = k.melting_on;
    v.display.colour_min = -5, v.display.colour_max = 777.0f;
    auto c = field_context(v, k.scale_mode);
    results::show_result_field_view(c);
    EXPECT_EQ(v.field.temperature_kind, 1) << k.name;
    EXPECT_FLOAT_EQ(v.field.data_min, 300.0f - 273.0f) << k.name;
    EXPECT_FLOAT_EQ(v.display.colour_min, k.want_min) << k.name;
    EXPECT_FLOAT_EQ(v.display.colour_max, k.want_max) << k.name;
    EXPECT_EQ(v.display.max_melting_point_on, k.want_on) << k.name;
    EXPECT_EQ(v.field.melting_marking, k.want_marking) << k.name;
    EXPECT_GT(kit::facet_count(*kit::current_scene()), 0) << k.name;
  }
}

TEST_F(FieldView, AScenePastTheMemoryBudgetIsRefusedWithABox) {
  results_test::MainViewRecords v = shown_view();
  v.step = hot_block(core::result_file_step);
  v.field.command = 40069;
  auto c = field_context(v, 1);
  results::show_result_field_view(c);
  const auto before = kit::current_scene();
  v.display.element_resolution = 20000;  // 400 million sub-faces per face
  results::show_result_field_view(c);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Temperature distribution");
  EXPECT_NE(kit::headless::boxes()[0].text.find("too large"), std::string::npos);
  EXPECT_EQ(kit::current_scene(), before) << "nothing opened, nothing drawn";
  results::rebuild_main_view(c);
  EXPECT_EQ(kit::headless::boxes().size(), 2u);
  EXPECT_EQ(kit::current_scene(), before);
}

}  // namespace
