// Dialog windows built from their resource by the automatic layout, mirrored from the field
// models, and the translators that turn the user's actions on controls into kit::user calls.

#include "qt_access.hpp"
#include "qt_backend.hpp"
#include "sysio/fields.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <cmath>

namespace kit::qt {

namespace {

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

QString trimmed_item(const std::string& s) {
  std::string_view t = sysio::trim_right(s);
  return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

int px_x(double dlu) { return int(std::lround(dlu * state().dlu[0])); }
int px_y(double dlu) { return int(std::lround(dlu * state().dlu[1])); }

bool captioned_value(const ControlDef& c) { return kind_shows_value(c.kind) && !c.caption.empty() && !c.offscreen; }

// Enter presses the focused push button or else the default button, Escape the cancel button (both
// decided by the kit's core); multi-line edits keep Enter.
class DialogKeys : public QObject {
 public:
  explicit DialogKeys(int dialog, QObject* parent) : QObject(parent), dialog_(dialog) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Close && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
      // The window manager's close box or Alt+F4: never hidden here (the program would still take the
      // dialog for open); the request counts as Escape.
      e->ignore();
      const int d = dialog_;
      feed([d] { user::dialog_close_request(d); });
      return true;
    }
    if (e->type() == QEvent::MouseButtonPress) {
      // A click moves the focus to a control that takes it, before the control acts on
      // the click (so a leave message comes before the click's own message), even when
      // the window system has not made the dialog active yet.
      auto* w = qobject_cast<QWidget*>(o);
      QVariant f = o->property("kit_field");
      // Inner parts (a list's viewport, a spin's edit) stand for their control.
      while (w && !(w->focusPolicy() & Qt::ClickFocus) && w->parentWidget() &&
             w->parentWidget()->property("kit_field") == f)
        w = w->parentWidget();
      if (w && f.isValid() && f.toInt() > 0 && w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
        const int d = dialog_, id = f.toInt();
        feed([d, id] { user::focus(d, id); });
      }
      return false;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (e->type() == QEvent::KeyPress && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                                          k->key() == Qt::Key_Left || k->key() == Qt::Key_Right)) {
      if (QVariant f = o->property("kit_field"); f.isValid() && qobject_cast<QRadioButton*>(o)) {
        // An arrow in a radio group selects the next button as it moves there.
        const int d = dialog_, id = f.toInt();
        const bool forward = k->key() == Qt::Key_Down || k->key() == Qt::Key_Right;
        feed([d, id, forward] { user::radio_arrow(d, id, forward); });
        if (const DialogModel* dm = model::find_dialog(d))
          if (QWidget* now = field_widget(d, dm->focus); now && now != o) now->setFocus(Qt::TabFocusReason);
        return true;
      }
    }
    if (k->key() == Qt::Key_Escape) {
      if (e->type() == QEvent::KeyPress) {
        const int d = dialog_;
        feed([d] { user::press_escape(d); });
      }
      return true;
    }
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    if (qobject_cast<QPlainTextEdit*>(o) || (o->parent() && qobject_cast<QPlainTextEdit*>(o->parent()))) return false;
    if (e->type() == QEvent::KeyPress) {
      const int d = dialog_;
      feed([d] { user::press_enter(d); });
    }
    return true;
  }

 private:
  int dialog_;
};

// A combo is at least as wide as its longest entry needs (the closed box shows it whole).
bool widen_combo(QComboBox* b, const std::vector<std::string>& items) {
  const QFontMetrics fm(state().dialog_font);
  int longest = 0;
  for (const std::string& s : items) longest = std::max(longest, fm.horizontalAdvance(trimmed_item(s)));
  if (longest == 0) return false;
  QStyleOptionComboBox o;
  o.initFrom(b);
  const int need = b->style()->sizeFromContents(QStyle::CT_ComboBox, &o, QSize(longest, fm.height()), b).width() + 4;
  if (b->minimumWidth() == b->maximumWidth()) {  // a fixed width from the resource
    if (b->width() >= need && b->minimumWidth() >= need) return false;
    b->setFixedWidth(std::max(b->minimumWidth(), need));
    return true;
  }
  if (b->minimumWidth() >= need) return false;
  b->setMinimumWidth(need);
  return true;
}

struct Builder {
  int dialog;
  DialogWidgets& dw;
  DialogKeys* keys;

