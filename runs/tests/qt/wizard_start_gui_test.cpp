// "Start simulation..." on the wizard's last page on the Qt backend: the whole program in a temporary
// program folder makes a new case of weld strength testing only and starts it. The case just
// finished runs: no file dialog opens, the module is started on the case's data file, and the program
// ends.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../../kit/qt/qt_access.hpp"
#include "../recording_launcher.hpp"
#include "../temp_folder.hpp"
#include "formats/start_file.hpp"
#include "kit/backend.hpp"
#include "kit/dialog.hpp"
#include "kit/file_answer.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "runs/simulation_start.hpp"
#include "sample_databases.hpp"
#include "shell/application.hpp"
#include "shell/state.hpp"

namespace fs = std::filesystem;

namespace {

using runs_test::RecordingLauncher;

TEST(WizardStartGui, TheFinishedCaseRunsWithoutAFileDialog) {
  static int argc = 1;
  static char name[] = "wizard_start_gui_test";
  static char* argv[] = {name, nullptr};
  kit::start_qt(argc, argv);
  kit::use_resources(kit::ResourceSet::from_folder(KALVEN_GUI_RESOURCES));
  ::setenv(runs::terminal_variable, "", 1);

  const fs::path previous = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("kalven_start_gui_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Work");
  ASSERT_TRUE(vestorin::write_sample_databases(folder));
  runs_test::put_module(folder);
  fs::current_path(folder);

  auto app = std::make_unique<shell::AppState>();
  RecordingLauncher launcher;
  app->calculation_launcher = &launcher;
  std::optional<std::string> file_answer;
  int file_dialogs = 0;
  std::vector<std::string> boxes;
  // Choosers get the prepared answer; message boxes are closed with their default button.
  QTimer hands;
  QObject::connect(&hands, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* f = qobject_cast<QFileDialog*>(w)) {
      ++file_dialogs;
      if (file_answer) {
        const std::string answer = *file_answer;
        file_answer.reset();
        kit::gui_testing::answer_file_dialog(*f, answer);
      } else {
        f->reject();
      }
    } else if (auto* b = qobject_cast<QMessageBox*>(w)) {
      boxes.push_back(b->text().toStdString());
      if (b->defaultButton()) b->defaultButton()->click();
    }
  });
  hands.start(20);
  // Until the program waits for the user again, or has ended.
  auto run = [&] {
    for (int round = 0; round < 1000 && app->window.running; ++round) {
      kit::qt::process_pending_events();
      const int q = app->loop.queued_command;
      if (kit::model::queue().empty() && !(q >= 1 && q <= 4)) return;
      if (!shell::loop_once(*app)) return;
    }
  };
  auto click = [&](int dialog, int field) {
    auto* b = qobject_cast<QAbstractButton*>(kit::qt::field_widget(dialog, field));
    ASSERT_NE(b, nullptr) << dialog << "/" << field;
    ASSERT_TRUE(b->isEnabled()) << dialog << "/" << field;
    b->click();
    run();
  };
  shell::start_application(*app);
  run();

  const std::string data = (folder / "Work" / "test.i3d").string();
  file_answer = data;
  kit::user::menu(6149);
  run();
  EXPECT_EQ(file_dialogs, 1);
  click(6001, 6602);  // weld strength testing only: step 2 leads to the last page
  click(6001, 6012);
  // The strength test needs no object: "Next >" enabled as the first object would.
  kit::DialogRef{111}.set_field_state(1585, kit::fs_enabled);
  click(111, 1585);
  ASSERT_NE(kit::qt::dialog_widget(6112), nullptr);
  ASSERT_TRUE(kit::qt::dialog_widget(6112)->isVisible());

  click(6112, 6199);
  EXPECT_EQ(file_dialogs, 1);  // none for the start
  for (const std::string& b : boxes) ADD_FAILURE() << "message: " << b;
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, folder / "tamrek3");
  std::string record = data;
  record.resize(256, ' ');
  for (char& c : record)
    if (c == ' ') c = '*';
  EXPECT_EQ(runs_test::slurp((folder / formats::start_file::file_name).string()), record + "\r\n");
  EXPECT_FALSE(app->window.running);

  hands.stop();
  app.reset();
  kit::stop();
  ::unsetenv(runs::terminal_variable);
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
