#pragma once
// For the benches that time drawing on the Qt backend (built with KALVEN_BENCH_QT, run under a display):
// the program's main window with its resources, a frame painted into the view and finished by the GL
// implementation, and the checks that a timed frame was drawn: the backend's count of frames and of the
// triangles it handed to GL.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QThread>
#include <QWindow>
#include <cstdint>
#include <cstdio>

#include "../kit/qt/gl_render.hpp"
#include "../kit/qt/qt_access.hpp"
#include "kit/message.hpp"
#include "kit/qt_screen.hpp"
#include "kit/scene.hpp"

namespace bench_qt {

// Whether the view is on the screen: shown, and its window exposed by the display server (a repaint of a
// view that is not exposed paints nothing).
inline bool exposed(QOpenGLWidget* w) {
  const QWindow* h = w->window()->windowHandle();
  return w->isVisible() && h && h->isExposed() && w->width() > 0 && w->height() > 0;
}

// Starts Qt as `program`, opens the main window and returns its 3D view once the display shows it
// (within a generous deadline); null (with a line on stderr) when there is none.
inline QOpenGLWidget* open_main_view(const char* program) {
  kit::gui_testing::start_main_window(program);
  for (int i = 0; i < 20; ++i) kit::poll_message();
  auto* w = dynamic_cast<QOpenGLWidget*>(kit::qt::view_widget(0));
  if (!w) {
    std::fprintf(stderr, "no GL view\n");
    return nullptr;
  }
  QElapsedTimer since;
  since.start();
  while (!exposed(w) && since.elapsed() < 60000) {
    kit::qt::process_pending_events();
    QThread::msleep(5);
  }
  kit::qt::process_pending_events();
  if (!exposed(w)) {
    std::fprintf(stderr, "%s: the main view was not exposed within 60 s\n", program);
    return nullptr;
  }
  return w;
}

// Has the view painted (the event loop delivering its pending update, as in the program) and waits until
// the GL implementation has finished the picture: glFinish, then one pixel read back from the view's
// framebuffer. A repaint forced at once is not used: Qt defers it while the window has an update pending,
// and then nothing is painted. Waits (within a generous deadline) until the backend has drawn a frame
// after `frames_before` of them; whether it did.
inline bool finish_drawing(QOpenGLWidget* w, std::uint64_t frames_before) {
  w->update();
  QElapsedTimer since;
  since.start();
  while (kit::qt::draw_counts().frames == frames_before && since.elapsed() < 60000)
    kit::qt::process_pending_events();
  w->makeCurrent();
  QOpenGLFunctions* f = w->context()->functions();
  f->glFinish();
  unsigned char pixel[4];
  f->glReadPixels(w->width() / 2, w->height() / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  w->doneCurrent();
  return kit::qt::draw_counts().frames != frames_before;
}

// The same for a view whose picture has just changed: a frame drawn from now on.
inline bool finish_drawing(QOpenGLWidget* w) { return finish_drawing(w, kit::qt::draw_counts().frames); }

// The triangles of the scene's facets in a filled style: a fan of k - 2 per facet of k corners that all
// name vertices; and what the backend hands to GL for them, twice for a material seen from both sides.
struct SceneTriangles {
  std::int64_t facets = 0, handed = 0;
};
inline SceneTriangles triangles_of(const kit::SceneData& s) {
  SceneTriangles n;
  const int nv = kit::vertex_count(s);
  for (int f = 1; f <= kit::facet_count(s); ++f) {
    const auto c = kit::facet_corners(s, f);
    if (c.size() < 3) continue;
    bool valid = true;
    for (int v : c) valid = valid && v >= 1 && v <= nv;
    if (!valid) continue;
    const std::int64_t t = std::int64_t(c.size() - 2);
    n.facets += t;
    n.handed += kit::material_shows_both_sides(s, s.facet_material[std::size_t(f - 1)]) ? 2 * t : t;
  }
  return n;
}

// Counts the frames of a timed run that the backend drew whole: one frame drawn per timed frame,
// with every triangle of the scene handed to GL.
struct PaintCheck {
  std::int64_t triangles = 0;  // what a whole frame hands to GL (SceneTriangles::handed)
  int frames = 0, painted = 0;
  kit::qt::DrawCounts before;
  void start() { before = kit::qt::draw_counts(); }
  // After a timed frame: whether it was drawn whole.
  bool done() {
    const kit::qt::DrawCounts after = kit::qt::draw_counts();
    const bool whole = after.frames == before.frames + 1 && std::int64_t(after.last_primitives) == triangles;
    ++frames;
    painted += whole ? 1 : 0;
    if (!whole && frames - painted == 1)  // the first frame that was not: what the backend did
      std::fprintf(stderr, "timed frame %d: %llu frames drawn, the last with %llu triangles\n", frames,
                   (unsigned long long)(after.frames - before.frames), (unsigned long long)after.last_primitives);
    return whole;
  }
  bool all() const { return frames > 0 && painted == frames; }
};

// Whether the view's picture holds anything but its background (the colour of its corner pixel): a
// frame timed on an empty view measured nothing.
inline bool drew_something(QOpenGLWidget* w) {
  const QImage img = w->grabFramebuffer();
  if (img.isNull()) return false;
  const QRgb background = img.pixel(0, 0);
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2)
      if (img.pixel(x, y) != background) return true;
  return false;
}

}  // namespace bench_qt
