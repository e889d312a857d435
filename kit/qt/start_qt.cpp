// Start of the Qt backend: the application object, the backend object the kit core calls, the
// blocking and polling waits, message boxes, file choosers and the graphics target hooks.

#include "offscreen_gl.hpp"
#include "picture_paint.hpp"
#include "qt_access.hpp"
#include "qt_backend.hpp"

#include "kit/kit.hpp"
#include "kit/target_backend.hpp"

#include <QApplication>
#include <QEventLoop>
#include <QDateTime>
#include <QDialog>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSurfaceFormat>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kit::qt {

QtState& state() {
  static QtState s;
  return s;
}

void feed(const std::function<void()>& user_call) {
  user_call();
  auto& st = state();
  if (st.waiting && !model::queue().empty()) st.waiting->quit();
}

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

std::pair<int, int> owner_of(QWidget* w) {
  for (QObject* o = w; o; o = o->parent()) {
    QVariant f = o->property("kit_field");
    if (f.isValid()) return {o->property("kit_dialog").toInt(), f.toInt()};
    if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) break;
  }
  return {0, 0};
}

void on_focus_changed(QWidget*, QWidget* now) {
  if (!now) return;
  auto [dialog, field] = owner_of(now);
  // Focus moves inside a dialog only: leaving the dialog window produces nothing.
  if (dialog > 0 && field > 0) feed([&] { user::focus(dialog, field); });
}

QMessageBox::Icon icon_of(int icon) {
  switch (icon) {
    case bi_stop:
      return QMessageBox::Critical;
    case bi_question:
      return QMessageBox::Question;
    case bi_exclamation:
      return QMessageBox::Warning;
    case bi_information:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// "Desc|*.a;*.b|" -> "Desc (*.a *.A *.b *.B)": extensions are offered in both letter cases.
QStringList name_filters(const std::string& filter) {
  QStringList out;
  for (const auto& [desc, exts] : split_filter(filter)) {
    QStringList pats;
    for (const auto& e : exts) {
      if (e.empty() || e == "*") {
        pats << "*";
        continue;
      }
      QString lower = "*." + qs(e).toLower(), upper = "*." + qs(e).toUpper(), given = "*." + qs(e);
      for (const QString& p : {given, lower, upper})
        if (!pats.contains(p)) pats << p;
    }
    out << qs(desc) + " (" + pats.join(' ') + ")";
  }
  return out;
}

QString first_suffix(const std::string& filter, int index) {
  auto parts = split_filter(filter);
  if (index < 1 || index > int(parts.size())) return {};
  for (const auto& e : parts[index - 1].second)
    if (!e.empty() && e != "*" && e.find('*') == std::string::npos && e.find('?') == std::string::npos) return qs(e);
  return {};
}

// The small window of a long busy wait: one line and a Cancel that asks to end the program waited for.
// It belongs to the dialog that keeps the other windows from input, when one is open, so that it is
// not kept from input too.
class CancelWindow : public QWidget {
 public:
  CancelWindow()
      : QWidget(QApplication::activeModalWidget() ? QApplication::activeModalWidget() : state().window,
                Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setWindowTitle(QStringLiteral("Waiting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Waiting for the outside program to end."), this));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, [] { user::cancel_busy_wait(); });
  }
};

// Throws away the user's input while the program waits for an outside program; everything else
// (paints, window-system resizes, exposes) goes through, so the windows stay drawn.
class InputEater : public QObject {
 public:
  QWidget* let_through = nullptr;  // input to this window (the cancel window) is served

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
      user::cancel_busy_wait();
      return true;
    }
    if (let_through && addressed_to(o, let_through) && e->type() != QEvent::Close) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TabletPress:
      case QEvent::TabletRelease:
      case QEvent::TabletMove:
        return true;
      case QEvent::Close:
        e->ignore();  // a close box pressed during the wait, the cancel window's too
        return true;
      default:
        return false;
    }
  }

 private:
  // The window system's input reaches a window's QWindow first and is handed on from there to the
  // widget under the pointer or with the focus: both are the window's.
  static bool addressed_to(QObject* o, QWidget* window) {
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window() == window;
    return o->isWindowType() && o == window->windowHandle();
  }
};

