// Graphics views: the main area and panes (OpenGL) and dialog picture fields; their input.

#include "picture_paint.hpp"
#include "qt_backend.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace kit::qt {

// Composes the picture anew only when nothing is cached yet, or when the target's picture, its
// revision or the asked size differ from those of the last composition; otherwise it returns the
// stored image.
const QImage& PictureCache::image(const Target& t, QSize size) {
  const TargetPicture* p = find_picture(t);
  // A target without a picture counts as revision 0, and a null picture is still passed on to
  // compose_picture.
  std::uint64_t rev = p ? p->revision : 0;
  if (!valid_ || p != picture_ || rev != revision_ || size != size_) {
    image_ = compose_picture(p, {size.width(), size.height()});
    valid_ = true;
    picture_ = p;
    revision_ = rev;
    size_ = size;
  }
  return image_;
}

namespace {

// Qt buttons without a kit code give 0, and the mouse handlers then drop the event.
int button_of(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return mb_left;
    case Qt::MiddleButton:
      return mb_middle;
    case Qt::RightButton:
      return mb_right;
    default:
      return 0;
  }
}

// gx and gy place the pixel's centre as a fraction of the view, with y flipped so the bottom is
// near 0. For example, x 0 of width 200 gives 0.0025, and y 99 of height 100 gives 0.005. An empty
// size leaves both at Message's defaults.
Message pointer_message(int type, int id, int window, QPoint pos, QSize size) {
  Message m;
  m.type = type;
  m.id = id;
  m.window = window;
  m.x = pos.x();
  m.y = pos.y();
  m.width = size.width();
  m.height = size.height();
  if (m.width > 0 && m.height > 0) {
    m.gx = (m.x + 0.5) / m.width;
    m.gy = 1.0 - (m.y + 0.5) / m.height;
  }
  return m;
}

}  // namespace

// Arrow and page keys map to kit codes. Any other key counts only when its text is one printable
// ASCII character (32 to 126), whose code is used. Otherwise it gives 0.
int key_code_of(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Up:
      return key_up;
    case Qt::Key_Down:
      return key_down;
    case Qt::Key_Right:
      return key_right;
    case Qt::Key_Left:
      return key_left;
    case Qt::Key_PageUp:
      return key_page_up;
    case Qt::Key_PageDown:
      return key_page_down;
    default:
      break;
  }
  QString t = e->text();
  if (t.size() == 1) {
    char16_t c = t.at(0).unicode();
    if (c >= 32 && c < 127) return int(c);
  }
  return 0;
}

void queue_key(int code, int window, QWidget* source) {
  // Keys carry the window and its size, no pointer position.
  Message m = pointer_message(msg_key, code, window, QPoint(), source ? source->size() : QSize());
  // The empty QPoint would otherwise yield a pixel-centre fraction for position 0,0.
  m.gx = m.gy = 0;
  feed([&] { user::queue(m); });
}

// ---- GlView ----

GlView::GlView(Target t, int w, QWidget* parent) : QOpenGLWidget(parent), tgt(t), window(w) {
  // Strong focus lets key presses arrive, and mouse tracking sends moves even with no button held.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setMinimumSize(1, 1);
}

void GlView::picture_changed() {
  // Forgetting the cache forces a new composition on the next paint, even if the revision has not
  // changed.
  cache_.forget();
  update();
}

void GlView::initializeGL() {}

void GlView::paintGL() {
  const TargetPicture* p = find_picture(tgt);
  // GL draws in device pixels: a view 400 wide at ratio 1.5 gets 600.
  const int dpr_w = int(std::lround(width() * devicePixelRatioF()));
  const int dpr_h = int(std::lround(height() * devicePixelRatioF()));
  // Only a bare 3D frame, with no base, no 2D items and no high definition, takes the direct path.
  // Everything else is composed through the cache.
  if (p && p->frame && p->frame->scene && !p->base && p->items.empty() && !p->frame->high_definition) {
    // A plain 3D frame is drawn straight into the view.
    auto drawing = drawing_for(p->frame->scene, p->frame->style);
    auto planes = near_far(*p->frame);
    draw_scene_gl(*p->frame->scene, *drawing, camera_of(*p->frame), dpr_w, dpr_h, &planes);
    return;
  }
  const QImage& img = cache_.image(tgt, size());
  // Composing may have rendered a frame in the off-screen context: bind this view's own
  // framebuffer again before painting.
  makeCurrent();
  QPainter g(this);
  g.drawImage(0, 0, img);
}

void GlView::mousePressEvent(QMouseEvent* e) {
  int b = button_of(e->button());
  if (!b) return;
  setFocus(Qt::MouseFocusReason);
  auto m = pointer_message(msg_mouse_down, b, window, e->position().toPoint(), size());
  feed([&] { user::queue(m); });
}

void GlView::mouseReleaseEvent(QMouseEvent* e) {
  int b = button_of(e->button());
  if (!b) return;
  auto m = pointer_message(msg_mouse_up, b, window, e->position().toPoint(), size());
  feed([&] { user::queue(m); });
}

void GlView::mouseDoubleClickEvent(QMouseEvent* e) {
  int b = button_of(e->button());
  if (!b) return;
  // The second press of a left double click becomes the double click when that type is on;
  // anything else arrives as a plain press.
  bool dbl = b == mb_left && messages_enabled(msg_double_click);
  auto m = pointer_message(dbl ? msg_double_click : msg_mouse_down, b, window, e->position().toPoint(), size());
  feed([&] { user::queue(m); });
}

void GlView::mouseMoveEvent(QMouseEvent* e) {
  auto m = pointer_message(msg_mouse_move, 0, window, e->position().toPoint(), size());
  feed([&] { user::queue(m); });
}

void GlView::wheelEvent(QWheelEvent* e) {
  // One message per notch of 120 units: away from the user is button 5, towards is 4.
  wheel_rest_ += e->angleDelta().y();
  QPoint pos = e->position().toPoint();
  while (wheel_rest_ >= 120) {
    wheel_rest_ -= 120;
    auto m = pointer_message(msg_mouse_down, mb_wheel_away, window, pos, size());
    feed([&] { user::queue(m); });
  }
  while (wheel_rest_ <= -120) {
    wheel_rest_ += 120;
    auto m = pointer_message(msg_mouse_down, mb_wheel_towards, window, pos, size());
    feed([&] { user::queue(m); });
  }
  e->accept();
}

void GlView::keyPressEvent(QKeyEvent* e) {
  if (int code = key_code_of(e))
    queue_key(code, window, this);
  else
    QOpenGLWidget::keyPressEvent(e);
}

// ---- PictureView ----

PictureView::PictureView(int dialog, int field, QWidget* parent)
    : QWidget(parent), tgt{Target::picture, field, dialog} {
  // With an opaque paint event Qt does not clear the background, so each paint must cover the
  // whole area itself.
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::picture_changed() {
  // New picture content ends any bitmap display.
  show_bitmap = false;
  cache_.forget();
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter g(this);
  // The bitmap is decoded on every paint. A missing or undecodable bitmap leaves the area white.
  if (show_bitmap && bitmap) {
    g.fillRect(rect(), Qt::white);
    const auto& bitmaps = model::resources().bitmaps;
    auto it = bitmaps.find(bitmap);
    if (it != bitmaps.end()) {
      QImage img = QImage::fromData(it->second.data(), int(it->second.size()));
      if (!img.isNull()) g.drawImage(rect(), img);
    }
    return;
  }
  // The picture is composed at the widget's logical size and drawn from the top-left corner.
  g.drawImage(0, 0, cache_.image(tgt, size()));
}

}  // namespace kit::qt
