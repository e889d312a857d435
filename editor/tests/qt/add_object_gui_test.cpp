// The "Add object..." dialog on the Qt backend under a display: the dialog beside the preview of a
// library object drawn by OpenGL, then the model with the object added and an upper layer on it
// (the layer, the active object, highlighted). The pictures go to gui-shots/ of the build tree; the
// test counts their colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../library_fixtures.hpp"
#include "core/program_wide.hpp"
#include "editor/add_object.hpp"
#include "editor/model_editor.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"

namespace {

namespace fs = std::filesystem;
using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;

struct Colours {
  int highlight = 0, other = 0;
};

Colours count(const kit::Raster& r) {
  Colours c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (p == kit::rgb(255, 238, 0))
        ++c.highlight;
      else if (p != 0xFFFFFF)
        ++c.other;
    }
  return c;
}

TEST(AddObjectGui, PreviewAndLayeredModel) {
  kit::gui_testing::start_main_window("add_object_gui_test");
  kit::load_dialog(111);
  kit::load_dialog(editor::add_object_dialog);
  settle();

  const fs::path folder = fs::temp_directory_path() / ("add_object_gui_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  library_fixtures::write_object(folder / "Libraries" / "Workpieces" / "Sheets", "Plate", library_fixtures::mob_text(3),
                                 library_fixtures::box_mesh(8, 8, 2, 0, 0, 0, 1.0f, 0.5f));

  core::CaseData c;
  editor::ModelEditorState state;
  editor::ModelEditWords words;
  core::CaseFilePaths paths;
  core::ProgramWide program;
  program.program_directory = folder.string();
  core::ViewCamera camera;
  core::DisplayOptions display;
  display.render_style = core::RenderStyle::unlit;
  core::ViewMode mode = core::ViewMode::main_view;
  formats::MaterialTable materials;
  formats::Preferences preferences;
  std::array<int, 2> panes{0, 0};
  editor::EditorContext cx{
      c,         words, paths,    panes,       program.scene_capacity, camera, display, program.fit_view_request, mode,
      materials, state, &program, &preferences};
  editor::handle_model_action(editor::op::empty_model, cx);
  editor::handle_model_action(editor::op::add_object, cx);
  settle();
  EXPECT_EQ(mode, core::ViewMode::object_library);
  EXPECT_TRUE(kit::DialogRef{editor::add_object_dialog}.shown());
  const Colours preview = count(kit::gui_testing::shot("add_object_preview"));
  EXPECT_GT(preview.other, 2000);  // the plate in its own colour

  editor::handle_model_action(editor::op::place_object, cx);
  // The window is split now; the picture is taken of the model pane.
  state.mesh.layer_settings(core::layer_setting_thickness, 1) = 0.3f;
  editor::handle_model_action(editor::op::add_upper_layer, cx);
  ASSERT_EQ(c.objects.case_object_count, 2);
  editor::handle_model_action(editor::op::select_object, cx);
  kit::DialogRef{111}.show(program.dialog_x, program.dialog_y);
  settle();
  EXPECT_EQ(mode, core::ViewMode::wizard_model);
  ASSERT_NE(panes[0], 0);
  const Colours layered = count(pane_shot(panes[0], "add_object_layered_model"));
  EXPECT_GT(layered.highlight, 2000);  // the layer on top, active
  EXPECT_GT(layered.other, 500);       // the plate's sides below it
  kit::stop();
  fs::remove_all(folder);
}

}  // namespace