  void tag(QWidget* w, int field) {
    w->setProperty("kit_dialog", dialog);
    w->setProperty("kit_field", field);
    w->installEventFilter(keys);
  }

  void enroll(const ControlDef& c, QWidget* w, QLabel* caption) {
    if (c.id <= 0) return;
    FieldWidgets fw;
    fw.kind = c.kind;
    fw.widget = w;
    fw.caption = caption;
    fw.offscreen = c.offscreen;
    fw.focus_policy = w->focusPolicy();
    dw.fields.emplace(c.id, fw);
  }

  int edit_width(const ControlDef& c) {
    if (c.width > 0) return px_x(c.width);
    QFontMetricsF fm(state().dialog_font);
    int chars = 0;
    if (auto f = parse_display_format(c.fmt); f && f->w > 0) chars = f->w;
    if (chars > 0) return int(std::ceil(chars * fm.averageCharWidth() + 12));
    return 0;
  }

  QWidget* make_control(const ControlDef& c, QWidget* parent) {
    const int d = dialog, id = c.id;
    QWidget* w = nullptr;
    switch (c.kind) {
      case ControlKind::int_edit:
      case ControlKind::real_edit:
      case ControlKind::text: {
        if (c.kind == ControlKind::text && c.lines > 1) {
          auto* e = new QPlainTextEdit(parent);
          e->setTabChangesFocus(true);
          QFontMetrics fm(state().dialog_font);
          e->setFixedHeight(c.lines * fm.lineSpacing() + 2 * e->frameWidth() + 8);
          QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, d, id] {
            std::string t = ss(e->toPlainText());
            feed([&] { user::type_text(d, id, t); });
          });
          tag(e->viewport(), id);
          w = e;
        } else {
          auto* e = new QLineEdit(parent);
          QObject::connect(e, &QLineEdit::textEdited, e, [d, id](const QString& s) {
            std::string t = ss(s);
            feed([&] { user::type_text(d, id, t); });
          });
          w = e;
        }
        if (int wd = edit_width(c)) w->setFixedWidth(wd);
        break;
      }
      case ControlKind::spin: {
        auto* s = new SpinEdit(d, id, parent);
        QObject::connect(s->edit(), &QLineEdit::textEdited, s, [d, id](const QString& t) {
          std::string v = ss(t);
          feed([&] { user::type_text(d, id, v); });
        });
        if (int wd = edit_width(c))
          s->setFixedWidth(wd);
        else
          s->setMinimumWidth(int(8 * QFontMetricsF(state().dialog_font).averageCharWidth()) + 24);
        tag(s->edit(), id);
        w = s;
        break;
      }
      case ControlKind::label: {
        auto* l = new QLabel(qs(c.caption), parent);
        l->setTextFormat(Qt::PlainText);
        w = l;
        break;
      }
      case ControlKind::check: {
        auto* b = new QCheckBox(qs(c.caption), parent);
        QObject::connect(b, &QCheckBox::clicked, b,
                         [d, id](bool on) { feed([&] { user::set_check(d, id, on ? 1 : 0); }); });
        w = b;
        break;
      }
      case ControlKind::radio: {
        auto* b = new QRadioButton(qs(c.caption), parent);
        b->setAutoExclusive(false);  // the kit keeps each group exclusive
        QObject::connect(b, &QRadioButton::clicked, b, [b, d, id](bool) {
          {
            QSignalBlocker block(b);
            b->setChecked(true);
          }
          feed([&] { user::set_radio(d, id); });
        });
        w = b;
        break;
      }
      case ControlKind::combo: {
        auto* b = new QComboBox(parent);
        b->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        b->setMinimumContentsLength(c.width > 0 ? 0 : 16);
        if (c.width > 0) b->setFixedWidth(px_x(c.width));
        widen_combo(b, c.items);
        QObject::connect(b, &QComboBox::activated, b,
                         [d, id](int index) { feed([&] { user::select(d, id, index + 1); }); });
        w = b;
        break;
      }
      case ControlKind::list:
      case ControlKind::multilist: {
        auto* l = new QListWidget(parent);
        const bool multi = c.kind == ControlKind::multilist;
        l->setSelectionMode(multi ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
        QFontMetrics fm(state().dialog_font);
        int rows = c.rows > 0 ? c.rows : 4;
        l->setFixedHeight(rows * (fm.height() + 2) + 2 * l->frameWidth() + 2);
        if (c.width > 0) l->setFixedWidth(px_x(c.width));
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [l, d, id, multi] {
          if (multi) {
            std::vector<int> flags(std::size_t(l->count()), 0);
            for (int i = 0; i < l->count(); ++i) flags[i] = l->item(i)->isSelected() ? 1 : 0;
            feed([&] { user::set_flags(d, id, flags); });
          } else {
            auto sel = l->selectedItems();
            int row = sel.isEmpty() ? -1 : l->row(sel.first());
            feed([&] { user::select(d, id, row + 1); });
          }
        });
        tag(l->viewport(), id);
        w = l;
        break;
      }
      case ControlKind::trackbar: {
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setRange(int(c.lo.value_or(0)), int(c.hi.value_or(100)));
        if (c.width > 0) s->setFixedWidth(px_x(c.width));
        QObject::connect(s, &QSlider::valueChanged, s,
                         [d, id](int v) { feed([&] { user::move_trackbar(d, id, v); }); });
        w = s;
        break;
      }
      case ControlKind::progress: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        p->setTextVisible(false);
        if (c.width > 0) p->setFixedWidth(px_x(c.width));
        w = p;
        break;
      }
      case ControlKind::picture: {
        auto* p = new PictureView(d, id, parent);
        p->setFixedSize(std::max(1, px_x(c.size_w)), std::max(1, px_y(c.size_h)));
        w = p;
        break;
      }
      case ControlKind::button: {
        auto* b = new QPushButton(qs(c.caption), parent);
        b->setAutoDefault(false);  // Enter is the kit's: the default button of the resource
        b->setDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [d, id] { feed([&] { user::click_button(d, id); }); });
        w = b;
        break;
      }
      case ControlKind::separator: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        w = f;
        break;
      }
      default: {
        w = new QWidget(parent);
        break;
      }
    }
    // A width in the resource holds for every kind (buttons and labels of the fixed layouts too).
    if (c.width > 0 && c.kind != ControlKind::picture) w->setFixedWidth(px_x(c.width));
    if (!kind_takes_focus(c.kind)) w->setFocusPolicy(Qt::NoFocus);
    tag(w, id);
    return w;
  }

  // A value control with its caption to the left (inside rows and grids).
  QWidget* captioned(const ControlDef& c, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* cap = new QLabel(qs(c.caption), box);
    cap->setTextFormat(Qt::PlainText);
    h->addWidget(cap);
    QWidget* w = make_control(c, box);
    h->addWidget(w);
    enroll(c, w, cap);
    return box;
  }

  void body(QVBoxLayout* lay, QWidget* parent, const std::vector<ControlDef>& items) {
    QFormLayout* form = nullptr;
    for (const auto& c : items) {
      if (c.offscreen) {
        // Takes states and values, never drawn: outside every layout, always hidden.
        QWidget* w = make_control(c, dw.canvas);
        w->hide();
        enroll(c, w, nullptr);
        continue;
      }
      if (captioned_value(c)) {
        if (!form) {
          form = new QFormLayout;
          form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
          form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
          lay->addLayout(form);
        }
        auto* cap = new QLabel(qs(c.caption), parent);
        cap->setTextFormat(Qt::PlainText);
        QWidget* w = make_control(c, parent);
        form->addRow(cap, w);
        enroll(c, w, cap);
        continue;
      }
      form = nullptr;
      if (QWidget* w = block(c, parent)) lay->addWidget(w);
    }
  }

  QWidget* block(const ControlDef& c, QWidget* parent) {
    switch (c.kind) {
      case ControlKind::group: {
        auto* g = new QGroupBox(qs(c.caption), parent);
        g->setFocusPolicy(Qt::NoFocus);
        auto* v = new QVBoxLayout(g);
        body(v, g, c.children);
        tag(g, c.id);
        enroll(c, g, nullptr);
        return g;
      }
      case ControlKind::radiogroup: {
        auto* box = new QWidget(parent);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        body(v, box, c.children);
        return box;
      }
      case ControlKind::row: {
        auto* box = new QWidget(parent);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        if (c.right) h->addStretch(1);
        for (const auto& k : c.children) {
          if (k.offscreen) {
            QWidget* w = make_control(k, dw.canvas);
            w->hide();
            enroll(k, w, nullptr);
          } else if (QWidget* w = captioned_value(k) ? captioned(k, box) : block(k, box)) {
            h->addWidget(w);
          }
        }
        if (!c.right) h->addStretch(1);
        return box;
      }
      case ControlKind::grid: {
        auto* box = new QWidget(parent);
        auto* g = new QGridLayout(box);
        g->setContentsMargins(0, 0, 0, 0);
        const int n = std::max(1, c.grid_columns);
        int i = 0;
        for (const auto& k : c.children) {
          const int r = i / n, col = i % n;
          ++i;
          if (k.kind == ControlKind::empty_cell) continue;
          if (k.offscreen) {
            QWidget* w = make_control(k, dw.canvas);
            w->hide();
            enroll(k, w, nullptr);
            continue;
          }
          if (QWidget* w = captioned_value(k) ? captioned(k, box) : block(k, box)) g->addWidget(w, r, col);
        }
        return box;
      }
      case ControlKind::column: {
        auto* box = new QWidget(parent);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        body(v, box, c.children);
        v->addStretch(1);
        if (c.width > 0) box->setFixedWidth(px_x(c.width));
        return box;
      }
      case ControlKind::empty_cell:
        return nullptr;
      default: {
        QWidget* w = make_control(c, parent);
        enroll(c, w, nullptr);
        return w;
      }
    }
  }

  // Top level: fixed-width columns side by side at x = 0, W1, W1 + W2, ...; the rest below them.
  void top(const std::vector<ControlDef>& items) {
    auto* v = new QVBoxLayout(dw.canvas);
    const int m = px_x(7);
    v->setContentsMargins(m, px_y(7), m, px_y(7));
    std::vector<const ControlDef*> columns;
    for (const auto& c : items)
      if (c.kind == ControlKind::column) columns.push_back(&c);
    if (!columns.empty()) {
      auto* strip = new QWidget(dw.canvas);
      int x = 0, h = 0;
      std::vector<QWidget*> made;
      for (const ControlDef* c : columns) {
        QWidget* col = block(*c, strip);
        col->adjustSize();
        int wd = c->width > 0 ? px_x(c->width) : col->sizeHint().width();
        col->setGeometry(x, 0, wd, col->sizeHint().height());
        h = std::max(h, col->sizeHint().height());
        x += wd;
        made.push_back(col);
      }
      for (QWidget* col : made) col->resize(col->width(), h);
      strip->setFixedSize(x, h);
      v->addWidget(strip, 0, Qt::AlignLeft | Qt::AlignTop);
    }
    // Items outside the columns keep their place in the file order below the strip.
    body(v, dw.canvas, columns.empty() ? items : rest_of(items));
    v->addStretch(1);
  }

  static std::vector<ControlDef> rest_of(const std::vector<ControlDef>& items) {
    std::vector<ControlDef> r;
    for (const auto& c : items)
      if (c.kind != ControlKind::column) r.push_back(c);
    return r;
  }
};

