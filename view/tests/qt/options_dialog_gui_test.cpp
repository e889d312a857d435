// The Options dialog on the Qt backend, filled for five objects and two tools with some entries hidden and
// the cut on, saved as gui-shots/options_dialog.png for a person to look at. The test checks that the lists
// show their entries and that the greyed fields are the disabled ones.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QWidget>

#include <filesystem>
#include <vector>

#include "../../../kit/qt/qt_access.hpp"
#include "kit/dialog.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "view/options_dialog.hpp"

namespace fs = std::filesystem;

namespace {

TEST(OptionsDialogGui, FilledForFiveObjectsAndTwoTools) {
  kit::gui_testing::start_main_window("options_dialog_gui_test");
  kit::load_dialog(101);

  core::DisplayOptions d;
  d.visible_objects = core::OneBased<int, 1>::filled({5}, 1);
  d.visible_objects(3) = 0;
  d.visible_tools = core::OneBased<int, 1>::filled({2}, 1);
  d.visible_tools(2) = 0;
  d.cut_plane_on = true;
  view::OptionsDialogData data;
  const std::vector<int> kinds{1, 2, 2, 3, -1};
  view::run_options_dialog(101, 1, d, data, {5, kinds, 2}, {});

  const kit::DialogRef dlg{101};
  dlg.show(15, 70);
  kit::qt::process_pending_events();
  QWidget* window = kit::qt::dialog_widget(101);
  ASSERT_NE(window, nullptr);
  const fs::path dir = KALVEN_SHOTS_DIR;
  fs::create_directories(dir);
  EXPECT_TRUE(window->grab().save(QString::fromStdString((dir / "options_dialog.png").string()), "PNG"));

  auto* workpieces = qobject_cast<QListWidget*>(kit::qt::field_widget(101, 6560));
  ASSERT_NE(workpieces, nullptr);
  ASSERT_EQ(workpieces->count(), 2);
  EXPECT_EQ(workpieces->item(0)->text(), "2");
  EXPECT_FALSE(workpieces->item(0)->isSelected());
  EXPECT_TRUE(workpieces->item(1)->isSelected());
  // With the cut on the point fields are enabled; the melting box and the radius field are greyed.
  EXPECT_TRUE(kit::qt::field_widget(101, 1046)->isEnabled());
  EXPECT_FALSE(kit::qt::field_widget(101, 1655)->isEnabled());
  EXPECT_FALSE(kit::qt::field_widget(101, 6323)->isEnabled());
  dlg.hide();
  kit::stop();
}

}  // namespace
