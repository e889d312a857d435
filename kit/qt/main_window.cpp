// The main window: menu bar from the menu resource, status bar, the main area and its split into
// two panes; floating menus; the window's own events (close box, expose, resize, keys).

#include "picture_paint.hpp"
#include "qt_backend.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>

namespace kit::qt {

namespace {

Size2 last_reported{-1, -1};

void queue_window_message(int type) {
  Size2 s = main_client_size();
  if (type == msg_resize && s == last_reported) return;
  last_reported = s;
  Message m;
  m.type = type;
  m.width = s.w;
  m.height = s.h;
  feed([&] { user::queue(m); });
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

void restore_check(QAction* a, int id) {
  const MenuNode* n = model::find_menu_node(id);
  QSignalBlocker block(a);
  a->setCheckable(n && n->checked);
  a->setChecked(n && n->checked);
}

void wire_item(QAction* a, const MenuNode& n) {
  const int id = n.id;
  a->setEnabled(n.enabled);
  a->setCheckable(n.checked);
  a->setChecked(n.checked);
  a->setMenuRole(QAction::NoRole);
  QObject::connect(a, &QAction::triggered, a, [a, id] {
    restore_check(a, id);  // check marks are set by the program only
    feed([id] { user::menu(id); });
  });
}

void add_entries(QWidget* into, const std::vector<MenuNode>& entries, bool record) {
  auto& st = state();
  auto* as_menu = qobject_cast<QMenu*>(into);
  auto* as_bar = qobject_cast<QMenuBar*>(into);
  for (const auto& n : entries) {
    switch (n.kind) {
      case MenuNodeKind::separator:
        if (as_menu)
          as_menu->addSeparator();
        else if (as_bar)
          as_bar->addSeparator();
        break;
      case MenuNodeKind::item: {
        QAction* a = as_menu ? as_menu->addAction(qs(n.text)) : as_bar->addAction(qs(n.text));
        wire_item(a, n);
        if (record) st.actions[n.id] = a;
        break;
      }
      case MenuNodeKind::popup: {
        QMenu* m = as_menu ? as_menu->addMenu(qs(n.text)) : as_bar->addMenu(qs(n.text));
        m->menuAction()->setEnabled(n.enabled);
        if (record) {
          st.actions[n.id] = m->menuAction();
          st.popups[n.id] = m;
        }
        add_entries(m, n.children, record);
        break;
      }
    }
  }
}

void build_menu_bar() {
  auto& st = state();
  if (!st.window) return;
  QMenuBar* bar = st.window->menuBar();
  // Drop the old popups and items for good, not only from the bar.
  for (QMenu* m : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete m;
  bar->clear();
  for (QAction* a : bar->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) delete a;
  st.actions.clear();
  st.popups.clear();
  auto it = model::menus().find(model::main_window().menu_id);
  if (it != model::menus().end()) add_entries(bar, it->second.entries, true);
}

void track_resizes(QWidget* w) { w->installEventFilter(state().window); }

void place_central(QWidget* w) {
  auto& st = state();
  if (st.window->centralWidget() != w) {
    st.window->takeCentralWidget();  // keeps the previous one alive: we own it
    st.window->setCentralWidget(w);
  }
  w->show();
  // Settle the layout now, so that the new panes have their sizes before the program draws.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  if (st.window->layout()) st.window->layout()->activate();
}

void make_split() {
  auto& st = state();
  const auto& mw = model::main_window();
  auto* box = new QWidget;
  auto* lay = new QHBoxLayout(box);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  for (int k = 0; k < 2; ++k) {
    st.panes[k] = new GlView(Target{Target::pane, mw.panes[k], 0}, mw.panes[k], box);
    st.panes[k]->setCursor(model::main_window().cursor == cursor_up_arrow ? Qt::UpArrowCursor : Qt::ArrowCursor);
  }
  int share = std::clamp(mw.share_percent, 1, 99);
  lay->addWidget(st.panes[0], share);
  lay->addWidget(st.panes[1], 100 - share);
  st.splitter = box;
  track_resizes(box);
  place_central(box);
  if (st.main_view) st.main_view->hide();
}

void remove_split() {
  auto& st = state();
  if (!st.splitter) return;
  if (st.main_view) place_central(st.main_view);
  delete st.splitter;
  st.splitter = nullptr;
  st.panes = {nullptr, nullptr};
  // The main area's view comes back under a new parent, and its GL surface with it: once that stands, it
  // paints its picture again (before, Qt may show the new surface unpainted, black).
  if (st.main_view) {
    QPointer<QWidget> v = st.main_view;
    QTimer::singleShot(0, v, [v] {
      if (v) v->update();
    });
  }
}

void open_window() {
  auto& st = state();
  if (!st.window) {
    st.window = new MainWindow;
    st.main_view = new GlView(Target{Target::main_area, 0, 0}, 0);
    track_resizes(st.main_view);
    st.window->setCentralWidget(st.main_view);
    st.status = new QLabel;
    st.status->setTextFormat(Qt::PlainText);
    st.window->statusBar()->addWidget(st.status, 1);
    // Dialogs loaded before the window belong to it from now on.
    for (auto& [id, d] : st.dialogs) {
      bool vis = d.window->isVisible();
      d.window->setParent(st.window, d.window->windowFlags());
      if (vis) d.window->show();
    }
  }
  const auto& mw = model::main_window();
  st.window->setWindowTitle(qs(mw.title));
  st.status->setText(qs(mw.status));
  build_menu_bar();
  if (QScreen* screen = QGuiApplication::primaryScreen()) st.window->setGeometry(screen->availableGeometry());
  st.window->showMaximized();
  // Let the window map and settle its size, then tell the program it is exposed.
  for (int k = 0; k < 3; ++k) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  st.exposed = true;
  st.main_view->setFocus(Qt::ActiveWindowFocusReason);  // keys go to the main area from the start
  queue_window_message(msg_expose);
}

}  // namespace

// ---- main_window ----

MainWindow::MainWindow() {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // The kit never closes the main window itself: the program decides on the request.
  e->ignore();
  Message m;
  m.type = msg_close;
  feed([&] { user::queue(m); });
}

void MainWindow::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange) {
    auto& st = state();
    bool now_min = windowState() & Qt::WindowMinimized;
    if (st.minimised && !now_min && st.exposed) queue_window_message(msg_expose);
    st.minimised = now_min;
  }
  QMainWindow::changeEvent(e);
}

void MainWindow::showEvent(QShowEvent* e) { QMainWindow::showEvent(e); }

void MainWindow::keyPressEvent(QKeyEvent* e) {
  if (int code = key_code_of(e))
    queue_key(code, 0, state().main_view);
  else
    QMainWindow::keyPressEvent(e);
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
  auto& st = state();
  if (e->type() == QEvent::Resize && st.exposed && o == centralWidget()) queue_window_message(msg_resize);
  return QMainWindow::eventFilter(o, e);
}

// ---- model mirroring ----

void window_changed(WindowChange c) {
  auto& st = state();
  const auto& mw = model::main_window();
  switch (c) {
    case WindowChange::opened:
      open_window();
      break;
    case WindowChange::closed:
      if (st.window) st.window->hide();
      for (auto& [id, d] : st.dialogs) d.window->hide();
      break;
    case WindowChange::title:
      if (st.window) st.window->setWindowTitle(qs(mw.title));
      break;
    case WindowChange::status:
      if (st.status) st.status->setText(qs(mw.status));
      break;
    case WindowChange::cursor:
      apply_cursor();
      break;
    case WindowChange::split:
      if (!st.window) break;
      remove_split();
      make_split();
      break;
    case WindowChange::unsplit:
      if (st.window) remove_split();
      break;
  }
}

Size2 main_client_size() {
  auto& st = state();
  if (st.window) {
    if (QWidget* c = st.window->centralWidget()) return {c->width(), c->height()};
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QSize s = screen->availableGeometry().size();
    return {s.width(), s.height() - 60};
  }
  return {1200, 800};
}

void apply_cursor() {
  auto& st = state();
  Qt::CursorShape shape = model::main_window().cursor == cursor_up_arrow ? Qt::UpArrowCursor : Qt::ArrowCursor;
  if (st.main_view) st.main_view->setCursor(shape);
  for (auto* p : st.panes)
    if (p) p->setCursor(shape);
}

void menu_changed(int menu_id, int item_id, MenuChange c) {
  auto& st = state();
  if (!st.window || menu_id != model::main_window().menu_id) return;  // floating menus are built when shown
  if (c == MenuChange::inserted || c == MenuChange::deleted) {
    build_menu_bar();
    return;
  }
  auto it = st.actions.find(item_id);
  const MenuNode* n = model::find_menu_node(item_id);
  if (it == st.actions.end() || !n) return;
  QAction* a = it->second;
  switch (c) {
    case MenuChange::enabled:
      a->setEnabled(n->enabled);
      break;
    case MenuChange::checked:
      restore_check(a, item_id);
      break;
    case MenuChange::text:
      a->setText(qs(n->text));
      break;
    default:
      break;
  }
}

void show_popup_menu(int menu_id, int window, int x, int y) {
  auto it = model::menus().find(menu_id);
  if (it == model::menus().end()) return;
  QWidget* where = view_of(window == 0 ? Target{Target::main_area, 0, 0} : Target{Target::pane, window, 0});
  // One floating menu at a time; it is kept until the next one so that a choice made while
  // it closes still finds its actions.
  static QPointer<QMenu> last;
  delete last;
  auto* m = new QMenu(where);
  last = m;
  add_entries(m, it->second.entries, false);
  QPoint global = where ? where->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  m->popup(global);
}

QWidget* view_of(const Target& t) {
  auto& st = state();
  switch (t.kind) {
    case Target::main_area:
      return st.main_view;
    case Target::pane:
      for (auto* p : st.panes)
        if (p && p->window == t.id) return p;
      return nullptr;
    case Target::picture: {
      auto d = st.dialogs.find(t.dialog);
      if (d == st.dialogs.end()) return nullptr;
      auto f = d->second.fields.find(t.id);
      return f == d->second.fields.end() ? nullptr : f->second.widget;
    }
    case Target::bitmap:
      return nullptr;
  }
  return nullptr;
}

void destroy_main_window() {
  auto& st = state();
  destroy_dialogs();
  if (st.window) {
    if (st.splitter) {
      if (st.window->centralWidget() == st.splitter) st.window->takeCentralWidget();
      delete st.splitter;
    }
    if (st.main_view && st.window->centralWidget() != st.main_view) delete st.main_view;
    delete st.window;  // with its central widget
  }
  st.window = nullptr;
  st.main_view = nullptr;
  st.splitter = nullptr;
  st.panes = {nullptr, nullptr};
  st.status = nullptr;
  st.actions.clear();
  st.popups.clear();
  st.exposed = false;
  st.minimised = false;
  last_reported = {-1, -1};
}

}  // namespace kit::qt