// The detail view with its name, size, type and date columns whole: each column as wide as its
// caption or its widest plausible entry, and the window wide enough for all of them (within the screen).
void fit_chooser_columns(QFileDialog& dlg) {
  dlg.setViewMode(QFileDialog::Detail);
  auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree) return;
  QHeaderView* head = tree->header();
  const QFontMetrics fm(tree->font());
  const QFontMetrics hm(head->font());
  const int pad = 3 * fm.averageCharWidth() + 2 * tree->style()->pixelMetric(QStyle::PM_HeaderMargin);
  const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 58)), QLocale::ShortFormat);
  const QString samples[] = {QString(40, QLatin1Char('n')), QStringLiteral("1023.99 KiB"), QStringLiteral("Folder"),
                             date};
  int total = 0;
  for (int c = 0; c < head->count() && c < 4; ++c) {
    QString caption = tree->model() ? tree->model()->headerData(c, Qt::Horizontal).toString() : QString();
    int need = std::max(fm.horizontalAdvance(samples[c]), hm.horizontalAdvance(caption) + 2 * hm.averageCharWidth());
    head->resizeSection(c, need + pad);
    total += head->sectionSize(c);
  }
  for (int c = 4; c < head->count(); ++c) total += head->sectionSize(c);
  int side = 0;
  if (auto* bar = dlg.findChild<QWidget*>(QStringLiteral("sidebar")); bar && bar->isVisibleTo(&dlg))
    side = std::max(bar->sizeHint().width(), 120);
  const int frame = 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 60;
  QSize want(total + side + frame, std::max(dlg.sizeHint().height(), 28 * fm.height()));
  if (QScreen* screen = dlg.screen() ? dlg.screen() : QGuiApplication::primaryScreen())
    want = want.boundedTo(screen->availableGeometry().size() * 0.95);
  dlg.resize(want.expandedTo(dlg.minimumSizeHint()));
}

// The stock dialog reads a typed text holding quotes as a list of quoted names ("spot "2".i3d" would
// become "2.i3d"); this chooser takes such a text as the one name it is, in the folder on show.
class NameChooser : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  QString typed;  // the chosen path when the typed name was taken as it stands

  void accept() override {
    typed.clear();
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = edit ? edit->text() : QString();
    if (fileMode() == QFileDialog::Directory || !text.contains(QLatin1Char('"'))) {
      QFileDialog::accept();
      return;
    }
    QString path = QDir(directory()).absoluteFilePath(text);
    if (QFileInfo(path).isDir()) {
      setDirectory(path);
      edit->clear();
      return;
    }
    if (acceptMode() == QFileDialog::AcceptSave && !defaultSuffix().isEmpty() && QFileInfo(path).suffix().isEmpty())
      path += QLatin1Char('.') + defaultSuffix();
    if (fileMode() == QFileDialog::ExistingFile && !QFileInfo(path).isFile()) {
      QMessageBox::warning(this, windowTitle(),
                           QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                               .arg(QFileInfo(path).fileName()));
      return;
    }
    typed = path;
    QDialog::accept();
  }
};

// Activation through the window system arrives late: after the kit asks for a window to be made active,
// the window active for a while is none, a window asked for before, or the main window (the parent of the
// boxes, which the window system activates when one closes). Until the asked-for window is active, it is
// the one the user works in, unless it is hidden or the user acts in another window: a click or a key there
// makes that one the window the user works in, another window made active ends the wait.
class ActivationWatch : public QObject {
 public:
  QPointer<QWidget> asked;
  std::vector<QPointer<QWidget>> requested;  // activations asked for and not seen yet, oldest first

