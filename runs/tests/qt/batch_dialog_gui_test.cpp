// The batch dialog on the Qt backend: a batch file of three entries opened for editing with the second
// one active. The dialog stands at the dialog position with the list, the active entry and the title
// naming it, while the whole menu bar is greyed. The screen is saved as gui-shots/batch_dialog.png
// for a person to look at.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

#include <filesystem>
#include <fstream>

#include "../../../kit/qt/qt_access.hpp"
#include "formats/batch_file.hpp"
#include "kit/dialog.hpp"
#include "kit/kit.hpp"
#include "kit/gui_shots.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "runs/batch_runs.hpp"

namespace fs = std::filesystem;

namespace {

struct NoLaunch : runs::Launcher {
  sysio::IoStatus start(const runs::Launch&) override { return sysio::io_ok(); }
};

TEST(BatchDialogGui, ThreeEntriesTheSecondActive) {
  kit::gui_testing::start_main_window("batch_dialog_gui_test");
  kit::load_dialog(1669);

  const fs::path dir = fs::temp_directory_path() / ("kalven_batch_gui_" + std::to_string(::getpid()));
  fs::create_directories(dir / "Sub");
  formats::batch_file::Content b;
  b.active = 2;
  b.entries = {"spot 1.i3d", "Sub/spot 2.i3d", "projection.i3d"};
  ASSERT_TRUE(formats::batch_file::write(dir / "runs.fil", b));

  NoLaunch launcher;
  runs::BatchList list;
  std::string batch = (dir / "runs.fil").string(), data, title;
  int available = 0, curve = 0, result = 0, view = 0, split = 0;
  std::array<int, 2> panes{0, 0};
  bool fit = false;
  core::DisplayOptions display;
  runs::BatchContext c{batch, data, available, panes, curve, result,       view,     split,
                       title, fit,  display,   15,    70,    dir.string(), launcher, list};
  runs::handle_batch_command(c, 3);
  kit::gui_testing::settle();
  kit::qt::process_pending_events();

  QWidget* dialog = kit::qt::dialog_widget(1669);
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  auto* entries = qobject_cast<QListWidget*>(kit::qt::field_widget(1669, 6472));
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->count(), 3);
  EXPECT_EQ(entries->item(1)->text(), QString("Sub/spot 2.i3d"));
  EXPECT_EQ(entries->currentRow(), 1);
  auto* active = qobject_cast<QListWidget*>(kit::qt::field_widget(1669, 6473));
  ASSERT_NE(active, nullptr);
  ASSERT_EQ(active->count(), 1);
  EXPECT_EQ(active->item(0)->text(), QString("Sub/spot 2.i3d"));
  EXPECT_FALSE(active->isEnabled());

  QMainWindow* main = kit::qt::main_window_widget();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->windowTitle().toStdString(), "KALVEN(R) 3D - " + batch + " - (Sub/spot 2.i3d)");
  ASSERT_FALSE(main->menuBar()->actions().isEmpty());
  for (QAction* a : main->menuBar()->actions()) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_LT(dialog->frameGeometry().left() - main->geometry().left(), main->width() / 4);

  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(QString::fromStdString((kit::gui_testing::shots() / "batch_dialog.png").string()), "PNG"));

  // Cancel: the dialog goes, the menu bar comes back.
  runs::handle_batch_command(c, 6);
  kit::qt::process_pending_events();
  EXPECT_FALSE(dialog->isVisible());
  for (QAction* a : main->menuBar()->actions()) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_EQ(data, (dir / "Sub/spot 2.i3d").string());
  kit::stop();
  fs::remove_all(dir);
}

}  // namespace