DialogWidgets* find(int id) {
  auto& d = state().dialogs;
  auto it = d.find(id);
  return it == d.end() ? nullptr : &it->second;
}

void fit_window(int id) {
  DialogWidgets* dw = find(id);
  DialogModel* dm = model::find_dialog(id);
  if (!dw || !dm) return;
  dw->canvas->adjustSize();
  QSize natural = dw->canvas->sizeHint().expandedTo(dw->canvas->minimumSizeHint());
  dw->canvas->resize(natural);
  // Content beyond the visible width is clipped, not squeezed.
  int w = dm->width > 0 ? px_x(dm->width) : natural.width();
  // A dialog without columns clipped on purpose is wide enough for its title and its content (a combo as
  // wide as its longest entry makes the content wider).
  bool clipped = dm->width_set;
  for (const FieldModel& f : dm->fields) clipped = clipped || beyond_visible_width(*dm, f);
  if (!clipped) {
    const int title = QFontMetrics(QApplication::font()).horizontalAdvance(dw->window->windowTitle()) + 96;
    w = std::max({w, natural.width(), title});
  }
  // A dialog taller than the screen's free height scrolls vertically instead of losing its lower controls.
  int room = natural.height();
  if (QScreen* screen = dw->window->screen() ? dw->window->screen() : QGuiApplication::primaryScreen()) {
    const int frame = std::max(dw->window->frameGeometry().height() - dw->window->height(), 40);
    room = screen->availableGeometry().height() - frame;
  }
  const bool scroll = natural.height() > room && room > 0;
  dw->scroll->setVerticalScrollBarPolicy(scroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  const int bar = scroll ? dw->scroll->verticalScrollBar()->sizeHint().width() : 0;
  dw->window->setFixedSize(std::max(w, 1) + bar, scroll ? room : natural.height());
  dw->scroll->setGeometry(0, 0, dw->window->width(), dw->window->height());
}

void set_list_items(QWidget* w, const FieldModel& f) {
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    QSignalBlocker block(c);
    c->clear();
    for (const auto& s : f.items) c->addItem(trimmed_item(s));
    c->setCurrentIndex(f.value - 1);
    if (widen_combo(c, f.items))
      if (const QVariant d = c->property("kit_dialog"); d.isValid()) fit_window(d.toInt());
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    QSignalBlocker block(l);
    l->clear();
    for (const auto& s : f.items) l->addItem(trimmed_item(s));
  }
}

