#pragma once
// The whole program on the Qt backend in a program folder of its own (the sample databases and a few
// library objects), and the hands that work it through its widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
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
#include "library_fixtures.hpp"
#include "sample_databases.hpp"
#include "shell/application.hpp"
#include "shell/state.hpp"

namespace road_hands {

namespace fs = std::filesystem;

// A fresh program folder named after `name` and the process, with the sample databases, two sheets and
// two caps in the libraries and an empty Work folder; made the current folder as the program expects.
inline fs::path make_program_folder(const std::string& name) {
  using library_fixtures::box_mesh;
  using library_fixtures::mob_text;
  using library_fixtures::write_object;
  const fs::path folder = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Work");
  EXPECT_TRUE(vestorin::write_sample_databases(folder));
  const auto libraries = folder / "Libraries";
  write_object(libraries / "Workpieces" / "Sheets", "Lower", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
  write_object(libraries / "Workpieces" / "Sheets", "Upper", mob_text(3), box_mesh(4, 4, 1, 0, 0, 1));
  write_object(libraries / "Electrodes" / "Caps", "Bottom", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, -2));
  write_object(libraries / "Electrodes" / "Caps", "Top", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, 2.5f));
  fs::current_path(folder);
  return folder;
}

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

// A file chooser gets the answer prepared for it, or is cancelled when none is; false when `w` is no
// chooser.
inline bool answer_chooser(Road& r, QWidget* w) {
  auto* f = qobject_cast<QFileDialog*>(w);
  if (!f) return false;
  if (r.file_answer) {
    const std::string answer = *r.file_answer;
    r.file_answer.reset();
    kit::gui_testing::answer_file_dialog(*f, answer);
  } else {
    f->reject();
  }
  return true;
}

}  // namespace road_hands
