// The tools of step 3 and the movement view of step 5 drawn by OpenGL on the Qt backend under a
// display: a sheet with an electrode gets plates on top, below and on the right; then the movement
// view marks the electrode and tool 2 and draws the reference ball at the electrode's top. The
// pictures go to gui-shots/ of the build tree; the test counts the pixels of the plates' and the
// ball's colours.
#include <gtest/gtest.h>

#include "../layer_model.hpp"
#include "core/program_wide.hpp"
#include "editor/machine_tools.hpp"
#include "editor/model_editor.hpp"
#include "editor/movement_step.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"

namespace {

using kit::gui_testing::settle;

// Pixels whose colour is near (r, g, b), whatever the lighting does to its brightness: the
// channels keep their order and their ratios roughly.
int pixels_like(const kit::Raster& r, int red, int green, int blue) {
  int n = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      const int pr = static_cast<int>(p & 0xFF), pg = static_cast<int>((p >> 8) & 0xFF),
                pb = static_cast<int>((p >> 16) & 0xFF);
      const int top = std::max({pr, pg, pb});
      if (top < 40) continue;
      auto near = [top](int channel, int want) { return std::abs(channel * 255 - want * top) <= 40 * top; };
      if (near(pr, red) && near(pg, green) && near(pb, blue)) ++n;
    }
  return n;
}

TEST(ToolStepGui, PlatesOfStepThreeAndTheReferenceBallOfStepFive) {
  kit::gui_testing::start_main_window("tool_step_gui_test");
  kit::load_dialog(120);
  kit::load_dialog(1666);
  settle();

  layer_model::Model lm;
  lm.add_box(6, 6, 1, 0, 0, 0);
  lm.add_box(2, 2, 3, 2, 2, 1, 1.0f, core::object_kind_electrode);
  core::CaseData c;
  c.objects = lm.o;
  c.connections.node_codes = lm.codes;
  c.welds.weld_count = 1;
  c.welds.max_movements = 1;
  c.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(1, 1, 12);
  c.tool_mechanical_action = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_stationary);
  c.tool_electrical_connection = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_insulated);
  editor::ModelEditorState state;
  state.mesh = lm.m;
  editor::ModelEditWords words;
  core::CaseFilePaths paths;
  core::ProgramWide program;
  core::ViewCamera camera;
  core::DisplayOptions display;
  display.render_style = core::RenderStyle::flat;
  core::ViewMode mode = core::ViewMode::main_view;
  formats::MaterialTable materials;
  std::array<int, 2> panes{0, 0};
  program.fit_view_request = true;
  editor::EditorContext cx{
      c,    words,     paths, panes, program.scene_capacity, camera, display, program.fit_view_request,
      mode, materials, state};
  kit::select_dialog(120);
  editor::handle_model_action(17, cx);  // step 3 entered: the view fitted to the model
  for (int code : {editor::op::add_tool_top, editor::op::add_tool_bottom, editor::op::add_tool_right}) {
    editor::handle_model_action(16, cx);
    editor::handle_model_action(code, cx);
  }
  settle();
  ASSERT_EQ(c.tool_count, 3);
  EXPECT_EQ(mode, core::ViewMode::wizard_model);
  const kit::Raster plates = kit::gui_testing::shot("tool_plates_of_step_3");
  ASSERT_GT(plates.w, 100);
  // The top plate is a connected tool (orange), the new right plate the active one (yellow).
  EXPECT_GT(pixels_like(plates, 255, 140, 0), plates.w * plates.h / 400);
  EXPECT_GT(pixels_like(plates, 255, 238, 0), plates.w * plates.h / 400);

  // Step 5: the electrode and tool 2 move; the ball sits on the electrode's top.
  c.movements.moved_object_flags(1, 1, 2) = 1;
  c.movements.moved_object_flags(1, 1, 2 + 2) = 1;
  const kit::DialogRef d1666{1666};
  kit::select_dialog(1666);
  d1666.put_integer(6734, 1);
  d1666.put_real(6632, 3.0);
  d1666.put_real(6633, 3.0);
  d1666.put_real(6731, 4.0);
  d1666.put_real(6849, 0.6);
  editor::handle_model_action(editor::op::movement_preview, cx);
  settle();
  EXPECT_EQ(mode, core::ViewMode::movement_preview);
  const kit::Raster ball = kit::gui_testing::shot("movement_view_of_step_5");
  EXPECT_GT(pixels_like(ball, 255, 0, 185), 20);
  EXPECT_EQ(pixels_like(plates, 255, 0, 185), 0);
  EXPECT_GT(pixels_like(ball, 255, 238, 0), ball.w * ball.h / 400);  // the electrode
  kit::stop();
}

}  // namespace
