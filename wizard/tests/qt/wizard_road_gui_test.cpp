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
#include "library_fixtures.hpp"
#include "road_files.hpp"
#include "sample_databases.hpp"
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

using library_fixtures::box_mesh;
using library_fixtures::mob_text;
using library_fixtures::write_object;

// The program on the Qt backend and the hands that work it.
struct Road {
  std::unique_ptr<shell::AppState> app = std::make_unique<shell::AppState>();
  std::optional<std::string> file_answer;
  std::vector<std::string> boxes;  // the texts of the message boxes, each closed with its default

  // Until the program waits for the user again: its queued messages and commands handled.
  void run() {
    for (int round = 0; round < 1000; ++round) {
      kit::qt::process_pending_events();
      const int q = app->loop.queued_command;
      if (kit::model::queue().empty() && !(q >= 1 && q <= 4)) return;
      if (!shell::loop_once(*app)) return;
    }
  }
  template <class W>
  W* widget(int dialog, int field) {
    W* w = qobject_cast<W*>(kit::qt::field_widget(dialog, field));
    EXPECT_NE(w, nullptr) << dialog << "/" << field;
    return w;
  }
  void click(int dialog, int field) {
    if (auto* b = widget<QAbstractButton>(dialog, field)) {
      EXPECT_TRUE(b->isEnabled()) << dialog << "/" << field;
      b->click();
    }
    run();
  }
  // Typed over, then the focus moves on to `next`.
  void enter(int dialog, int field, const std::string& text, int next) {
    QWidget* w = kit::qt::field_widget(dialog, field);
    QLineEdit* e = qobject_cast<QLineEdit*>(w);
    if (!e && w) e = w->findChild<QLineEdit*>();
    ASSERT_NE(e, nullptr) << dialog << "/" << field;
    e->setText(QString::fromStdString(text));
    emit e->textEdited(e->text());
    kit::user::focus(dialog, next);
    run();
  }
  void choose(int dialog, int field, int item) {
    kit::user::focus(dialog, field);
    run();
    if (auto* b = widget<QComboBox>(dialog, field)) {
      b->setCurrentIndex(item - 1);
      emit b->activated(item - 1);
    }
    run();
  }
  void pick_items(int dialog, int field, std::vector<int> items) {
    if (auto* l = widget<QListWidget>(dialog, field))
      for (int i : items) l->item(i - 1)->setSelected(true);
    run();
  }
  void spin(int dialog, int field, int to) {
    const int now = kit::DialogRef{dialog}.get_integer(field).value_or(1);
    if (now != to) kit::user::step_spin(dialog, field, to - now);
    run();
  }
  void menu(int id) {
    kit::user::menu(id);
    run();
  }
  bool shown(int dialog) {
    const kit::DialogModel* d = kit::model::find_dialog(dialog);
    QWidget* w = kit::qt::dialog_widget(dialog);
    return d && d->shown && w && w->isVisible();
  }
  // A double click in the 3D view where the camera shows the world point p.
  bool double_click_at(std::array<float, 3> p) {
    const kit::Camera3d c = kit::current_camera();
    auto sub = [](auto a, auto b) { return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
      return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    };
    auto dot = [](std::array<double, 3> a, std::array<double, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    auto unit = [&](std::array<double, 3> a) {
      const double l = std::sqrt(dot(a, a));
      return std::array<double, 3>{a[0] / l, a[1] / l, a[2] / l};
    };
    const std::array<double, 3> eye{c.eye[0], c.eye[1], c.eye[2]};
    const auto forward = unit(sub(std::array<double, 3>{c.target[0], c.target[1], c.target[2]}, eye));
    const auto right = unit(cross(forward, {c.up[0], c.up[1], c.up[2]}));
    const auto up = cross(right, forward);
    const auto d = sub(std::array<double, 3>{p[0], p[1], p[2]}, eye);
    const double depth = dot(d, forward);
    const kit::Target t = kit::current_gl_target();
    const kit::Size2 s = kit::target_size(t);
    if (!(depth > 0) || s.w <= 0 || s.h <= 0) return false;
    const double nx = 6.0 * dot(d, right) / depth, ny = 6.0 * dot(d, up) / depth * s.w / s.h;
    if (std::abs(nx) > 1.0 || std::abs(ny) > 1.0) return false;
    kit::Message m;
    m.type = kit::msg_double_click;
    m.id = 1;
    m.window = t.kind == kit::Target::pane ? t.id : 0;
    m.x = std::min(static_cast<int>(std::floor((nx + 1.0) / 2.0 * s.w)), s.w - 1);
    m.y = std::min(static_cast<int>(std::floor((1.0 - ny) / 2.0 * s.h)), s.h - 1);
    m.gx = (m.x + 0.5) / s.w;
    m.gy = 1.0 - (m.y + 0.5) / s.h;
    m.width = s.w;
    m.height = s.h;
    kit::user::queue(m);
    run();
    return true;
  }
  // The screen as it stands, saved as gui-shots/<name>.png: what the program has asked the display
  // for is delivered first (a test that needs a repaint of the 3D view waits for what it shows).
  QImage shot(const std::string& name) {
    kit::qt::process_pending_events();
    QGuiApplication::sync();
    kit::qt::process_pending_events();
    const fs::path dir = KALVEN_SHOTS_DIR;
    fs::create_directories(dir);
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(!screen.isNull() && screen.save(QString::fromStdString((dir / (name + ".png")).string()), "PNG"))
        << name;
    return screen.toImage();
  }
};

TEST(WizardRoadGui, SixStepsOnTheQtBackend) {
  kit::gui_testing::start_qt_screen("wizard_road_gui_test");

  // A program folder of its own, made current as the program expects.
  const fs::path previous = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("kalven_road_gui_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Work");
  ASSERT_TRUE(vestorin::write_sample_databases(folder));
  const auto libraries = folder / "Libraries";
  write_object(libraries / "Workpieces" / "Sheets", "Lower", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
  write_object(libraries / "Workpieces" / "Sheets", "Upper", mob_text(3), box_mesh(4, 4, 1, 0, 0, 1));
  write_object(libraries / "Electrodes" / "Caps", "Bottom", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, -2));
  write_object(libraries / "Electrodes" / "Caps", "Top", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, 2.5f));
  fs::current_path(folder);

  Road r;
  // Choosers get the answer prepared for them; message boxes are closed with their default button.
  QTimer hands;
  QObject::connect(&hands, &QTimer::timeout, [&r] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* f = qobject_cast<QFileDialog*>(w)) {
      if (r.file_answer) {
        const std::string answer = *r.file_answer;
        r.file_answer.reset();
        kit::gui_testing::answer_file_dialog(*f, answer);
      } else {
        f->reject();
      }
    } else if (auto* b = qobject_cast<QMessageBox*>(w)) {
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
