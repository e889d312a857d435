// Opening result steps in the whole program, headless. The test stands in for the process-curve view: it
// names the step file and shows the "Process curves" dialog, and the user clicks "Show result". Then
// expose and resize, the next step of the case, "Open result file..." (posted as the loop posts queued
// commands, since the item is removed from the menu at start-up), damaged steps and "Deformation only".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/neutral_result_file.hpp"
#include "formats/result_step_file.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "result_step_gen.hpp"
#include "results/main_view.hpp"
#include "scenario/program.hpp"

namespace {

namespace hl = kit::headless;
using bench_gen::StepSpec;

class ResultOpenScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    p.start();
    std::filesystem::create_directories(p.folder() / "Work");
  }
  std::string put_step(const std::string& name, const StepSpec& spec) {
    const std::string path = p.path("Work/" + name);
    EXPECT_TRUE(formats::result_step_file::write(path, bench_gen::make_result_step(spec)).ok());
    return path;
  }
  std::string put_neutral(const std::string& name, const StepSpec& spec) {
    const std::string path = p.path("Work/" + name);
    EXPECT_TRUE(formats::neutral_result_file::write(path, bench_gen::make_neutral_step(spec)).ok());
    return path;
  }
  // What the process-curve view leaves for "Show result": the step's path, then its dialog on show.
  void show_result(const std::string& path) {
    p.app().paths.result_file = path;
    kit::DialogRef{103}.show();
    p.click(103, 6352);
  }
  void post(int command) {
    kit::Message m;
    m.type = kit::msg_menu;
    m.id = command;
    kit::model::queue().push_back(m);
    p.run();
  }
  std::vector<std::string> progress() { return p.field(102, 1078).puts; }
  shell::AppState& app() { return p.app(); }

  scenario::Program p;
};

TEST_F(ResultOpenScenario, ShowResultLoadsTheStepAndShowsItsMesh) {
  StepSpec spec;
  spec.nx = 4, spec.ny = 3, spec.nz = 3;
  const std::string first = put_step("weld1_fem3.r3d", spec);
  show_result(first);

  const shell::AppState& a = app();
  EXPECT_EQ(p.boxes().size(), 0u);
  EXPECT_EQ(a.loop.scene_active, 1);
  EXPECT_EQ(a.loop.scene_content, -1);
  EXPECT_EQ(a.result_step.file_kind, core::result_file_step);
  EXPECT_EQ(a.result_step.node_count, 5 * 4 * 4);
  EXPECT_EQ(a.paths.result_file, first);
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + first);
  EXPECT_EQ(kit::model::main_window().status, results::mouse_help_text);
  EXPECT_TRUE(kit::model::main_window().split);
  EXPECT_EQ(kit::model::main_window().share_percent, 90);
  EXPECT_GT(a.window.graphics_windows[0], 0);
  for (int id : {40030, 40009, 40069, 40003, 6268, 6801, 40004, 40024, 6378, 6379, 6266, 6637, 6650})
    EXPECT_TRUE(p.menu_enabled(id)) << id;
  EXPECT_EQ(a.display.visible_objects.storage(), std::vector<int>(2, 1));
  EXPECT_EQ(a.display.visible_tools.storage(), std::vector<int>(2, 1));
  EXPECT_TRUE(a.display.max_melting_point_on);
  EXPECT_EQ(a.result_field.melting_marking, 1);
  EXPECT_EQ(a.result_field.display_values.count(), a.result_step.node_count);
  // No progress for 80 nodes; the mesh scene holds the step and its two tools; the camera is fitted.
  EXPECT_TRUE(progress().empty());
  EXPECT_FALSE(p.shown(102));
  EXPECT_EQ(kit::vertex_count(p.scene()), a.result_step.node_count + 2 * 9);
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  EXPECT_TRUE(a.camera.placed);
  EXPECT_GT(a.program.scene_capacity, 0);

  // Expose: the first rebuild turns "nothing" into the mesh, the next builds it; resize rebuilds too.
  const core::ViewCamera camera = a.camera;
  const auto revision = p.scene().revision;
  hl::expose();
  p.run();
  EXPECT_EQ(a.loop.scene_content, 0);
  EXPECT_EQ(p.scene().revision, revision);
  hl::expose();
  p.run();
  EXPECT_GT(p.scene().revision, revision);
  const auto exposed = p.scene().revision;
  hl::resize(1000, 700);
  p.run();
  EXPECT_GT(p.scene().revision, exposed);

  // The next step of the case (ask 3): the view stays where it is, the mesh is the new step's.
  spec.shift = 0.5f;
  const std::string next = put_step("weld1_fem4.r3d", spec);
  show_result(next);
  EXPECT_EQ(a.paths.result_file, next);
  EXPECT_EQ(a.camera.target, camera.target);
  EXPECT_EQ(a.camera.distance, camera.distance);
  EXPECT_EQ(a.camera.orientation, camera.orientation);
  EXPECT_EQ(p.scene().x[0], 0.5f);
  EXPECT_EQ(p.boxes().size(), 0u);
}

