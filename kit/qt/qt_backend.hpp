#pragma once
// Inner workings of the Qt backend: the widgets that mirror the kit's models and the translators
// that turn user actions into kit::user calls. Nothing outside kit/qt includes this header.

#include "kit/backend.hpp"
#include "kit/draw2d.hpp"
#include "kit/model.hpp"

#include <QAbstractSpinBox>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QOpenGLWidget>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QEventLoop;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;

namespace kit::qt {

// Runs a kit::user call and wakes a waiting next_message when the call queued something.
void feed(const std::function<void()>& user_call);

// A view of one drawing target: shows its picture and repaints it without the program.
class PictureCache {
 public:
  // The picture as it should look at `size` (recomposed only when it changed).
  const QImage& image(const Target& t, QSize size);
  void forget() { valid_ = false; }

 private:
  QImage image_;
  bool valid_ = false;
  std::uint64_t revision_ = 0;
  const TargetPicture* picture_ = nullptr;
  QSize size_;
};

// The main area or a pane: an OpenGL widget that draws its 3D frame directly and composes 2D
// pictures from images; mouse, wheel and key input become messages of its window number.
class GlView : public QOpenGLWidget {
  Q_OBJECT
 public:
  GlView(Target t, int window, QWidget* parent = nullptr);
  Target tgt;
  int window;
  void picture_changed();

 protected:
  void initializeGL() override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void wheelEvent(QWheelEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  PictureCache cache_;
  int wheel_rest_ = 0;
};

// A picture field of a dialog: a small 2D target without GL, or a bitmap resource.
class PictureView : public QWidget {
  Q_OBJECT
 public:
  PictureView(int dialog, int field, QWidget* parent);
  Target tgt;
  int bitmap = 0;  // bitmap resource shown until the program draws into the field
  bool show_bitmap = false;
  void picture_changed();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  PictureCache cache_;
};

// Spin field: text entirely under the kit's control (it may be blank or out of range); the
// arrows ask the kit for a step instead of changing the value themselves.
class SpinEdit : public QAbstractSpinBox {
  Q_OBJECT
 public:
  SpinEdit(int dialog, int field, QWidget* parent);
  void stepBy(int steps) override;
  QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }
  void fixup(QString&) const override {}
  QLineEdit* edit() const { return lineEdit(); }

 protected:
  StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

 private:
  int dialog_, field_;
};

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow();

 protected:
  void closeEvent(QCloseEvent*) override;
  void changeEvent(QEvent*) override;
  void showEvent(QShowEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool eventFilter(QObject*, QEvent*) override;
};

// The widgets of one control.
struct FieldWidgets {
  ControlKind kind = ControlKind::label;
  QWidget* widget = nullptr;  // the control (group box for groups)
  QLabel* caption = nullptr;  // caption label of a value control
  bool offscreen = false;
  Qt::FocusPolicy focus_policy = Qt::NoFocus;  // the control's own, while it is a tab stop
};

struct DialogWidgets {
  QWidget* window = nullptr;      // top-level tool window, clips the canvas
  QScrollArea* scroll = nullptr;  // between window and canvas: scrolls a dialog taller than the screen
  QWidget* canvas = nullptr;      // the laid-out content at its natural size
  std::map<int, FieldWidgets> fields;
  int opener = 0;  // the dialog that was active when this one was shown: it gets the focus back
};

struct QtState {
  MainWindow* window = nullptr;
  GlView* main_view = nullptr;
  QWidget* splitter = nullptr;  // the two panes side by side while split
  std::array<GlView*, 2> panes{nullptr, nullptr};
  QLabel* status = nullptr;
  std::map<int, QAction*> actions;  // menu bar items and popups (popups: their menu action)
  std::map<int, QMenu*> popups;
  std::map<int, DialogWidgets> dialogs;
  QEventLoop* waiting = nullptr;
  QFont dialog_font;
  std::array<double, 2> dlu{1.5, 1.625};
  bool exposed = false;  // the first expose has been sent
  bool minimised = false;
};

QtState& state();

// The window the user works in: the one the kit last asked the window system to make active (raised),
// until it is active, the user acts elsewhere or it is hidden; else the active window (start_qt.cpp).
void activate_window(QWidget* window);
QWidget* working_window();

// Main window and menus (main_window.cpp).
void window_changed(WindowChange);
Size2 main_client_size();
void menu_changed(int menu_id, int item_id, MenuChange);
void show_popup_menu(int menu_id, int window, int x, int y);
void apply_cursor();
QWidget* view_of(const Target&);  // the widget showing a main area, pane or picture field
void destroy_main_window();

// Dialogs (dialog_build.cpp).
void build_dialog(int id);
void dialog_changed(int id, DialogChange);
void field_changed(int dialog, int field, FieldChange);
void destroy_dialogs();
std::array<double, 2> measure_dialog_units(QFont& font);

// Translators shared by the views and the main window (views.cpp).
int key_code_of(const QKeyEvent*);  // 0: not reported
void queue_key(int code, int window, QWidget* source);

}  // namespace kit::qt
