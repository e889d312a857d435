// Wizard step 1 on the Qt backend, filled for a new case and shown modeless beside the main window
// at the dialog position; the screen is saved as gui-shots/wizard_step_1.png for a person to look
// at. The test checks the fields the fill wrote and where the dialog stands.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QPlainTextEdit>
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

QString text_of(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
  return {};
}

TEST(WizardStepOneGui, NewCaseBesideTheMainWindow) {
  kit::gui_testing::start_main_window("step_one_gui_test", "KALVEN(R) 3D - Work/spot.i3d");
  kit::load_dialog(6001);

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
  formats::MachineTable machines;
  wizard::WizardState state;
  wizard::WizardContext ctx{
      words, c, mesh, program, display, preferences, materials, machines, casefiles::NewCaseSettings{}, state, {}};
  wizard::exchange_wizard_dialog(ctx, 6001, wizard::dialog_case_defaults);
  wizard::exchange_wizard_dialog(ctx, 6001, wizard::dialog_fill);
  kit::DialogRef{6001}.show(program.dialog_x, program.dialog_y);
  kit::qt::process_pending_events();

  EXPECT_EQ(text_of(kit::qt::field_widget(6001, 6004)), QString("Work/spot.i3d"));
  EXPECT_EQ(text_of(kit::qt::field_widget(6001, 6005)), QString("Problem_ID_name"));
  EXPECT_EQ(text_of(kit::qt::field_widget(6001, 6006)), QString("Note/Description"));
  auto* first = qobject_cast<QRadioButton*>(kit::qt::field_widget(6001, 6600));
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isChecked());
  QWidget* dialog = kit::qt::dialog_widget(6001);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  // Beside the main window's left edge, below its menu bar: at the dialog position, not centred.
  QMainWindow* main = kit::qt::main_window_widget();
  ASSERT_NE(main, nullptr);
  EXPECT_LT(dialog->frameGeometry().left() - main->geometry().left(), main->width() / 4);

  const fs::path dir = KALVEN_SHOTS_DIR;
  fs::create_directories(dir);
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(QString::fromStdString((dir / "wizard_step_1.png").string()), "PNG"));
  EXPECT_TRUE(dialog->grab().save(QString::fromStdString((dir / "wizard_step_1_dialog.png").string()), "PNG"));
  kit::DialogRef{6001}.hide();
  kit::stop();
}

}  // namespace
