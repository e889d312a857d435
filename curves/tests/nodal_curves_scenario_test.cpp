// The nodal result curves in the whole program, headless: a step loaded through the process-curve
// dialog, Results > "Nodal result curves...", the node chosen by object, search and pick, the curve
// generated, its quantity, absolute values, step range and marker changed, the CSV exported, and the
// marked step shown. Also: a case with step 0 alone, and a step damaged between two gatherings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>

#include "curves/nodal_curves.hpp"
#include "curves/nodal_dialog.hpp"
#include "formats/nodal_curve_csv.hpp"
#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/headless_gfx.hpp"
#include "result_step_gen.hpp"
#include "scenario/program.hpp"

namespace {

namespace fs = std::filesystem;
namespace rsf = formats::result_step_file;
constexpr int D = curves::nodal_dialog;

rsf::Content family_step(int n) {
  bench_gen::StepSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = 2;
  rsf::Content c = bench_gen::make_result_step(spec);
  const std::size_t N = c.coordinates.size() / 3;
  for (float& v : c.stress) v += 10.0f * float(n);
  for (float& v : c.temperature) v += 30.0f * float(n) + 100.0f;
  c.header.ints[2] = n;
  c.header.ints[7] = n;
  c.header.reals[20] = 0.01 * n;
  c.header.ints[53] = 1;
  c.node_positions.resize(N);
  std::iota(c.node_positions.begin(), c.node_positions.end(), 1);
  if (n % 2 == 1) std::shuffle(c.node_positions.begin(), c.node_positions.end(), std::mt19937(unsigned(n)));
  rsf::set_counts(c);
  return c;
}

class NodalCurvesScenario : public ::testing::Test {
 protected:
  void SetUp() override { p.start(); }

  void write_family(std::initializer_list<int> steps) {
    fs::create_directories(p.folder() / "Work");
    for (int n : steps) ASSERT_TRUE(rsf::write(step(n), family_step(n)));
    p.app().paths.data_file = p.path("Work/weld.i3d");
  }
  std::string step(int n) { return p.path("Work/weld_fem" + std::to_string(n) + ".r3d"); }
  // The step shown through "Show result" of the process-curve dialog.
  void load(int n) {
    p.app().paths.result_file = step(n);
    kit::DialogRef{103}.show();
    p.click(103, 6352);
    ASSERT_EQ(p.app().loop.scene_active, 1);
    p.app().process_curves.marker_step = float(n);
    p.app().process_curves.marker_index = n + 1;
  }
  const curves::NodalCurveSet& set() { return p.app().nodal_curves; }
  std::array<float, 3> node_xyz(std::int32_t node) {
    const auto& c = p.app().result_step.node_coords;
    return {c(1, node), c(2, node), c(3, node)};
  }
  int state(int id) { return p.field(D, id).state; }

  scenario::Program p;
};

TEST_F(NodalCurvesScenario, ANodeThroughTheSteps) {
  write_family({0, 1, 2, 4});
  load(2);
  const shell::AppState& a = p.app();

  p.menu(6268);
  ASSERT_TRUE(p.shown(D));
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.loop.view_mode, core::ViewMode::nodal_curve_model);
  EXPECT_EQ(kit::vertex_count(p.scene()), a.result_step.node_count + 26);
  const std::int32_t first = set().surface.node(1, 1);
  EXPECT_NEAR(*kit::DialogRef{D}.get_real(6368), node_xyz(first)[0], 1e-3);
  for (int id : {6721, 6864, 6865, 6866, 6869, 6871, 6861, 6859}) EXPECT_EQ(state(id), kit::fs_disabled) << id;
  for (int id : {6651, 6652, 6372, 6368}) EXPECT_EQ(state(id), kit::fs_enabled) << id;

