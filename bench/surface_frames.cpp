// Frame time of the surface preview through the Qt backend's drawing (the same fixed-function
// drawing a view does), on the 1M-triangle torus of bench_surfaces with its bounding tube:
// the scene is built through the kit, prepared for drawing (its facet normals) once, then drawn
// into an off-screen framebuffer of 1024 x 768 for a 36-step turn of the camera about the surface
// (10 degrees a step), each frame finished before the clock stops. Run under Xvfb with
// LIBGL_ALWAYS_SOFTWARE=1; bench/surface_frames_anchor.py draws the same triangles with VTK.
// It also writes those triangles (points, corners, facet colours, camera) to
// $TMPDIR/kalven_bench_surfaces for the anchor.
//   xvfb-run -a surface_frames

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../kit/qt/gl_render.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "remesh/stl_conversion.hpp"
#include "remesh/surface_loading.hpp"
#include "remesh/surface_preview.hpp"
#include "surface_torus.hpp"

namespace {

namespace fs = std::filesystem;

template <class T>
void write_raw(const fs::path& p, const std::vector<T>& v) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(T)));
}

// Camera of step k: on a circle about the z axis, 30 degrees above the equator.
kit::qt::CameraLights camera_at(int k, float distance) {
  kit::qt::CameraLights c;
  const double a = k * 10.0 * M_PI / 180.0, up = 30.0 * M_PI / 180.0;
  c.eye = {float(distance * std::cos(up) * std::cos(a)), float(distance * std::cos(up) * std::sin(a)),
           float(distance * std::sin(up))};
  c.target = {0, 0, 0};
  c.up = {0, 0, 1};
  c.light1 = c.light2 = c.eye;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int w = 1024, h = 768, steps = 36;
  const float distance = 400;
  // The preview scene through the kit (headless: only its model is needed here).
  const formats::stl::Facets f = bench_surfaces::torus(1000, 500);
  const formats::tri_surface::Surface s = remesh::surface_from_facets(f);
  kit::start_headless();
  remesh::PreviewInput in;
  in.surface = &s;
  in.show_volume = true;
  in.box_type = remesh::box_tube;
  in.extent = {0, 0, 0, 0, -22, 22, 38, 82};
  const auto build0 = std::chrono::steady_clock::now();
  remesh::emit_surface_preview(in, remesh::build_surface_preview(in));
  const auto sc = kit::current_scene();
  const kit::qt::SceneDrawing drawing = kit::qt::prepare_drawing(*sc, kit::qt::DrawStyle::flat);
  const double build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - build0).count();

  // The same triangles for the anchor: scene vertices, corners from 0 (triangles only; the volume's
  // polygons are fanned), and the facet colours.
  {
    const fs::path dir = fs::temp_directory_path() / "kalven_bench_surfaces";
    fs::create_directories(dir);
    std::vector<float> pts;
    for (std::size_t v = 0; v < sc->x.size(); ++v) pts.insert(pts.end(), {sc->x[v], sc->y[v], sc->z[v]});
    std::vector<std::int32_t> tri;
    std::vector<std::uint8_t> rgb;
    for (int fc = 1; fc <= kit::facet_count(*sc); ++fc) {
      const auto c = kit::facet_corners(*sc, fc);
      const std::uint32_t col = kit::material_colour(*sc, sc->facet_material[std::size_t(fc - 1)]);
      for (std::size_t k = 1; k + 1 < c.size(); ++k) {
        tri.insert(tri.end(), {c[0] - 1, c[k] - 1, c[k + 1] - 1});
        rgb.insert(rgb.end(), {std::uint8_t(col & 255), std::uint8_t(col >> 8 & 255), std::uint8_t(col >> 16 & 255)});
      }
    }
    write_raw(dir / "frames_points.f32", pts);
    write_raw(dir / "frames_triangles.i32", tri);
    write_raw(dir / "frames_colours.u8", rgb);
    std::ofstream(dir / "frames_view.txt") << w << " " << h << " " << steps << " " << distance << "\n";
  }
  kit::stop();

  QGuiApplication app(argc, argv);
  QOpenGLContext ctx;
  QOffscreenSurface surface;
  if (!ctx.create()) {
    std::fprintf(stderr, "no OpenGL context\n");
    return 1;
  }
  surface.setFormat(ctx.format());
  surface.create();
  if (!ctx.makeCurrent(&surface)) return 1;
  QOpenGLFramebufferObjectFormat fmt;
  fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  QOpenGLFramebufferObject fbo(w, h, fmt);
  if (!fbo.isValid() || !fbo.bind()) return 1;
  QOpenGLFunctions* gl = ctx.functions();
  const char* renderer = reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER));
  std::vector<double> ms;
  for (int k = 0; k <= steps; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    const kit::qt::CameraLights cam = camera_at(k, distance);
    kit::qt::draw_scene_gl(*sc, drawing, cam, w, h);
    gl->glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  const double first = ms.front();
  ms.erase(ms.begin());
  std::sort(ms.begin(), ms.end());
  double mean = 0;
  for (double m : ms) mean += m / double(ms.size());
  std::printf("Qt backend (%s), %d facets, %dx%d:\n", renderer ? renderer : "?", kit::facet_count(*sc), w, h);
  std::printf("  scene + normals %.0f ms, first frame %.1f ms, %d-step turn: mean %.1f ms, median %.1f ms\n",
              build_ms, first, steps, mean, ms[ms.size() / 2]);
  fbo.release();
  ctx.doneCurrent();
  return 0;
}
