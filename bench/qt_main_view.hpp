#pragma once
// For the benches that time drawing on the Qt backend (built with KALVEN_BENCH_QT, run under a display):
// the program's main window with its resources, and the end of a drawing timed to the GPU.
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <cstdio>

#include "../kit/qt/qt_access.hpp"
#include "kit/message.hpp"
#include "kit/qt_screen.hpp"

namespace bench_qt {

// Starts Qt as `program`, opens the main window and returns its 3D view; null (with a line on stderr)
// when there is none.
inline QOpenGLWidget* open_main_view(const char* program) {
  kit::gui_testing::start_main_window(program);
  for (int i = 0; i < 20; ++i) kit::poll_message();
  auto* w = dynamic_cast<QOpenGLWidget*>(kit::qt::view_widget(0));
  if (!w) std::fprintf(stderr, "no GL view\n");
  return w;
}

// Paints the view now and waits until the GL implementation has finished the picture.
inline void finish_drawing(QOpenGLWidget* w) {
  w->repaint();
  w->makeCurrent();
  w->context()->functions()->glFinish();
  w->doneCurrent();
}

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