  // Object 2, then the surface node of object 2 nearest to a typed point.
  p.click(D, 6366);
  p.enter(D, 6365, "2", 6367);
  EXPECT_EQ(set().selected_object, 2);
  EXPECT_EQ(set().node_index, 1);
  const int count = set().surface.count(2);
  ASSERT_GT(count, 3);
  const std::int32_t target = set().surface.node(2, count - 1);
  const auto t = node_xyz(target);
  p.type(D, 6368, std::to_string(t[0] + 0.01f));
  p.type(D, 6369, std::to_string(t[1]));
  p.type(D, 6370, std::to_string(t[2]));
  p.click(D, 6372);
  EXPECT_EQ(set().node_index, count - 1);

  // The pick mode and a double click on a node of object 2's surface.
  p.click(D, 6261);
  EXPECT_EQ(a.program.pick_state, core::PickState::nodal_curve_node);
  EXPECT_EQ(p.field(D, 6261).caption, "Pick node <<");
  const std::int32_t picked = set().surface.node(2, 2);
  ASSERT_TRUE(p.double_click_at(node_xyz(picked)));
  EXPECT_EQ(a.program.pick_state, core::PickState::point_info);
  EXPECT_EQ(p.field(D, 6261).caption, "Pick node >>");
  EXPECT_EQ(p.boxes().size(), 0u);
  const std::int32_t chosen = set().surface.node(set().selected_object, set().node_index);
  const auto at = p.pixel_of(node_xyz(chosen)), want = p.pixel_of(node_xyz(picked));
  ASSERT_TRUE(at && want);
  EXPECT_LE(std::abs((*at)[0] - (*want)[0]) + std::abs((*at)[1] - (*want)[1]), 4);

  // Generate: four points, the graph, the range fields and the trackbar.
  p.click(D, 6550);
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.loop.view_mode, core::ViewMode::nodal_curve_diagram);
  EXPECT_EQ(p.field(D, 6550).caption, "<< Show model");
  ASSERT_EQ(curves::point_count(set()), 4);
  EXPECT_EQ(p.text(D, 6862), "0");
  EXPECT_EQ(p.text(D, 6861), "4");
  EXPECT_NEAR(*kit::DialogRef{D}.get_real(6860), set().window[1], 1e-3);
  EXPECT_NEAR(*kit::DialogRef{D}.get_real(6859), set().window[3], 1e-3);
  EXPECT_EQ(p.field(D, 6871).value, 3);  // the marker on step 2
  // Bar 1078: 0 to 40 over the probes from 9998 down to 4, then 40 + 60 k / 5 for the five candidates.
  std::vector<std::string> bar;
  for (int v = 0; v <= 40; ++v) bar.push_back(std::to_string(v));
  for (const char* v : {"52", "64", "76", "88", "100"}) bar.push_back(v);
  EXPECT_EQ(p.field(102, 1078).puts, bar);
  EXPECT_FALSE(p.shown(102));
  for (int id : {6721, 6864, 6865, 6866, 6869, 6871, 6861, 6862}) EXPECT_EQ(state(id), kit::fs_enabled) << id;
  EXPECT_EQ(state(6859), kit::fs_disabled);
  const kit::Target graph{kit::Target::pane, a.window.graphics_windows[0], 0};
  const auto texts = kit::headless::texts_drawn(graph);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Temperature [C]"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Time [ms]"), texts.end());
  EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                         [](const std::string& s) { return s.rfind("Step: 2   Time: 20.00ms", 0) == 0; }),
            texts.end());
  EXPECT_EQ(kit::headless::items_of(graph, kit::ItemKind::marker).size(), 2u);

  // Stress XY (welding results: entry 6 is the stress group), absolute values.
  p.select(D, 6377, 6);
  p.select(D, 6553, 4);
  EXPECT_EQ(set().y_title, "Stress XY [MPa]");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(set().y_values(k), set().history.quantities(14, k));
  p.click(D, 6375);
  EXPECT_EQ(set().absolute, 1);

  // The lowest step: up from 0 to 1, to 2; the highest down from 4 to 2 is refused (it would meet).
  p.enter(D, 6862, "1", 6861);
  EXPECT_EQ(p.text(D, 6862), "1");
  p.enter(D, 6862, "2", 6861);
  EXPECT_EQ(p.text(D, 6862), "2");
  EXPECT_EQ(set().window[0], set().history.times(3));
  // The marker: "<" stays on the lowest step's point, ">" moves on.
  p.click(D, 6866);
  EXPECT_EQ(set().marker_index, 3);
  p.click(D, 6867);
  EXPECT_EQ(set().marker_index, 4);
  EXPECT_EQ(set().marker_step, 4.0f);
  EXPECT_EQ(p.field(D, 6871).value, 4);

  // Export: the proposed name, then the chosen file's bytes.
  p.answer_file(p.path("Work/curve.csv"));
  p.click(D, 6721);
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.boxes().size(), 0u);
  const std::string proposed = "Work/weld_Obj" + std::to_string(set().selected_object) + "_Node" +
                               std::to_string(set().node_index) + "_StressXY.csv";
  EXPECT_EQ(p.choosers()[0].initial, p.path(proposed));
  formats::nodal_curve_csv::Content c;
  c.chosen_step = 2;
  c.object = set().selected_object;
  c.node_index = set().node_index;
  c.x = set().x;
  c.y = set().y;
  c.z = set().z;
  c.r = set().r;
  c.s = set().s;
  c.y_title = "Stress XY [MPa]";
  c.absolute = true;
  const std::vector<float> steps{0, 1, 2, 4};
  std::vector<float> times, values;
  for (int k = 1; k <= 4; ++k) {
    times.push_back(set().history.times(k));
    values.push_back(set().history.quantities(14, k));
  }
  c.steps = steps;
  c.times = times;
  c.values = values;
  EXPECT_EQ(p.read_file("Work/curve.csv"), formats::nodal_curve_csv::encode(c));
  EXPECT_EQ(times[1], 10.0f);

  // Show result: the marked step 4 becomes the loaded step and names the continued run.
  p.click(D, 6869);
  EXPECT_FALSE(p.shown(D));
  EXPECT_EQ(a.paths.result_file, step(4));
  EXPECT_EQ(a.process_curves.marker_step, 4.0f);
  EXPECT_EQ(a.process_curves.marker_index, 5);
  EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (4)...");
  EXPECT_EQ(a.loop.scene_active, 1);
}

