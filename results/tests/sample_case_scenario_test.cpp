// Steps written by the calculation module, opened in the whole program, headless: the type-1 sample
// case run to its result family, its saved steps shown through "Show result" of the process curves (the
// test names the step as the process-curve view does), the next step keeping the view, its neutral file
// through "Open result file...", a larger case with the progress dialog, and a run that left a cut step.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "results/main_view.hpp"
#include "sample_cases.hpp"
#include "scenario/program.hpp"
#include "sysio/test_programs.hpp"

namespace {

namespace fs = std::filesystem;

// The calculation module run in `folder` with its test variable set; its exit code.
int run_module(const fs::path& folder, const std::string& test = "") {
  return test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string(), test);
}

// The saved step numbers of "<case>_fem<n>.r3d" beside the data file, ascending.
std::vector<int> saved_steps(const fs::path& work, const std::string& name) {
  std::vector<int> steps;
  const std::string prefix = name + "_fem";
  for (const auto& e : fs::directory_iterator(work)) {
    const std::string f = e.path().filename().string();
    if (f.rfind(prefix, 0) != 0 || e.path().extension() != ".r3d") continue;
    const std::string digits = f.substr(prefix.size(), f.size() - prefix.size() - 4);
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), ::isdigit)) steps.push_back(std::stoi(digits));
  }
  std::sort(steps.begin(), steps.end());
  return steps;
}

class SampleCaseScenario : public ::testing::Test {
 protected:
  void SetUp() override { p.start(); }
  // The sample case written and run; its saved steps.
  std::vector<int> run_case(const tamrek3_testing::SampleSpec& spec, const std::string& test = "") {
    const fs::path data = tamrek3_testing::write_sample_case(p.folder() / "Work", "weld", spec);
    tamrek3_testing::write_start_file(p.folder(), data);
    const int code = run_module(p.folder(), test);
    if (test.empty()) {
      EXPECT_EQ(code, 0);
    }
    return saved_steps(p.folder() / "Work", "weld");
  }
  std::string step(int n, const char* ext = ".r3d") { return p.path("Work/weld_fem" + std::to_string(n) + ext); }
  void show_result(const std::string& path) {
    p.app().paths.result_file = path;
    kit::DialogRef{103}.show();
    p.click(103, 6352);
  }
  std::vector<std::string> progress() { return p.field(102, 1078).puts; }

  scenario::Program p;
};

TEST_F(SampleCaseScenario, TheTypeOneSampleCaseShowsItsSteps) {
  const std::vector<int> steps = run_case({});
  ASSERT_GE(steps.size(), 3u);
  const int first = steps[1], second = steps[2];
  const shell::AppState& a = p.app();

  show_result(step(first));
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.loop.scene_active, 1);
  EXPECT_EQ(a.result_step.file_kind, core::result_file_step);
  EXPECT_GT(a.result_step.node_count, 0);
  EXPECT_EQ(a.result_step.tool_count, 2);
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + step(first));
  EXPECT_TRUE(progress().empty());
  EXPECT_EQ(kit::vertex_count(p.scene()),
            a.result_step.node_count + a.result_step.tool_count * a.result_step.tool_point_capacity);
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  EXPECT_TRUE(a.camera.placed);
  EXPECT_EQ(a.result_step.object_kinds.count(), a.result_step.object_count);

  // The next saved step keeps the view.
  const core::ViewCamera camera = a.camera;
  show_result(step(second));
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.paths.result_file, step(second));
  EXPECT_EQ(a.camera.target, camera.target);
  EXPECT_EQ(a.camera.distance, camera.distance);

  // Its neutral file through "Open result file...".
  p.answer_file(step(second, ".neu"));
  kit::Message m;
  m.type = kit::msg_menu;
  m.id = 40000;
  kit::model::queue().push_back(m);
  p.run();
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.result_step.file_kind, core::result_file_neutral);
  EXPECT_EQ(a.paths.result_file, step(second, ".neu"));
  EXPECT_EQ(progress(), (std::vector<std::string>{"0", "25", "50", "65", "85", "95", "100"}));
}

// The process files hold every calculated step while the step files are saved every fifth: the
// process-curve export writes one row per welding step, and the curve's result buttons find the saved steps.
TEST_F(SampleCaseScenario, ProcessCurvesOfARunSavedEveryFifthStepAreExported) {
  tamrek3_testing::SampleSpec spec;
  spec.save_interval = 5;
  const std::vector<int> steps = run_case(spec);
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps[1], 5);
  const std::string data = p.path("Work/weld.i3d");
  p.answer_file(data);
  p.menu(6150);  // "Open data file...": the process-curve view opens with the current
  ASSERT_TRUE(p.shown(103));
  EXPECT_EQ(p.boxes().size(), 0u);

  const std::string csv = p.path("Work/weld.csv");
  p.answer_file(csv);
  p.menu(6479);  // File > Export > "Process curves..."
  ASSERT_EQ(p.boxes().size(), 0u) << p.boxes()[0].text;
  std::ifstream in(csv, std::ios::binary);
  ASSERT_TRUE(in.good());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // Squeeze 4, weld 20 and hold 4 steps: three header rows and a row for each of the 28 steps.
  ASSERT_EQ(lines.size(), 3u + 28u);
  EXPECT_EQ(lines[2].rfind("Step,Time [ms],Voltage [V],Current [kA],", 0), 0u);
  for (int k = 1; k <= 28; ++k) {
    char step[16];
    std::snprintf(step, sizeof step, "%7d,", k);
    EXPECT_EQ(lines[std::size_t(2 + k)].rfind(step, 0), 0u) << k;
  }
}

TEST_F(SampleCaseScenario, ACaseAboveFiveThousandNodesShowsItsProgress) {
  tamrek3_testing::SampleSpec spec;
  spec.divisions = 30;
  spec.layers = 2;
  const std::vector<int> steps = run_case(spec, "steps:2");
  ASSERT_GE(steps.size(), 2u);
  show_result(step(steps[1]));
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_GT(p.app().result_step.node_count, 5000);
  EXPECT_EQ(progress(), (std::vector<std::string>{"0", "25", "50", "65", "85", "95", "100"}));
  EXPECT_FALSE(p.shown(102));
}

TEST_F(SampleCaseScenario, AStepCutByTheRunChangesNothingButOneBox) {
  const std::vector<int> steps = run_case({}, "damage:4");
  ASSERT_TRUE(std::find(steps.begin(), steps.end(), 4) != steps.end());
  const shell::AppState& a = p.app();
  show_result(step(2));
  ASSERT_EQ(p.boxes().size(), 0u);
  const core::ResultStepFields before = a.result_step;
  const std::string title = kit::model::main_window().title;
  const auto revision = p.scene().revision;

  show_result(step(4));
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(a.loop.scene_active, 1);
  EXPECT_EQ(kit::model::main_window().title, title);
  EXPECT_EQ(p.scene().revision, revision);
  EXPECT_EQ(a.result_step.node_coords.storage(), before.node_coords.storage());
  EXPECT_EQ(a.result_step.stress.storage(), before.stress.storage());
  EXPECT_EQ(a.result_step.temperature.storage(), before.temperature.storage());

  // "Deformation only" shows the step still loaded, with the status text and the legend pane cleared.
  p.menu(40030);
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(a.loop.scene_content, 0);
  EXPECT_EQ(kit::model::main_window().status, results::mouse_help_text);
  EXPECT_EQ(a.result_field.legend_code, 3);
}

}  // namespace