TEST_F(ResultOpenScenario, TheProgressDialogMovesAboveFiveThousandNodes) {
  StepSpec spec;
  spec.nx = 9, spec.ny = 19, spec.nz = 24;  // 10 x 20 x 25 = 5000 nodes
  show_result(put_step("big_fem1.r3d", spec));
  EXPECT_EQ(app().result_step.node_count, 5000);
  EXPECT_TRUE(progress().empty());
  spec.free_nodes = 1;
  show_result(put_step("big_fem2.r3d", spec));
  EXPECT_EQ(app().result_step.node_count, 5001);
  EXPECT_EQ(progress(), (std::vector<std::string>{"0", "25", "50", "65", "85", "95", "100"}));
  EXPECT_FALSE(p.shown(102));
  EXPECT_EQ(p.boxes().size(), 0u);
}

TEST_F(ResultOpenScenario, OpenResultFileTakesNeutralFilesOnly) {
  StepSpec spec;
  const std::string neu = put_neutral("weld2_fem1.neu", spec);
  std::filesystem::copy_file(neu, p.path("Work/weld2_fem1.Neu"));
  std::filesystem::copy_file(neu, p.path("Work/weld2_fem1.NEU"));

  p.answer_file(p.path("Work/weld2_fem1.Neu"));
  p.answer_box(1);
  post(40000);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File type must be *.neu");
  EXPECT_EQ(p.boxes()[0].title, "Open result file...");
  EXPECT_EQ(app().loop.scene_active, 0);
  EXPECT_EQ(app().paths.result_file, "");
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.choosers()[0].filter, "Neutral files|*.neu;*.NEU|");
  EXPECT_EQ(p.choosers()[0].title, "Open result file");

  p.answer_file(p.path("Work/weld2_fem1.NEU"));
  post(40000);
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(app().loop.scene_active, 1);
  EXPECT_EQ(app().result_step.file_kind, core::result_file_neutral);
  EXPECT_FALSE(hl::folder_changes().empty());

  p.answer_file(neu);
  post(40000);
  EXPECT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(app().paths.result_file, neu);
  EXPECT_EQ(app().result_step.stress.extents(), (std::array<int, 2>{8, app().result_step.element_count}));
  // A neutral file always shows its progress.
  EXPECT_EQ(progress(), (std::vector<std::string>{"0", "25", "50", "65", "85", "95", "100", "0", "25", "50", "65", "85",
                                                  "95", "100"}));
  EXPECT_TRUE(app().camera.placed);
  p.answer_file(std::nullopt);
  post(40000);
  EXPECT_EQ(app().paths.result_file, neu);
  for (const auto& b : p.boxes()) EXPECT_FALSE(b.unscripted) << b.text;
  for (const auto& c : p.choosers()) EXPECT_FALSE(c.unscripted) << c.title;
}

