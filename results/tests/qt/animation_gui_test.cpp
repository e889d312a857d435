// The animation dialog on the Qt backend over a distribution: the dialog and the main window saved under
// gui-shots/ to be looked at, two played frames that differ in the 3D pane, and a saving pass whose
// colour bar holds the forty colours of the scheme.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QWidget>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

#include "../../../kit/qt/qt_access.hpp"
#include "../animation_family.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "results/animation.hpp"
#include "../main_view_records.hpp"
#include "results/main_view.hpp"

namespace {

using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;
using results_test::ramp;
using namespace results;

// Pending events are processed first so the widget is grabbed in its latest state; a failed save
// is reported but does not stop the test.
void grab(QWidget* w, const std::string& name) {
  ASSERT_NE(w, nullptr) << name;
  kit::qt::process_pending_events();
  const std::string file = (kit::gui_testing::shots() / (name + ".png")).string();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(file), "PNG")) << file;
}

// A message as if the user had edited field id of the animation dialog; id and entered both carry
// the field.
kit::Message field_change(int id) {
  kit::Message m;
  m.type = kit::msg_field;
  m.id = m.entered = id;
  m.dialog = animation_dialog;
  return m;
}

// A press of button id in the animation dialog.
kit::Message button(int id) {
  kit::Message m;
  m.type = kit::msg_button;
  m.id = id;
  m.dialog = animation_dialog;
  return m;
}

TEST(AnimationGui, DialogOverAPlayingDistributionAndASavingPass) {
  kit::gui_testing::start_main_window("animation_gui_test");
  // The dialog is loaded after the main window starts and before open_animation_dialog needs it.
  kit::load_dialog(animation_dialog);
  settle();

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("animation_gui_" + std::to_string(::getpid()));
  anim_test::FamilySpec spec;
  spec.mesh.nx = 10, spec.mesh.ny = 8, spec.mesh.nz = 6;
  spec.shuffle_odd = true;
  // A four-step family, steps 0 to 3, in a folder named by the process id so parallel runs do not
  // collide.
  std::string data_path = anim_test::write_family(dir, "weld", spec, {0, 1, 2, 3}, 3);

  results_test::MainViewRecords records;
  records.result_path = (dir / "weld_fem0.r3d").string();
  records.data_path = data_path;
  results::MainViewContext c = records.context();
  const core::ContourColourScales tables = ramp();
  c.colour_scales = &tables;
  open_result_file(c, 2);
  ASSERT_EQ(c.result_view, 1);
  // 40069 is the temperature distribution command, so the dialog opens over a field view.
  c.field.command = 40069;
  show_result_field_view(c);

  int quantity = 3, component = 1, kind = 1, cx = 0, px = 0, cy = 0, py = 0;
  AnimationContext a{c, quantity, component, kind, cx, px, cy, py, [](int) {}};
  AnimationState st;
  ASSERT_TRUE(open_animation_dialog(a, st));
  const kit::DialogRef dlg{animation_dialog};
  dlg.put_choice(anim_quantity, 3);  // "Temperature"
  dispatch_animation_message(a, st, field_change(anim_quantity));
  // The first cycle applies the quantity change; after the play button each cycle advances one
  // step.
  playback_cycle(a, st);
  dispatch_animation_message(a, st, button(anim_play));
  playback_cycle(a, st);
  ASSERT_EQ(st.current_step, 1);
  const kit::Raster first = pane_shot(c.panes[0], "animation_frame_1");
  playback_cycle(a, st);
  ASSERT_EQ(st.current_step, 2);
  const kit::Raster second = pane_shot(c.panes[0], "animation_frame_2");
  ASSERT_GT(first.w, 100);
  EXPECT_EQ(first.w, second.w);
  // Both frames have the same size but different pixels, so the step change reached the 3D pane.
  EXPECT_NE(first.rgb, second.rgb);
  grab(kit::qt::dialog_widget(animation_dialog), "animation_dialog");
  grab(kit::qt::main_window_widget(), "animation_main_window");

  // A saving pass started while playing: back to playing at its end.
  dispatch_animation_message(a, st, button(anim_save));
  // Command 9 holds while saving; at most ten cycles are allowed before the command must be back
  // at 1.
  for (int i = 0; i < 10 && st.command == 9; ++i) playback_cycle(a, st);
  EXPECT_EQ(st.command, 1);
  const auto bar = kit::read_file_bytes((dir / "Animation_1/weld_colorbar.png").string());
  ASSERT_TRUE(bar);
  const auto legend = kit::decode_png(*bar);
  ASSERT_TRUE(legend);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < legend->h; ++y)
    for (int x = 0; x < legend->w; ++x) colours.insert(kit::pixel_at(*legend, x, y) & 0xFFFFFF);
  int bands = 0;
  for (int i = 1; i <= 40; ++i)
    bands += colours.count(kit::rgb(tables.colour[0](i), tables.colour[1](i), tables.colour[2](i))) > 0;
  EXPECT_EQ(bands, 40);
  // One picture per step 0 to 3, each the size of the pane shot.
  for (int n = 0; n <= 3; ++n) {
    const auto png = kit::png_size((dir / ("Animation_1/weld_" + std::to_string(n) + ".png")).string());
    ASSERT_TRUE(png) << n;
    EXPECT_EQ(png->w, first.w);
    EXPECT_EQ(png->h, first.h);
  }

  // Ending the dialog must leave the main step with the coordinates held in saved_step, and the
  // chosen quantity 3 in the caller's variable.
  const std::vector<float> before = st.saved_step.node_coords.storage();
  end_animation_dialog(a, st);
  EXPECT_FALSE(dlg.shown());
  EXPECT_EQ(c.step.node_coords.storage(), before);
  EXPECT_EQ(quantity, 3);
  kit::stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
