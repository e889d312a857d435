// A result of the calculation module in the whole program on the Qt backend: the sample case run to its
// family in a temporary program folder, opened, one step shown as its temperature distribution, and then
// File > Export > "Results to GID", which leaves the view as it is, and "Save data file as...", after which
// the new name has no result on show. A picture of the screen is taken after each, as
// gui-shots/result_views_*.png for a person to look at; the test checks what each shows.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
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
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../../../kit/qt/qt_access.hpp"
#include "kit/backend.hpp"
#include "kit/dialog.hpp"
#include "kit/file_answer.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "kit/message.hpp"
#include "kit/qt_screen.hpp"
#include "kit/scene.hpp"
#include "sample_cases.hpp"
#include "sample_databases.hpp"
#include "shell/application.hpp"
#include "shell/state.hpp"
#include "sysio/test_programs.hpp"

namespace fs = std::filesystem;

namespace {

// The calculation module run in `folder`; its exit code.
int run_module(const fs::path& folder) {
  return test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string());
}

// The program on the Qt backend and the hands that work it.
struct Hands {
  std::unique_ptr<shell::AppState> app = std::make_unique<shell::AppState>();
  std::optional<std::string> file_answer;
  std::vector<std::string> boxes;

  void run() {
    for (int round = 0; round < 1000; ++round) {
      kit::qt::process_pending_events();
      const int q = app->loop.queued_command;
      if (kit::model::queue().empty() && !(q >= 1 && q <= 4)) return;
      if (!shell::loop_once(*app)) return;
    }
  }
  void menu(int id) {
    kit::user::menu(id);
    run();
  }
  void click(int dialog, int field) {
    auto* b = qobject_cast<QAbstractButton*>(kit::qt::field_widget(dialog, field));
    ASSERT_NE(b, nullptr) << dialog << "/" << field;
    ASSERT_TRUE(b->isEnabled()) << dialog << "/" << field;
    b->click();
    run();
  }
  QImage screen(const std::string& name) {
    kit::qt::process_pending_events();
    QGuiApplication::sync();
    kit::qt::process_pending_events();
    const fs::path dir = KALVEN_SHOTS_DIR;
    fs::create_directories(dir);
    const QPixmap s = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_TRUE(!s.isNull() && s.save(QString::fromStdString((dir / (name + ".png")).string()), "PNG")) << name;
    return s.toImage();
  }
};

// Pixels of the image inside `area` whose channels differ: the contour colours (the background, the grey
// tools and the legend's text are grey).
int coloured(const QImage& image, QRect area) {
  area = area.intersected(image.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb p = image.pixel(x, y);
      const int lo = std::min({qRed(p), qGreen(p), qBlue(p)}), hi = std::max({qRed(p), qGreen(p), qBlue(p)});
      n += hi - lo > 60;
    }
  return n;
}

// The pixel of `view` where the kit's camera of the last draw shows p (its frustum: a sixth of the depth
// across half the width).
QPoint pixel_of(QWidget* view, std::array<float, 3> p) {
  const kit::Camera3d c = kit::current_camera();
  using V = std::array<double, 3>;
  auto dot = [](V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto unit = [&](V a) {
    const double l = std::sqrt(dot(a, a));
    return V{a[0] / l, a[1] / l, a[2] / l};
  };
  auto cross = [](V a, V b) { return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; };
  const V eye{c.eye[0], c.eye[1], c.eye[2]};
  const V f = unit(V{c.target[0] - eye[0], c.target[1] - eye[1], c.target[2] - eye[2]});
  const V r = unit(cross(f, V{c.up[0], c.up[1], c.up[2]}));
  const V u = cross(r, f);
  const V d{p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]};
  const double depth = dot(d, f), w = view->width(), h = view->height();
  const double nx = 6.0 * dot(d, r) / depth, ny = 6.0 * dot(d, u) / depth * w / h;
  return QPoint(int(std::floor((nx + 1.0) / 2.0 * w)), int(std::floor((1.0 - ny) / 2.0 * h)));
}

// The screen rectangle of a widget.
QRect on_screen(QWidget* w) { return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect(); }