void mirror_value(QWidget* w, const FieldModel& f, PictureView* pic) {
  switch (f.kind) {
    case ControlKind::int_edit:
    case ControlKind::real_edit:
    case ControlKind::text: {
      QString t = f.blank ? QString() : qs(f.text);
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        QSignalBlocker block(e);
        if (e->text() != t) e->setText(t);
      } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        QSignalBlocker block(p);
        if (p->toPlainText() != t) p->setPlainText(t);
      }
      break;
    }
    case ControlKind::spin: {
      auto* s = static_cast<SpinEdit*>(w);
      QSignalBlocker block(s->edit());
      QString t = f.blank ? QString() : qs(f.text);
      if (s->edit()->text() != t) s->edit()->setText(t);
      break;
    }
    case ControlKind::check:
    case ControlKind::radio: {
      auto* b = static_cast<QAbstractButton*>(w);
      QSignalBlocker block(b);
      b->setChecked(f.value != 0);
      b->setText(qs(f.caption));
      break;
    }
    case ControlKind::combo: {
      auto* c = static_cast<QComboBox*>(w);
      QSignalBlocker block(c);
      c->setCurrentIndex(f.value >= 1 && f.value <= c->count() ? f.value - 1 : -1);
      break;
    }
    case ControlKind::list: {
      auto* l = static_cast<QListWidget*>(w);
      QSignalBlocker block(l);
      l->clearSelection();
      if (f.value >= 1 && f.value <= l->count()) {
        l->setCurrentRow(f.value - 1, QItemSelectionModel::ClearAndSelect);
      }
      break;
    }
    case ControlKind::multilist: {
      auto* l = static_cast<QListWidget*>(w);
      QSignalBlocker block(l);
      for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(i < int(f.flags.size()) && f.flags[i]);
      break;
    }
    case ControlKind::trackbar: {
      auto* s = static_cast<QSlider*>(w);
      QSignalBlocker block(s);
      s->setRange(int(f.lo.value_or(0)), int(f.hi.value_or(100)));
      s->setValue(f.value);
      break;
    }
    case ControlKind::progress:
      static_cast<QProgressBar*>(w)->setValue(std::clamp(f.value, 0, 100));
      break;
    case ControlKind::picture:
      if (pic) {
        pic->bitmap = f.value;
        pic->show_bitmap = f.value != 0;
        pic->update();
      }
      break;
    case ControlKind::label:
      static_cast<QLabel*>(w)->setText(qs(f.caption));
      break;
    case ControlKind::group:
      static_cast<QGroupBox*>(w)->setTitle(f.state == fs_hidden ? QString() : qs(f.caption));
      break;
    case ControlKind::button:
      static_cast<QPushButton*>(w)->setText(qs(f.caption));
      break;
    default:
      break;
  }
}

