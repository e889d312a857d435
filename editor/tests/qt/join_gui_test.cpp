// Joining and existing connections on the Qt backend under a display: the evaluation of two
// stacked sheets (shared faces green, the rest of the active sheet yellow, of the second red), then
// the model with two existing connections drawn as cylinders, the active one purple. The pictures
// go to gui-shots/ of the build tree; the test counts their colours.
#include <gtest/gtest.h>

#include "../layer_model.hpp"
#include "core/program_wide.hpp"
#include "editor/existing_connections.hpp"
#include "editor/joining.hpp"
#include "editor/model_editor.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"

namespace {

using kit::gui_testing::settle;

int pixels_of(const kit::Raster& r, std::uint32_t colour) {
  int n = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) n += kit::pixel_at(r, x, y) == colour ? 1 : 0;
  return n;
}

TEST(JoinGui, EvaluationAndCylinders) {
  kit::gui_testing::start_main_window("join_gui_test");
  kit::load_dialog(111);
  kit::load_dialog(editor::join_dialog);
  kit::load_dialog(editor::gaps_dialog);
  settle();

  // The lower sheet wider than the upper one, so that both show faces of their own.
  layer_model::Model lm;
  lm.add_box(6, 4, 1, 0, 0, 0);
  lm.add_box(4, 4, 1, 1, 0, 1);
  core::CaseData c;
  c.objects = lm.o;
  c.objects.symmetry_yz = c.objects.symmetry_zx = 0;
  c.connections.node_codes = lm.codes;
  c.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(1, 1, 12);
  editor::ModelEditorState state;
  state.mesh = lm.m;
  state.mesh.active_object = 1;
  editor::ModelEditWords words;
  core::CaseFilePaths paths;
  core::ProgramWide program;
  core::ViewCamera camera;
  core::DisplayOptions display;
  display.render_style = core::RenderStyle::unlit;
  core::ViewMode mode = core::ViewMode::main_view;
  formats::MaterialTable materials;
  std::array<int, 2> panes{0, 0};
  program.fit_view_request = true;
  editor::EditorContext cx{
      c,    words,     paths, panes, program.scene_capacity, camera, display, program.fit_view_request,
      mode, materials, state};
  kit::select_dialog(111);
  editor::handle_model_action(editor::op::redraw_step_2, cx);
  const kit::DialogRef d{editor::join_dialog};
  d.put_integer(6259, 1);
  d.put_integer(6260, 2);
  d.put_radio(6482);
  editor::handle_model_action(editor::op::join_evaluate, cx);
  EXPECT_EQ(mode, core::ViewMode::join_evaluation);
  const kit::Raster e = kit::gui_testing::shot("join_evaluation");
  ASSERT_GT(e.w, 100);
  EXPECT_GT(pixels_of(e, kit::rgb(40, 200, 60)), e.w * e.h / 200);  // shared faces
  EXPECT_GT(pixels_of(e, kit::rgb(255, 238, 0)), e.w * e.h / 200);  // the rest of the active sheet
  EXPECT_GT(pixels_of(e, kit::rgb(168, 0, 0)), 0);                  // the sides of the second sheet

  // Two connections through the sheets, the second active, drawn in the step-2 view.
  c.include_existing_connections = 1;
  words.gaps_closed = 1;
  editor::add_cylindrical_connection(c.connections, c.objects, state.mesh.ObjectCentroids);
  editor::add_cylindrical_connection(c.connections, c.objects, state.mesh.ObjectCentroids);
  c.connections.existing_connections(4, 1) = 2.0f;
  c.connections.existing_connections(5, 1) = 2.0f;
  c.connections.existing_connections(6, 1) = 1.0f;
  c.connections.existing_connections(4, 2) = 4.0f;
  c.connections.existing_connections(5, 2) = 2.0f;
  c.connections.existing_connections(6, 2) = 1.0f;
  state.mesh.object_transparency = 1;
  kit::select_dialog(111);
  editor::handle_model_action(editor::op::redraw_step_2, cx);
  const kit::Raster k = kit::gui_testing::shot("existing_connections");
  ASSERT_GT(k.w, 100);
  EXPECT_EQ(c.connections.existing_connection_count, 2);
  EXPECT_GT(pixels_of(k, kit::rgb(136, 0, 136)), 0);  // the active connection
  kit::stop();
}

}  // namespace
