// A quarter model completed by two mirrors on the Qt backend under a display: the sheet, whose top
// rises with x, is mirrored in the zx-plane and then in the yz-plane, and drawn by OpenGL in the
// model pane with an electrode above it. The picture goes to gui-shots/ of the build tree; the test
// counts the highlighted sheet's pixels on both sides of the view's middle.
#include <gtest/gtest.h>

#include "../layer_model.hpp"
#include "core/hex_jacobians.hpp"
#include "core/program_wide.hpp"
#include "editor/model_editor.hpp"
#include "editor/object_edits.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"

namespace {

using kit::gui_testing::settle;

TEST(MirrorGui, QuarterModelMirroredTwice) {
  kit::gui_testing::start_main_window("mirror_gui_test");
  kit::load_dialog(111);
  settle();

  layer_model::Model lm;
  lm.add_box(6, 4, 2, 0, 0, 0, 1, core::object_kind_workpiece, 0.15f);
  lm.add_box(2, 2, 3, 0, 0, 4, 0.5f, core::object_kind_electrode);
  core::CaseData c;
  c.objects = lm.o;
  c.objects.symmetry_yz = c.objects.symmetry_zx = 1;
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
  display.render_style = core::RenderStyle::flat;  // lit faces show the ridge the mirrors made
  core::ViewMode mode = core::ViewMode::main_view;
  formats::MaterialTable materials;
  std::array<int, 2> panes{0, 0};
  program.fit_view_request = true;
  editor::EditorContext cx{
      c,    words,     paths, panes, program.scene_capacity, camera, display, program.fit_view_request,
      mode, materials, state};
  kit::select_dialog(111);
  editor::handle_model_action(editor::op::mirror_zx, cx);
  program.fit_view_request = true;
  editor::handle_model_action(editor::op::mirror_yz, cx);
  settle();
  EXPECT_EQ(state.mesh.element_count, 4 * 48 + 12);
  EXPECT_EQ(c.objects.symmetry_yz, 0);
  EXPECT_EQ(c.objects.symmetry_zx, 0);
  EXPECT_TRUE(core::all_corner_jacobians_positive(state.mesh.ElementConnectivity, state.mesh.NodeCoordinates, 1,
                                                  state.mesh.element_count));
  EXPECT_EQ(mode, core::ViewMode::wizard_model);

  const kit::Raster r = kit::gui_testing::shot("mirrored_quarter_model");
  ASSERT_GT(r.w, 100);
  // Lit faces of the highlighted sheet are shades of its yellow: red and green high, blue low.
  int left = 0, right = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      const int red = static_cast<int>(p & 0xFF), green = static_cast<int>((p >> 8) & 0xFF),
                blue = static_cast<int>((p >> 16) & 0xFF);
      if (red > 60 && green > 55 && blue < red / 4) ++(x < r.w / 2 ? left : right);
    }
  EXPECT_GT(left, r.w * r.h / 100);  // the sheet now spans the middle of the view
  EXPECT_GT(right, r.w * r.h / 100);
  kit::stop();
}

}  // namespace