// A group box is only a frame with a caption around controls that keep their own states: its
// state greys or hides the frame and caption, never the controls inside.
void mirror_group_state(QGroupBox* g, const FieldModel& f) {
  const bool hidden = f.state == fs_hidden;
  g->setFlat(hidden);
  g->setTitle(hidden ? QString() : qs(f.caption));
  QPalette pal = g->palette();
  const QPalette base = QApplication::palette(g);
  pal.setColor(QPalette::Active, QPalette::WindowText,
               f.state == fs_enabled ? base.color(QPalette::Active, QPalette::WindowText)
                                     : base.color(QPalette::Disabled, QPalette::WindowText));
  pal.setColor(QPalette::Inactive, QPalette::WindowText, pal.color(QPalette::Active, QPalette::WindowText));
  g->setPalette(pal);
}

// A read-only edit looks read-only: the face colour of the dialog behind its text instead of the
// white of an editable field.
void mirror_read_only_look(QWidget* w, bool read_only) {
  QWidget* inner = w;
  if (auto* s = qobject_cast<SpinEdit*>(w)) inner = s->edit();
  const QPalette base = QApplication::palette(w);
  QPalette pal = w->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive})
    pal.setColor(group, QPalette::Base, base.color(group, read_only ? QPalette::Window : QPalette::Base));
  w->setPalette(pal);
  if (inner != w) inner->setPalette(pal);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->viewport()->setAutoFillBackground(true);
}

