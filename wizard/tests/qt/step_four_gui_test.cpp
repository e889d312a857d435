// Wizard step 4 on the Qt backend at its full width of 730 units: an AC programme of two pulses,
// the second highlighted, and a moving tool with two force steps; both previews drawn. The dialog
// is saved as gui-shots/wizard_step_4.png for a person to look at; the test counts the pixels of
// the curve colours in the two pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <filesystem>

#include "../../../kit/qt/qt_access.hpp"
#include "casefiles/case_defaults.hpp"
#include "kit/dialog.hpp"
#include "kit/kit.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "wizard/wizard.hpp"

namespace fs = std::filesystem;

namespace {

// Pixels of `widget` within `colour` by at most 8 in every channel.
int pixels_near(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
          std::abs(qBlue(p) - qBlue(colour)) <= 8)
        ++n;
    }
  return n;
}

TEST(WizardStepFourGui, ProgrammeWithBothPreviews) {
  kit::gui_testing::start_main_window("step_four_gui_test", "KALVEN(R) 3D - Work/spot.i3d");
  kit::load_dialog(6051);

  casefiles::CaseWords words;
  words.data_file = "Work/spot.i3d";
  words.model_file = "Work/spot.dat";
  core::CaseData c;
  casefiles::init_new_case(c, casefiles::NewCaseSettings{});
  core::ModelMesh mesh;
  core::ProgramWide program;
  core::DisplayOptions display;
  formats::Preferences preferences;
  formats::MaterialTable materials;
  // One AC machine conducting 80 % at 8 kA and 100 % at 12 kA.
  formats::MachineTable machines;
  machines.count = 1;
  machines.max_rows = 2;
  machines.labels = core::OneBased<std::string, 1>::filled({1}, "001 - [AC] - Transformer");
  machines.types = core::OneBased<int, 1>::filled({1}, 1);
  machines.row_counts = core::OneBased<int, 1>::filled({1}, 2);
  machines.table.create({2}, 2);
  machines.table.set(1, 1, 1, 8.0f);
  machines.table.set(2, 1, 1, 80.0f);
  machines.table.set(1, 2, 1, 12.0f);
  machines.table.set(2, 2, 1, 100.0f);

  // Squeeze 40, two pulses of 10 + 60 + 10 ms at 9 and 7 kA with 20 ms cool between, hold 60.
  c.programs.machine_number(1) = 1;
  c.programs.time_unit(1) = core::time_unit_milliseconds;
  c.programs.frequency(1) = 50.0f;
  c.programs.squeeze_time(1) = 40.0f;
  c.programs.hold_time(1) = 60.0f;
  c.programs.off_time(1) = 10.0f;
  c.programs.idle_time(1) = 10.0f;
  c.programs.pulse_count(1) = 2;
  c.pulses.max_pulses = 2;
  core::resize_pulse_arrays(2, 1, c.pulses);
  const float times[] = {0, 10, 70, 80};
  for (int q = 1; q <= 2; ++q) {
    c.pulses.pulse_end_time(1, q) = 80.0f;
    c.pulses.cool_time(1, q) = q == 1 ? 20.0f : 0.0f;
    c.pulses.rms_value(1, q) = q == 1 ? 9.0f : 7.0f;
    for (int j = 1; j <= 4; ++j) c.pulses.pulse_profile(1, core::pulse_profile_time, j, q) = times[j - 1];
  }
  // Tool 1 moving: 3 kN after a 20 ms ramp, then 4.5 kN.
  c.tool_count = 1;
  c.tool_mechanical_action(1) = core::tool_moving;
  c.programs.tool_control(1, 1, core::tool_control_step_count) = 2;
  core::resize_tool_step_table(2, 1, 1, c.tool_steps);
  c.tool_steps.max_tool_steps = 2;
  const float steps[2][4] = {{1, 20, 80, 3.0f}, {1, 30, 60, 4.5f}};
  for (int s = 1; s <= 2; ++s)
    for (int v = 1; v <= 4; ++v) c.tool_steps.tool_steps(1, 1, s, v) = steps[s - 1][v - 1];

  wizard::WizardState state;
  wizard::WizardContext ctx{
      words, c, mesh, program, display, preferences, materials, machines, casefiles::NewCaseSettings{}, state, {}};
  wizard::exchange_wizard_dialog(ctx, 6051, wizard::dialog_fill);
  // The RMS value typed again gives the pulse its AC peak levels; then the second pulse is shown.
  kit::DialogRef d{6051};
  d.put_integer(6207, 2);
  wizard::exchange_wizard_dialog(ctx, 6051, 5);
  for (int q = 1; q <= 2; ++q) {
    c.pulses.active_pulse = q;
    d.put_real(6223, c.pulses.rms_value(1, q));
    wizard::exchange_wizard_dialog(ctx, 6051, 7);
  }
  wizard::exchange_wizard_dialog(ctx, 6051, wizard::dialog_fill);
  d.set_width(730);
  d.show(program.dialog_x, program.dialog_y);
  wizard::exchange_wizard_dialog(ctx, 6051, 3);
  kit::qt::process_pending_events();

  EXPECT_EQ(d.get_string(6100).value_or(""), "180.00");
  EXPECT_EQ(d.get_string(6224).value_or(""), "80.00");  // 7 kA lies below the table
  QWidget* dialog = kit::qt::dialog_widget(6051);
  ASSERT_NE(dialog, nullptr);
  const QImage image = dialog->grab().toImage();
  const fs::path dir = KALVEN_SHOTS_DIR;
  fs::create_directories(dir);
  EXPECT_TRUE(image.save(QString::fromStdString((dir / "wizard_step_4.png").string()), "PNG"));
  // Mechanical: dark blue with the active step in cyan; electrical: dark red with the second pulse
  // in purple.
  EXPECT_GT(pixels_near(image, qRgb(0, 0, 191)), 50);
  EXPECT_GT(pixels_near(image, qRgb(0, 255, 255)), 50);
  EXPECT_GT(pixels_near(image, qRgb(191, 0, 0)), 50);
  EXPECT_GT(pixels_near(image, qRgb(191, 0, 191)), 50);
  d.hide();
  kit::stop();
}

}  // namespace