TEST(ResultViewsProgramGui, TheDistributionStaysAfterTheGidExportAndSaveAsShowsTheStartPicture) {
  kit::gui_testing::start_qt_screen("result_views_program_gui_test");
  const fs::path previous = fs::current_path();
  const fs::path folder = fs::temp_directory_path() / ("kalven_result_views_gui_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "Work");
  ASSERT_TRUE(vestorin::write_sample_databases(folder));
  fs::copy_file(KALVEN_SPLASH_PICTURE, folder / "KALVEN3D.dll");
  const fs::path data = tamrek3_testing::write_sample_case(folder / "Work", "weld", {});
  tamrek3_testing::write_start_file(folder, data);
  ASSERT_EQ(run_module(folder), 0);
  ASSERT_TRUE(fs::exists(folder / "Work" / "weld_fem16.r3d"));
  fs::current_path(folder);

  Hands h;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&h] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* f = qobject_cast<QFileDialog*>(w)) {
      if (h.file_answer) {
        const std::string answer = *h.file_answer;
        h.file_answer.reset();
        kit::gui_testing::answer_file_dialog(*f, answer);
      } else {
        f->reject();
      }
    } else if (auto* b = qobject_cast<QMessageBox*>(w)) {
      h.boxes.push_back(b->text().toStdString());
      if (b->defaultButton()) b->defaultButton()->click();
    }
  });
  timer.start(20);
  shell::start_application(*h.app);
  h.run();
  shell::AppState& app = *h.app;
  h.screen("result_views_start");

  // The case opens on its process curves; "Show result" there loads a step.
  h.file_answer = data.string();
  h.menu(6150);
  ASSERT_NE(kit::qt::dialog_widget(103), nullptr);
  app.paths.result_file = (folder / "Work" / "weld_fem16.r3d").string();
  h.click(103, 6352);
  ASSERT_EQ(app.loop.scene_active, 1);
  h.menu(40069);  // Temperature distribution
  const std::array<int, 2> panes = app.window.graphics_windows;
  ASSERT_GT(panes[0], 0);
  QWidget* view = kit::qt::view_widget(panes[0]);
  QWidget* legend = kit::qt::view_widget(panes[1]);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(legend, nullptr);

  // Each picture is retaken, with the program handling what came meanwhile as its loop would, until it
  // shows what it should or a generous deadline passes: a repaint may lag behind on a loaded machine.
  auto wait_for = [&](const std::string& name, const std::function<bool(const QImage&)>& ok) {
    QElapsedTimer clock;
    clock.start();
    h.run();  // what the window system told the program since (a resize after the panes went)
    QImage s = h.screen(name);
    while (!ok(s) && clock.elapsed() < 30000) {
      QThread::msleep(100);
      h.run();
      s = h.screen(name);
    }
    return s;
  };
  auto colours_shown = [&](const QImage& s) {
    return coloured(s, on_screen(view)) > on_screen(view).width() * on_screen(view).height() / 50;
  };
  const QImage shown = wait_for("result_views_temperature", colours_shown);
  EXPECT_TRUE(colours_shown(shown));
  const int legend_colours = coloured(shown, on_screen(legend));
  EXPECT_GT(legend_colours, 100);

  h.menu(6650);  // File > Export > "Results to GID"
  EXPECT_TRUE(fs::exists(folder / "Work" / "weld_fem16.post.res"));
  const QImage exported = wait_for("result_views_after_gid_export", colours_shown);
  EXPECT_TRUE(colours_shown(exported));
  EXPECT_GT(coloured(exported, on_screen(legend)), legend_colours / 2);

  // Nodal result curves: a double click on the top face of a cell, 0.4 of the way from one corner to the
  // opposite one and farther from every node than the pick tolerance, picks that corner, as drawn close
  // up, and again after a turn.
  h.menu(6268);
  ASSERT_NE(kit::qt::dialog_widget(1665), nullptr);
  const core::ResultStepFields& r = app.result_step;
  auto node_at = [&r](int n) { return std::array<float, 3>{r.node_coords(1, n), r.node_coords(2, n), r.node_coords(3, n)}; };
  // The face of the top surface nearest to its middle.
  int face = 0;
  float top = -1e30f, bottom = 1e30f, best = 1e30f;
  for (int j = 1; j <= r.boundary_face_count; ++j) {
    top = std::max(top, node_at(r.boundary_faces(1, j))[2]);
    bottom = std::min(bottom, node_at(r.boundary_faces(1, j))[2]);
  }
  for (int j = 1; j <= r.boundary_face_count; ++j) {
    float cx = 0, cy = 0;
    bool flat = true;
    for (int k = 1; k <= 4; ++k) {
      const auto p = node_at(r.boundary_faces(k, j));
      cx += p[0] / 4, cy += p[1] / 4;
      flat = flat && p[2] > top - 0.1f * (top - bottom);
    }
    if (flat && cx * cx + cy * cy < best) best = cx * cx + cy * cy, face = j;
  }
  ASSERT_GT(face, 0);
  const int corner = r.boundary_faces(1, face);
  const auto a = node_at(corner), b = node_at(r.boundary_faces(3, face));
  const std::array<float, 3> inside{a[0] + 0.4f * (b[0] - a[0]), a[1] + 0.4f * (b[1] - a[1]), a[2] + 0.4f * (b[2] - a[2])};
  QWidget* model = kit::qt::view_widget(app.window.graphics_windows[0]);
  ASSERT_NE(model, nullptr);
  auto pick_inside = [&](const char* what) {
    h.click(1665, 6261);  // "Pick node >>"
    const QPoint at = pixel_of(model, inside);
    const QPoint near = pixel_of(model, a);
    // Farther from the corner than the pick tolerance (a hundredth of the width).
    EXPECT_GT(std::abs(at.x() - near.x()) + std::abs(at.y() - near.y()), model->width() / 50) << what;
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(at), model->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(model, &click);
    h.run();
    const kit::DialogRef d{1665};
    // The fields show three decimals.
    EXPECT_NEAR(d.get_real(6368).value_or(-1e9), a[0], 6e-4) << what;
    EXPECT_NEAR(d.get_real(6369).value_or(-1e9), a[1], 6e-4) << what;
    EXPECT_NEAR(d.get_real(6370).value_or(-1e9), a[2], 6e-4) << what;
  };
  kit::Message m;
  m.type = kit::msg_mouse_down;
  m.id = kit::mb_wheel_away;  // nearer
  for (int k = 0; k < 18; ++k) kit::user::queue(m);
  h.run();
  h.screen("result_views_nodal_curves");
  pick_inside("zoomed");
  m = {};
  m.type = kit::msg_key;
  m.id = kit::key_left;
  for (int k = 0; k < 10; ++k) kit::user::queue(m);
  h.run();
  h.screen("result_views_nodal_curves_turned");
  pick_inside("zoomed and turned");
  h.click(1665, 6374);  // Close

  // The new name has no result: the panes go and the main area shows its start-up picture, also after
  // a repaint.
  h.file_answer = (folder / "Work" / "copy.i3d").string();
  h.menu(40019);  // File > "Save data file as..."
  EXPECT_TRUE(fs::exists(folder / "Work" / "copy.i3d"));
  EXPECT_EQ(app.window.graphics_windows, (std::array<int, 2>{0, 0}));
  EXPECT_EQ(app.loop.view_mode, shell::ViewMode::splash);
  QWidget* area = kit::qt::view_widget(0);
  ASSERT_NE(area, nullptr);
  auto splash_shown = [&](const QImage& s) {
    const QRect r = on_screen(area).intersected(s.rect());
    // The picture's lines and letters on a white ground.
    int ink = 0, ground = 0;
    for (int y = r.top(); y <= r.bottom(); y += 2)
      for (int x = r.left(); x <= r.right(); x += 2) {
        const int g = qGray(s.pixel(x, y));
        ink += g < 128;
        ground += g > 240;
      }
    return ink > 500 && ground > r.width() * r.height() / 8;
  };
  EXPECT_TRUE(splash_shown(wait_for("result_views_after_save_as", splash_shown)));
  area->update();
  kit::Message expose;
  expose.type = kit::msg_expose;
  kit::user::queue(expose);
  h.run();
  EXPECT_TRUE(splash_shown(wait_for("result_views_after_save_as_repainted", splash_shown)));

  for (const std::string& b : h.boxes) ADD_FAILURE() << "message: " << b;
  timer.stop();
  h.app.reset();
  kit::stop();
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