TEST_F(ResultOpenScenario, ADamagedStepChangesNothingButOneBox) {
  StepSpec spec;
  spec.nx = 3, spec.ny = 3, spec.nz = 2;
  const std::string good = put_step("weld3_fem1.r3d", spec);
  show_result(good);
  hl::expose();
  hl::expose();
  p.run();
  const shell::AppState& a = app();
  const core::ResultStepFields before = a.result_step;
  const auto revision = p.scene().revision;
  const std::string title = kit::model::main_window().title;

  // Cut inside its stress block, and cut inside its header.
  std::string bytes = p.read_file("Work/weld3_fem1.r3d");
  p.write_file("Work/weld3_fem2.r3d", bytes.substr(0, bytes.size() / 2));
  p.write_file("Work/weld3_fem3.r3d", bytes.substr(0, 100));
  struct Case {
    const char* file;
    const char* title;
  };
  int boxes = 0;
  for (const Case& c : {Case{"Work/weld3_fem2.r3d", "Open..."}, Case{"Work/weld3_fem3.r3d", "Open result file..."}}) {
    SCOPED_TRACE(c.file);
    show_result(p.path(c.file));
    ASSERT_EQ(p.boxes().size(), std::size_t(++boxes));
    EXPECT_EQ(p.boxes().back().text, "File is damaged or contain inappropriate data");
    EXPECT_EQ(p.boxes().back().title, c.title);
    EXPECT_EQ(a.loop.scene_active, 1);
    EXPECT_EQ(kit::model::main_window().title, title);
    EXPECT_EQ(p.scene().revision, revision);
    EXPECT_EQ(a.result_step.node_coords.storage(), before.node_coords.storage());
    EXPECT_EQ(a.result_step.temperature.storage(), before.temperature.storage());
    EXPECT_EQ(a.result_step.boundary_faces.storage(), before.boundary_faces.storage());
    EXPECT_EQ(a.result_step.tool_points.storage(), before.tool_points.storage());
    EXPECT_FALSE(p.shown(102));
  }
}

TEST_F(ResultOpenScenario, WithNothingLoadedADamagedStepLeavesNoData) {
  p.write_file("Work/weld4_fem1.r3d", std::string(200, '\0'));
  show_result(p.path("Work/weld4_fem1.r3d"));
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(app().loop.scene_active, -1);
  post(40030);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "No data available");
  EXPECT_EQ(p.boxes()[1].title, "An error occured");
  EXPECT_EQ(app().loop.scene_content, 0);
}

TEST_F(ResultOpenScenario, DeformationOnlyShowsTheMeshAgain) {
  show_result(put_step("weld5_fem1.r3d", {}));
  app().result_field.command = 40069;
  p.menu(40030);
  const shell::AppState& a = app();
  EXPECT_EQ(a.result_field.command, 0);
  EXPECT_EQ(a.loop.scene_content, 0);
  EXPECT_EQ(a.result_field.legend_code, 3);
  EXPECT_FALSE(p.menu_enabled(40023));
  EXPECT_EQ(kit::model::main_window().status, results::mouse_help_text);
  EXPECT_EQ(kit::vertex_count(p.scene()), a.result_step.node_count + 2 * 9);
  EXPECT_EQ(p.boxes().size(), 0u);
}

}  // namespace

namespace {

// The scene's capacities count every copy: the XY mirror and the cut double them twice, while the
// markers and the constants stay single.
TEST_F(ResultOpenScenario, MirrorAndCutQuadrupleTheSceneCapacity) {
  StepSpec spec;
  spec.nx = 3, spec.ny = 2, spec.nz = 2;
  const std::string path = put_step("weld6_fem1.r3d", spec);
  show_result(path);
  const core::ResultStepFields& s = app().result_step;
  const int plain = 2 * 8 + 6 * s.element_count;
  EXPECT_EQ(app().program.scene_capacity, plain + 32 * s.contact_point_count + 160);
  app().display.mirror_xy = true;
  app().display.cut_plane_on = true;
  show_result(path);
  EXPECT_EQ(app().program.scene_capacity, 4 * plain + 32 * s.contact_point_count + 160);
}

}  // namespace