// Tab, and Qt's own moves when the focused control is greyed or hidden, go only to the kit's tab stops.
// A control beyond the visible width is on no screen: it takes no focus at all (Qt would otherwise
// give it the focus unseen). A read-only edit is passed by Tab but a click may still select its text for
// copying. Greyed and hidden controls Qt passes by itself.
void mirror_focus_policy(const FieldWidgets& fw, const FieldModel& f, const DialogModel& dm) {
  if (!kind_takes_focus(f.kind) || qobject_cast<QGroupBox*>(fw.widget)) return;
  Qt::FocusPolicy policy = fw.focus_policy;
  if (fw.offscreen || beyond_visible_width(dm, f))
    policy = Qt::NoFocus;
  else if (f.state == fs_read_only && kind_is_edit(f.kind))
    policy = Qt::ClickFocus;
  fw.widget->setFocusPolicy(policy);
  if (auto* s = qobject_cast<SpinEdit*>(fw.widget)) s->edit()->setFocusPolicy(policy);
}

void mirror_state(const FieldWidgets& fw, const FieldModel& f, const DialogModel& dm) {
  QWidget* w = fw.widget;
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    mirror_group_state(g, f);
    return;
  }
  const bool hidden = f.state == fs_hidden || fw.offscreen;
  const bool read_only = f.state == fs_read_only && kind_is_edit(f.kind);
  const bool enabled = f.state == fs_enabled || read_only;
  w->setEnabled(enabled);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(read_only);
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) p->setReadOnly(read_only);
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->setReadOnly(read_only);
  if (kind_is_edit(f.kind)) mirror_read_only_look(w, read_only);
  mirror_focus_policy(fw, f, dm);
  w->setVisible(!hidden);
  if (fw.caption) {
    fw.caption->setVisible(!hidden);
    fw.caption->setEnabled(f.state != fs_disabled);
  }
}