TEST_F(NodalCurvesScenario, ObjectNumberAndRadiusAreHeldToTheirRanges) {
  write_family({0, 1});
  load(1);
  p.menu(6268);
  p.click(D, 6366);
  p.enter(D, 6365, "7", 6367);
  EXPECT_EQ(p.text(D, 6365), "2");
  EXPECT_EQ(set().selected_object, 2);
  struct Row {
    const char* typed;
    float radius;
  };
  for (const Row& r : {Row{"0.1504", 0.15f}, Row{"0.1506", 0.1506f}, Row{"0", 0.1506f}, Row{"-1", 0.1506f}}) {
    p.enter(D, 6367, r.typed, 6365);
    EXPECT_EQ(set().identifier_radius, r.radius) << r.typed;
  }
}

TEST_F(NodalCurvesScenario, StepZeroAloneHasNoData) {
  write_family({0});
  load(0);
  p.menu(6268);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "No data available");
  EXPECT_EQ(p.boxes()[0].title, "Nodal result curves...");
  EXPECT_FALSE(p.shown(D));
}

TEST_F(NodalCurvesScenario, ADamagedStepKeepsThePreviousCurve) {
  write_family({0, 1, 2});
  load(1);
  p.menu(6268);
  p.click(D, 6550);
  ASSERT_EQ(curves::point_count(set()), 3);
  const std::vector<float> before = set().y_values.storage();
  p.click(D, 6550);  // back to the model
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::nodal_curve_model);
  fs::resize_file(step(2), 8 * 300);
  p.click(D, 6550);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Generate nodal result curve");
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data\n" + step(2));
  EXPECT_EQ(set().y_values.storage(), before);
  EXPECT_EQ(curves::point_count(set()), 3);
  EXPECT_EQ(state(6721), kit::fs_disabled);
  EXPECT_FALSE(p.shown(102));
}

}  // namespace