  void ask(QWidget* window, bool active) {
    std::erase_if(requested, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    if (requested.size() >= 8) requested.erase(requested.begin());
    if (!active) requested.push_back(window);
    asked = active ? nullptr : window;
  }

  void activated(QWidget* now) {
    // The window system does what it was asked in order: one asked for arrives after those before it.
    if (auto it = std::find(requested.begin(), requested.end(), now); it != requested.end()) {
      requested.erase(requested.begin(), it + 1);
      if (now == asked) asked = nullptr;
      return;
    }
    // On the way: a box or chooser opening or closing over the main window.
    if (!asked || now == asked || now == state().window || qobject_cast<QDialog*>(now)) {
      if (now == asked) asked = nullptr;
      return;
    }
    asked = nullptr;  // another window of ours was made active
    requested.clear();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (asked && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress) && o->isWidgetType()) {
      QWidget* win = static_cast<QWidget*>(o)->window();
      // Input in a box or chooser is no move elsewhere; a popup (a menu, a combo's list) is its owner's.
      if (win->windowType() == Qt::Popup && win->parentWidget()) win = win->parentWidget()->window();
      if (win != asked && !qobject_cast<QDialog*>(win)) asked = win;
    }
    return false;
  }
};

ActivationWatch& watch() {
  static ActivationWatch w;
  return w;
}

void on_window_activated(QWindow*) {
  if (QWidget* now = QApplication::activeWindow()) watch().activated(now);
}

// The window and control the user works in when a modal box or chooser opens (also one that opens just
// after another closed). The box belongs to the main window, so on closing it the window system activates
// the main window; the keys would then go nowhere useful. They go back to the window and control that
// raised the box, as after a sub-dialog.
class FocusReturn {
 public:
  FocusReturn() {
    QWidget* window = working_window();
    QWidget* control = window && window == QApplication::activeWindow() ? QApplication::focusWidget() : nullptr;
    if (!window) {
      control = QApplication::focusWidget();
      if (control) window = control->window();
    }
    if (window && !control) control = window->focusWidget();
    window_ = window;
    control_ = control;
  }
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;
  ~FocusReturn() {
    if (!window_ || !window_->isVisible()) return;
    activate_window(window_);
    if (control_ && control_->window() == window_ && control_->isVisible() && control_->isEnabled())
      control_->setFocus(Qt::OtherFocusReason);
  }

 private:
  QPointer<QWidget> window_, control_;
};

class QtBackend : public Backend {
 public:
  ~QtBackend() override {
    cancel_window_.reset();  // before the window it belongs to, which would delete it too
    set_target_hooks({});
    destroy_main_window();
    destroy_dialogs();
    forget_drawings();
    release_offscreen();
    auto& st = state();
    if (st.waiting) st.waiting->quit();
  }
  const char* name() const override { return "qt"; }
  void window_changed(WindowChange c) override { qt::window_changed(c); }
  Size2 client_size() override { return main_client_size(); }
  std::array<double, 2> dialog_unit_pixels() override { return state().dlu; }
  void menu_changed(int menu_id, int item_id, MenuChange c) override { qt::menu_changed(menu_id, item_id, c); }
  void popup_menu(int menu_id, int window, int x, int y) override { show_popup_menu(menu_id, window, x, y); }
  void dialog_changed(int dialog, DialogChange c) override { qt::dialog_changed(dialog, c); }
  void field_changed(int dialog, int field, FieldChange c) override { qt::field_changed(dialog, field, c); }

  void wait_for_messages() override {
    auto& st = state();
    // A nested loop per wait: Qt handlers only queue messages, so the program never runs
    // inside one of them, and its own loops and modal boxes nest safely.
    while (model::queue().empty()) {
      QEventLoop loop;
      QEventLoop* outer = st.waiting;
      st.waiting = &loop;
      loop.exec();
      st.waiting = outer;
    }
  }
  void process_events() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

