// The wizard's road on the Qt backend: the whole program in a temporary program folder with the
// sample databases and library objects, driven through its widgets (buttons clicked, texts typed,
// lists chosen, spins stepped) from New data file to Finish. A picture of the screen is saved for
// each of the six steps, and one of the join dialog over its preview, as gui-shots/wizard_road_*.png
// for a person to look at; the test checks the steps' dialogs and the data file Finish writes.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "../../../kit/qt/qt_access.hpp"
#include "kit/backend.hpp"
#include "kit/dialog.hpp"
#include "kit/file_answer.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "road_files.hpp"
#include "road_hands.hpp"
#include "shell/application.hpp"
#include "shell/state.hpp"

namespace fs = std::filesystem;

namespace {

// Pixels of the picture within 8 of `colour` in every channel.
int pixels_near(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      n += std::abs(qRed(p) - qRed(colour)) <= 8 && std::abs(qGreen(p) - qGreen(colour)) <= 8 &&
           std::abs(qBlue(p) - qBlue(colour)) <= 8;
    }
  return n;
}

using road_hands::Road;

TEST(WizardRoadGui, SixStepsOnTheQtBackend) {
  kit::gui_testing::start_qt_screen("wizard_road_gui_test");

  // A program folder of its own, made current as the program expects.
  const fs::path previous = fs::current_path();
  const fs::path folder = road_hands::make_program_folder("kalven_road_gui");

  Road r;
  // Choosers get the answer prepared for them; message boxes are closed with their default button.
  QTimer hands;
  QObject::connect(&hands, &QTimer::timeout, [&r] {
    QWidget* w = QApplication::activeModalWidget();
    if (road_hands::answer_chooser(r, w)) return;
    if (auto* b = qobject_cast<QMessageBox*>(w)) {
      r.boxes.push_back(b->text().toStdString());
      if (b->defaultButton()) b->defaultButton()->click();
    }
  });
  hands.start(20);
  shell::start_application(*r.app);
  r.run();
  core::CaseData& c = r.app->case_data;
  const std::string data = (folder / "Work" / "weld.i3d").string();

  // Step 1.
  r.file_answer = data;
  r.menu(6149);
  ASSERT_TRUE(r.shown(6001));
  r.enter(6001, 6005, "Cross tension", 6006);
  r.enter(6001, 6006, "two sheets, two welds", 6601);
  r.click(6001, 6601);
  EXPECT_GT(r.shot("wizard_road_step_1").width(), 0);
  r.click(6001, 6012);
  ASSERT_TRUE(r.shown(111));

  // Step 2: the objects, the layer, a material, the join as two objects.
  auto add = [&](int library, int item) {
    r.click(111, 1343);
    ASSERT_TRUE(r.shown(1661));
    r.click(1661, library);
    r.choose(1661, 6178, item);  // the list of the category's objects
    kit::DialogRef{1661}.put_radio_index(6184, 4);
    r.click(1661, 6180);
  };
  add(6182, 1);
  add(6182, 2);
  r.spin(111, 1342, 2);
  r.click(111, 1570);
  add(6181, 2);
  add(6181, 1);
  ASSERT_EQ(c.objects.case_object_count, 5);
  r.spin(111, 1342, 2);
  r.choose(111, 6038, 1);
  EXPECT_EQ(c.objects.material_number(2), 1);
  r.click(111, 6252);
  ASSERT_TRUE(r.shown(1664));
  r.shot("wizard_road_join_preview");
  r.click(1664, 6482);
  r.click(1664, 6253);
  // The faces the sheets share shown green in the evaluation, once the 3D view's repaint reaches the
  // display (it may lag behind on a loaded machine).
  int green = 0;
  QElapsedTimer clock;
  clock.start();
  while ((green = pixels_near(r.shot("wizard_road_join"), qRgb(40, 200, 60))) <= 1000 && clock.elapsed() < 60000)
    QThread::msleep(100);
  EXPECT_GT(green, 1000);
  r.click(1664, 6255);
  EXPECT_EQ(c.objects.join_partner(2), 1);
  r.shot("wizard_road_step_2");
  r.click(111, 1585);
  ASSERT_TRUE(r.shown(120));

  // Step 3: the tool plates, the lower one stationary.
  r.click(120, 1598);
  r.click(120, 6878);
  ASSERT_EQ(c.tool_count, 2);
  r.spin(120, 1600, 2);
  r.click(120, 6346);
  r.shot("wizard_road_step_3");
  r.click(120, 1636);
  ASSERT_TRUE(r.shown(6051));

  // Step 4: the two programmes.
  r.choose(6051, 6231, 2);
  r.enter(6051, 6094, "2", 6207);
  r.enter(6051, 6329, "2", 6330);
  r.click(6051, 6096);
  r.choose(6051, 6231, 1);
  r.click(6051, 6209);
  r.spin(6051, 6097, 1);
  r.shot("wizard_road_step_4");
  r.click(6051, 6054);
  ASSERT_TRUE(r.shown(1666));

  // Step 5: the welds and movements; the node reference shown as a ball.
  r.click(1666, 6286);
  r.pick_items(1666, 6312, {1});
  r.pick_items(1666, 6313, {1});
  r.enter(1666, 6317, "1.5", 6315);
  r.app->program.pick_state = core::PickState::reference_node;
  ASSERT_TRUE(r.double_click_at({2.0f, 2.0f, 4.5f}));
  EXPECT_EQ(kit::DialogRef{1666}.get_integer(6734), 123);
  EXPECT_EQ(kit::DialogRef{1666}.get_real(6731), 4.5);
  r.click(1666, 6041);
  r.spin(1666, 6293, 2);
  r.spin(1666, 6294, 2);
  r.click(1666, 6485);
  r.click(1666, 6286);
  r.pick_items(1666, 6311, {1, 2});
  r.enter(1666, 6315, "0.5", 6316);
  r.click(1666, 6735);
  ASSERT_TRUE(r.double_click_at({0.0f, 0.0f, 0.0f}));
  r.click(1666, 6736);
  r.enter(1666, 6632, "2", 6633);
  r.spin(1666, 6293, 1);
  r.shot("wizard_road_step_5");
  r.click(1666, 6282);
  ASSERT_TRUE(r.shown(6112));

  // Step 6: the simulation parameters and a test connection; the dialog at its full width.
  r.enter(6112, 6124, "2", 6125);
  r.enter(6112, 6125, "0.5", 6126);
  r.enter(6112, 6126, "2.5", 6128);
  r.enter(6112, 6128, "5", 6127);
  r.enter(6112, 6127, "10", 6110);
  r.click(6112, 6281);
  r.click(6112, 6381);
  r.enter(6112, 6110, "22.5", 6111);
  r.enter(6112, 6111, "25", 6142);
  r.enter(6112, 6142, "2", 6156);
  r.click(6112, 6156);
  r.enter(6112, 6141, "12", 6425);
  r.click(6112, 6425);
  ASSERT_EQ(c.connections.tool_connection_count, 1);
  r.enter(6112, 6458, "1.5", 6459);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 376);
  r.shot("wizard_road_step_6");
  r.click(6112, 6115);
  EXPECT_FALSE(r.shown(6112));
  for (const std::string& b : r.boxes) ADD_FAILURE() << "message: " << b;

  // The same data file as the headless road writes.
  EXPECT_EQ(road_files::compare_with_fixture(road_files::slurp(data), (folder / "Work").string(),
                                             KALVEN_WIZARD_TEST_DATA, "weld.i3d"),
            "");
  hands.stop();
  r.app.reset();
  kit::stop();
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