void mirror_caption(const FieldWidgets& fw, const FieldModel& f) {
  QString t = qs(f.caption);
  if (fw.caption)
    fw.caption->setText(t);
  else if (auto* g = qobject_cast<QGroupBox*>(fw.widget))
    g->setTitle(f.state == fs_hidden ? QString() : t);
  else if (auto* b = qobject_cast<QAbstractButton*>(fw.widget))
    b->setText(t);
  else if (auto* l = qobject_cast<QLabel*>(fw.widget))
    l->setText(t);
}

void mirror_all(int id) {
  DialogWidgets* dw = find(id);
  DialogModel* dm = model::find_dialog(id);
  if (!dw || !dm) return;
  for (auto& [fid, fw] : dw->fields) {
    const FieldModel* f = model::find_field(id, fid);
    if (!f) continue;
    if (f->kind == ControlKind::combo || f->kind == ControlKind::list || f->kind == ControlKind::multilist)
      set_list_items(fw.widget, *f);
    mirror_value(fw.widget, *f, qobject_cast<PictureView*>(fw.widget));
    mirror_state(fw, *f, *dm);
  }
}

QPoint dialog_position(const DialogModel& dm, QWidget* win) {
  auto& st = state();
  QWidget* anchor = st.window ? st.window->centralWidget() : nullptr;
  if (dm.x == default_position || dm.y == default_position) {
    QRect over = st.window && st.window->isVisible()
                     ? st.window->frameGeometry()
                     : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1200, 800));
    QSize s = win->frameGeometry().size().expandedTo(win->size());
    return over.center() - QPoint(s.width() / 2, s.height() / 2);
  }
  QPoint local(px_x(dm.x), px_y(dm.y));
  return anchor ? anchor->mapToGlobal(local) : local;
}

}  // namespace

std::array<double, 2> measure_dialog_units(QFont& font) {
  font = QApplication::font();
  font.setPointSize(8);
  QFontMetricsF fm(font);
  // The average width of the letters, as dialog units are derived from the dialog font.
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  double avg = fm.horizontalAdvance(letters) / letters.size();
  double x = std::ceil(avg) / 4.0, y = std::ceil(fm.height()) / 8.0;
  if (x <= 0) x = 1.5;
  if (y <= 0) y = 1.625;
  return {x, y};
}

// ---- SpinEdit ----

SpinEdit::SpinEdit(int dialog, int field, QWidget* parent) : QAbstractSpinBox(parent), dialog_(dialog), field_(field) {
  setKeyboardTracking(false);
  setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  setAccelerated(false);
}

void SpinEdit::stepBy(int steps) {
  // The kit applies the step (and the range); the new value comes back as a field change.
  const int d = dialog_, f = field_;
  feed([&] { user::step_spin(d, f, steps); });
}

// ---- building and mirroring ----

