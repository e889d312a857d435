/*
 * Renders a scene into an image without any window. A context is made on first use, owned by the
 * application object and sharing with the global share context when one exists, and is made
 * current on an off-screen surface. render_offscreen draws into a framebuffer object, reads it
 * back, and then makes current again whatever context was current before. release_offscreen drops
 * the context and surface, and the next render makes a new pair.
 */
#include "offscreen_gl.hpp"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <QCoreApplication>
#include <QPointer>

namespace kit::qt {

namespace {

// Owned by the application object, so that they go before its display connection does; the
// pointers clear themselves then.
struct OffscreenState {
  QPointer<QOffscreenSurface> surface;
  QPointer<QOpenGLContext> context;
};

OffscreenState& state() {
  static OffscreenState s;
  return s;
}

bool make_current() {
  auto& s = state();
  // A new pair is made on first use and after the application object has deleted the previous
  // context. Without an application object there is no owner, so no context is made.
  if (!s.context) {
    if (!QCoreApplication::instance()) return false;
    auto* ctx = new QOpenGLContext(QCoreApplication::instance());
    ctx->setFormat(QSurfaceFormat::defaultFormat());
    if (auto* shared = QOpenGLContext::globalShareContext()) ctx->setShareContext(shared);
    if (!ctx->create()) {
      delete ctx;
      return false;
    }
    auto* surf = new QOffscreenSurface(nullptr, QCoreApplication::instance());
    surf->setFormat(ctx->format());
    surf->create();
    // A surface left over from a lost context is replaced, so the stored surface always takes the
    // new context's format.
    delete s.surface;
    s.context = ctx;
    s.surface = surf;
  }
  return s.context->makeCurrent(s.surface);
}

}  // namespace

QImage render_offscreen(const SceneData& s, const SceneDrawing& d, const CameraLights& c, int w, int h,
                        int samples, const std::array<double, 2>* planes) {
  if (w <= 0 || h <= 0) return {};
  // Any view context may be current; remember it so a paint in progress is not disturbed.
  QOpenGLContext* previous = QOpenGLContext::currentContext();
  QSurface* previous_surface = previous ? previous->surface() : nullptr;
  if (!make_current()) return {};

  QOpenGLFramebufferObjectFormat fmt;
  fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  fmt.setSamples(samples);
  QImage image;
  {
    QOpenGLFramebufferObject fbo(w, h, fmt);
    if (fbo.isValid() && fbo.bind()) {
      draw_scene_gl(s, d, c, w, h, planes);
      fbo.release();
      // With samples > 0 the multisampled buffer is blitted into a plain buffer of the same size,
      // and that plain buffer is the one read back.
      if (samples > 0) {
        QOpenGLFramebufferObjectFormat plain;
        plain.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        QOpenGLFramebufferObject resolved(w, h, plain);
        QOpenGLFramebufferObject::blitFramebuffer(&resolved, &fbo);
        image = resolved.toImage(true);
      } else {
        image = fbo.toImage(true);
      }
    }
  }
  // The off-screen context is released before the earlier one is restored on its own surface.
  if (state().context) state().context->doneCurrent();
  if (previous && previous_surface) previous->makeCurrent(previous_surface);
  if (image.isNull()) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

void release_offscreen() {
  auto& s = state();
  if (s.context) s.context->doneCurrent();
  delete s.context;
  delete s.surface;
}

}  // namespace kit::qt