  void busy_changed() override {
    if (model::main_window().busy) {
      if (!eater_) {
        eater_ = std::make_unique<InputEater>();
        qApp->installEventFilter(eater_.get());
        QApplication::setOverrideCursor(Qt::WaitCursor);
      }
      busy_tick();  // show the cursor at once
    } else if (eater_) {
      qApp->removeEventFilter(eater_.get());
      eater_.reset();
      cancel_window_.reset();
      cancel_return_.reset();
      QApplication::restoreOverrideCursor();
    }
  }
  void busy_tick() override {
    // A wait of more than a second shows the small window with the Cancel.
    if (eater_ && !cancel_window_ && model::main_window().busy_ticks >= 20) {
      cancel_return_ = std::make_unique<FocusReturn>();  // the window system may make it the active one
      cancel_window_ = std::make_unique<CancelWindow>();
      eater_->let_through = cancel_window_.get();
      cancel_window_->show();
    }
    // Input that arrives now reaches the eater and is gone; repaints and exposes are served.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

  int message_box(const BoxRequest& r) override {
    auto& st = state();
    FocusReturn back;
    QMessageBox box(st.window);
    box.setWindowTitle(qs(r.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(qs(r.text));
    box.setIcon(icon_of(r.icon));
    if (r.buttons == bb_yes_no) {
      QPushButton* yes = box.addButton(QMessageBox::Yes);
      QPushButton* no = box.addButton(QMessageBox::No);
      box.setDefaultButton(r.default_button == 2 ? no : yes);
      box.setEscapeButton(no);
      box.exec();
      return box.clickedButton() == yes ? 1 : 2;
    }
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return 1;
  }

  std::optional<std::string> choose(const ChooserRequest& r) override {
    namespace fs = std::filesystem;
    auto& st = state();
    FocusReturn back;
    NameChooser dlg(st.window, qs(r.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    std::error_code ec;
    fs::path initial = r.initial.empty() ? fs::current_path(ec) : fs::path(r.initial);
    if (initial.is_relative()) initial = fs::current_path(ec) / initial;
    if (r.kind == ChooserKind::folder) {
      dlg.setFileMode(QFileDialog::Directory);
      dlg.setOption(QFileDialog::ShowDirsOnly);
      if (fs::is_directory(initial, ec)) dlg.setDirectory(qs(initial.string()));
    } else {
      QStringList filters = name_filters(r.filter);
      if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        int k = std::clamp(r.filter_index, 1, int(filters.size()));
        dlg.selectNameFilter(filters[k - 1]);
      }
      if (fs::is_directory(initial, ec)) {
        dlg.setDirectory(qs(initial.string()));
      } else {
        if (fs::is_directory(initial.parent_path(), ec)) dlg.setDirectory(qs(initial.parent_path().string()));
        if (!initial.filename().empty()) dlg.selectFile(qs(initial.filename().string()));
      }
      if (r.kind == ChooserKind::open_file) {
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
      } else {
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);  // the program asks its own question
        const std::string filter = r.filter;
        dlg.setDefaultSuffix(first_suffix(filter, std::clamp(r.filter_index, 1, int(filters.size()))));
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, filters, filter](const QString& f) {
          dlg.setDefaultSuffix(first_suffix(filter, int(filters.indexOf(f)) + 1));
        });
      }
    }
    fit_chooser_columns(dlg);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    QStringList files = dlg.typed.isEmpty() ? dlg.selectedFiles() : QStringList{dlg.typed};
    if (files.isEmpty()) return std::nullopt;
    fs::path chosen = fs::absolute(fs::path(ss(files.first())), ec);
    return chosen.lexically_normal().string();
  }

 private:
  std::unique_ptr<InputEater> eater_;
  std::unique_ptr<CancelWindow> cancel_window_;
  std::unique_ptr<FocusReturn> cancel_return_;
};

Size2 hook_size(const Target& t) {
  if (t.kind == Target::main_area) return main_client_size();
  if (QWidget* w = view_of(t)) {
    if (t.kind == Target::picture) return {w->width(), w->height()};
    if (w->isVisible()) return {w->width(), w->height()};
  }
  if (t.kind == Target::pane) return model::pane_size(t.id);
  if (t.kind == Target::picture) {
    const FieldModel* f = model::find_field(t.dialog, t.id);
    if (f && f->def) {
      auto u = state().dlu;
      return {int(std::lround(f->def->size_w * u[0])), int(std::lround(f->def->size_h * u[1]))};
    }
  }
  return {0, 0};
}

Raster hook_render(const Target& t) {
  Size2 s = target_size(t);
  // A picture field still showing its bitmap resource gives that bitmap, as on screen.
  if (auto* p = qobject_cast<PictureView*>(view_of(t)); p && p->show_bitmap && p->bitmap) {
    const auto& bitmaps = model::resources().bitmaps;
    if (auto it = bitmaps.find(p->bitmap); it != bitmaps.end()) {
      QImage img(std::max(s.w, 1), std::max(s.h, 1), QImage::Format_RGB32);
      img.fill(Qt::white);
      QImage bm = QImage::fromData(it->second.data(), int(it->second.size()));
      if (!bm.isNull()) {
        QPainter g(&img);
        g.drawImage(img.rect(), bm);
      }
      return image_to_raster(img);
    }
  }
  return image_to_raster(compose_picture(find_picture(t), s));
}

void hook_changed(const Target& t) {
  QWidget* w = view_of(t);
  if (auto* g = qobject_cast<GlView*>(w))
    g->picture_changed();
  else if (auto* p = qobject_cast<PictureView*>(w))
    p->picture_changed();
}

std::optional<Raster> hook_decode(std::span<const std::uint8_t> bytes) {
  QImage img = QImage::fromData(bytes.data(), int(bytes.size()));
  if (img.isNull()) return std::nullopt;
  return image_to_raster(img);
}

}  // namespace

}  // namespace kit::qt