void build_dialog(int id) {
  auto& st = state();
  DialogModel* dm = model::find_dialog(id);
  if (!dm || st.dialogs.count(id)) return;
  DialogWidgets& dw = st.dialogs[id];
  // A tool window of the main window, with a title but no close box: a dialog closes through
  // its own buttons only (a window manager that draws a close box anyway gets Escape's answer).
  dw.window = new QWidget(st.window, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dw.window->setFont(st.dialog_font);
  dw.window->setWindowTitle(qs(dm->title));
  dw.window->setProperty("kit_dialog", id);
  // The canvas sits in a scroll area that shows a vertical bar only when the dialog is taller than the
  // screen; horizontally the window clips it (the visible width of the dialog).
  dw.scroll = new QScrollArea(dw.window);
  dw.scroll->setFrameShape(QFrame::NoFrame);
  dw.scroll->setWidgetResizable(false);
  dw.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dw.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  dw.scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  dw.scroll->setFocusPolicy(Qt::NoFocus);
  // The columns beyond the visible width stay clipped: focus on them never scrolls them into view.
  QScrollBar* across = dw.scroll->horizontalScrollBar();
  QObject::connect(across, &QScrollBar::valueChanged, across, [across](int v) {
    if (v != 0) across->setValue(0);
  });
  dw.canvas = new QWidget;
  dw.canvas->setProperty("kit_dialog", id);
  auto* keys = new DialogKeys(id, dw.window);
  dw.window->installEventFilter(keys);
  Builder b{id, dw, keys};
  b.top(dm->def.body);
  dw.scroll->setWidget(dw.canvas);
  mirror_all(id);
  fit_window(id);
}

void dialog_changed(int id, DialogChange c) {
  if (c == DialogChange::loaded) {
    build_dialog(id);
    return;
  }
  DialogWidgets* dw = find(id);
  DialogModel* dm = model::find_dialog(id);
  if (!dw || !dm) return;
  switch (c) {
    case DialogChange::shown: {
      const bool opening = !dw->window->isVisible();
      if (opening) {
        dw->window->setWindowModality(dm->mode == ShowMode::semi_modeless ? Qt::ApplicationModal : Qt::NonModal);
        const QWidget* active = working_window();
        const QVariant from = active ? active->property("kit_dialog") : QVariant();
        dw->opener = from.isValid() && from.toInt() != id ? from.toInt() : 0;
      }
      fit_window(id);
      dw->window->move(dialog_position(*dm, dw->window));
      dw->window->show();
      activate_window(dw->window);
      // A dialog that opens starts where the kit puts its focus (its first control that takes it), an
      // edit with its text selected as Tab selects it, so that typing replaces it. The window becomes
      // active only later, and that activation selects nothing.
      if (QWidget* w = opening ? field_widget(id, dm->focus) : nullptr) {
        w->setFocus(Qt::TabFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(w))
          e->selectAll();
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
          s->selectAll();
      }
      // Map and paint it now: the program may go on working before it waits for a message.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      break;
    }
    case DialogChange::hidden: {
      const QWidget* working = working_window();
      const bool had_focus = working == dw->window || working == nullptr;
      dw->window->hide();
      dw->window->setWindowModality(Qt::NonModal);
      // The dialog that opened this one gets the focus back, where it had it.
      if (DialogWidgets* back = find(dw->opener); had_focus && back && back->window->isVisible()) {
        activate_window(back->window);
        if (QWidget* w = back->window->focusWidget()) w->setFocus(Qt::OtherFocusReason);
      }
      break;
    }
    case DialogChange::width:
      fit_window(id);
      for (const auto& [fid, fw] : dw->fields)
        if (const FieldModel* f = model::find_field(id, fid)) mirror_focus_policy(fw, *f, *dm);
      break;
    case DialogChange::title:
      dw->window->setWindowTitle(qs(dm->title));
      break;
    default:
      break;
  }
}

void field_changed(int dialog, int field, FieldChange c) {
  DialogWidgets* dw = find(dialog);
  const FieldModel* f = model::find_field(dialog, field);
  if (!dw || !f) return;
  auto it = dw->fields.find(field);
  if (it == dw->fields.end()) return;
  const FieldWidgets& fw = it->second;
  switch (c) {
    case FieldChange::value:
      mirror_value(fw.widget, *f, qobject_cast<PictureView*>(fw.widget));
      break;
    case FieldChange::items:
      set_list_items(fw.widget, *f);
      mirror_value(fw.widget, *f, nullptr);
      break;
    case FieldChange::state:
      if (const DialogModel* dm = model::find_dialog(dialog)) mirror_state(fw, *f, *dm);
      break;
    case FieldChange::caption:
      mirror_caption(fw, *f);
      break;
    case FieldChange::range:
      mirror_value(fw.widget, *f, nullptr);
      break;
    case FieldChange::progress: {
      mirror_value(fw.widget, *f, nullptr);
      // The program's thread is busy: paint the bar (and a dialog just shown) now, but take
      // no user input meanwhile; whatever arrives stays queued.
      fw.widget->repaint();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      break;
    }
  }
}

void destroy_dialogs() {
  auto& st = state();
  for (auto& [id, dw] : st.dialogs) delete dw.window;
  st.dialogs.clear();
}

}  // namespace kit::qt
