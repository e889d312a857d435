// Step 2 on the Qt backend under a display: dialog 111 filled and shown at the program's dialog
// position, and the model view of two objects drawn by OpenGL in the model pane with the active
// object highlighted. The picture goes to gui-shots/ of the build tree; the test counts its colours.
#include <gtest/gtest.h>

#include <string>

#include "core/object_table.hpp"
#include "core/program_wide.hpp"
#include "editor/model_editor.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "synthetic_model.hpp"

namespace {

using kit::gui_testing::settle;

TEST(DefineModelGui, StepTwoWithTheModelView) {
  kit::gui_testing::start_main_window("define_model_gui_test");
  kit::load_dialog(111);
  kit::load_dialog(120);
  settle();

  bench_gen::ModelSpec spec;
  spec.n = 6;
  spec.objects = 2;
  bench_gen::SyntheticModel model = bench_gen::make_model(spec);
  core::CaseData c;
  c.objects = model.objects;
  c.objects.case_object_count = 2;
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  c.objects.object_kind(1) = core::object_kind_electrode;
  c.objects.object_kind(2) = core::object_kind_workpiece;
  c.connections.node_codes = model.node_connections;
  editor::ModelEditorState state;
  state.mesh = model.mesh;
  state.mesh.active_object = 2;
  state.mesh.active_tool = 0;
  state.mesh.boundary_faces_valid = 0;
  editor::ModelEditWords words;
  core::CaseFilePaths paths;
  core::ProgramWide program;
  core::ViewCamera camera;
  core::DisplayOptions display;
  display.render_style = core::RenderStyle::unlit;
  core::ViewMode mode = core::ViewMode::main_view;
  formats::MaterialTable materials;
  std::array<int, 2> panes{0, 0};  // the model view in the main area, where the picture is taken
  program.fit_view_request = true;
  editor::EditorContext cx{
      c,    words,     paths, panes, program.scene_capacity, camera, display, program.fit_view_request,
      mode, materials, state};
  kit::select_dialog(111);
  kit::DialogRef{111}.put_integer(1342, 2);
  editor::handle_model_action(2, cx);
  editor::handle_model_action(14, cx);
  editor::handle_model_action(1, cx);
  kit::DialogRef{111}.show(program.dialog_x, program.dialog_y);
  settle();
  EXPECT_EQ(mode, core::ViewMode::wizard_model);
  EXPECT_TRUE(kit::DialogRef{111}.shown());

  const kit::Raster r = kit::gui_testing::shot("define_model_step_2");
  ASSERT_GT(r.w, 100);
  int highlight = 0, other = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (p == kit::rgb(255, 238, 0))
        ++highlight;
      else if (p != 0xFFFFFF)
        ++other;
    }
  EXPECT_GT(highlight, r.w * r.h / 400);  // the active object
  EXPECT_GT(other, r.w * r.h / 400);      // object 1 in its own colour
  kit::stop();
}

}  // namespace