namespace kit {

void start_qt(int& argc, char** argv) {
  if (!QApplication::instance()) {
    // Fixed-function GL needs a compatibility context; all views share one context group so
    // that off-screen frames and views may use each other's objects.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat fmt;
    fmt.setRenderableType(QSurfaceFormat::OpenGL);
    fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
    fmt.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(fmt);
    // Lives for the whole process: the program starts the kit once.
    new QApplication(argc, argv);
  }
  // Once per application object (a test may have made its own).
  static QCoreApplication* connected = nullptr;
  if (connected != QCoreApplication::instance()) {
    connected = QCoreApplication::instance();
    QObject::connect(qApp, &QApplication::focusChanged, qApp, &qt::on_focus_changed);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, &qt::on_window_activated);
    qApp->installEventFilter(&qt::watch());
  }
  auto& st = qt::state();
  st.dlu = qt::measure_dialog_units(st.dialog_font);
  install_backend(std::make_unique<qt::QtBackend>());
  set_target_hooks({qt::hook_size, qt::hook_render, qt::hook_changed, qt::hook_decode});
}

}  // namespace kit

namespace kit::qt {

QMainWindow* main_window_widget() { return state().window; }

void activate_window(QWidget* window) {
  window->raise();
  window->activateWindow();
  watch().ask(window, window->isActiveWindow() && QGuiApplication::focusWindow() == window->windowHandle());
}

QWidget* working_window() {
  QWidget* asked = watch().asked;
  return asked && asked->isVisible() ? asked : QApplication::activeWindow();
}

QWidget* dialog_widget(int dialog) {
  auto it = state().dialogs.find(dialog);
  return it == state().dialogs.end() ? nullptr : it->second.window;
}

QWidget* field_widget(int dialog, int field) {
  auto it = state().dialogs.find(dialog);
  if (it == state().dialogs.end()) return nullptr;
  auto f = it->second.fields.find(field);
  return f == it->second.fields.end() ? nullptr : f->second.widget;
}

QWidget* view_widget(int window) {
  return view_of(window == 0 ? Target{Target::main_area, 0, 0} : Target{Target::pane, window, 0});
}

void process_pending_events() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace kit::qt
