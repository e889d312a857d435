/*
 * Loads a triangle surface, measures the bounding volume of its vertices in a box frame and sends
 * a preview of it to the scene. load_triangle_surface takes the surface from the converted cache
 * or reads it from the path, then checks the scene budget. settle_bounding_volume then turns the
 * vertex extremes into a widened SurfaceExtent and may switch a tube to a cylinder. For large
 * surfaces the extremes and the nearest-vertex search run in consecutive pieces on threads, joined
 * in piece order so the result matches one pass. The refinement fields of the calling dialog are
 * then written or read back, the view is fitted, and the preview is built and emitted.
 */
#include "remesh/surface_loading.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/scene.hpp"
#include "remesh/point_extremes.hpp"
#include "remesh/stl_conversion.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"

namespace remesh {

namespace {

constexpr const char* damaged_text = "File is damaged or contain inappropriate data";
constexpr const char* open_title = "Open CAD surface...";
constexpr int cad_dialog = 112;

}  // namespace

namespace {

// The running extremes of measure_point_cloud_extent, point by point in the caller's order.
using ExtentSums = PointExtremes;

// The extent of the volume kind from the extremes, widened by its margin.
void finish(const ExtentSums& sums, SurfaceExtent& out, int kind, int yz, int zx) {
  // The binding takes the members in declared order, so this list must match the member order of
  // PointExtremes.
  const auto [xmin, xmax, ymin, ymax, zmin, zmax, rmin, rmax] = sums;
  // Arc factor of the round kinds by the symmetry flags: whole, half or quarter; 0 for odd flags.
  auto arc = [&](float whole, float half, float quarter) {
    // Flags other than 0 or 1 give 0, which leaves the y range of that kind unwidened.
    if ((yz != 0 && yz != 1) || (zx != 0 && zx != 1)) return 0.0f;
    const int flags = yz + zx;
    return flags == 0 ? whole : flags == 1 ? half : quarter;
  };
  // Kinds outside the switch keep A = B = 0, so only z gets a margin and rmin is kept as measured.
  float A = 0, B = 0, rmin_used = rmin;
  switch (kind) {
    case 0:
    case 4:
      A = xmax - xmin, B = ymax - ymin;
      break;
    case 1:
    case 3:
      // Example: rmax 2 gives A = 2 and B ≈ 12.566; with w = 0.05, x widens by 0.1, y by about
      // 0.63, and the r range becomes -0.1 to 2.1.
      A = rmax, B = 6.283185f * rmax, rmin_used = 0;
      break;
    case 2:
      // Example: rmin 1, rmax 3, both flags 1: A = 2 and B = 4 · 0.785 ≈ 3.14, so with w = 0.05
      // the r range becomes 0.9 to 3.1.
      A = rmax - rmin, B = (rmax + rmin) * arc(3.1415925f, 1.5707963f, 0.7853981f);
      break;
    case 5:
      A = rmax, B = rmax * arc(6.283185f, 3.1415925f, 1.5707963f), rmin_used = 0;
      break;
    default:
      break;
  }
  // Kind 0 widens by 0.1% and the others by 5%: in kind 0, x from 0 to 10 becomes -0.01 to 10.01.
  const float w = kind == 0 ? 0.001f : 0.05f;
  out.xmin = xmin - A * w, out.xmax = xmax + A * w;
  out.ymin = ymin - B * w, out.ymax = ymax + B * w;
  out.zmin = zmin - (zmax - zmin) * w, out.zmax = zmax + (zmax - zmin) * w;
  out.rmin = rmin_used - A * w, out.rmax = rmax + A * w;
}

// Vertex k (from 0) in the box frame: shifted to the box centre (round kinds), then turned by the
// negated angles about z, y and x, each only when above 0.01 degrees.
struct BoxFrame {
  const double* v;
  bool shift, turn_z, turn_y, turn_x;
  float cx, cy, cz, az, ay, ax;
  BoxFrame(const formats::tri_surface::Surface& s, const LoadSurfaceRequest& r)
      : v(s.vertices.data()),
        shift(r.box_type != box_rectangular),
        turn_z(std::fabs(double(r.rotation_z)) > 0.01),
        turn_y(std::fabs(double(r.rotation_y)) > 0.01),
        turn_x(std::fabs(double(r.rotation_x)) > 0.01),
        cx(r.box_centre_x),
        cy(r.box_centre_y),
        cz(r.box_centre_z),
        az(r.rotation_z),
        ay(r.rotation_y),
        ax(r.rotation_x) {}
  // Reads the k-th xyz triple of the flat double array; the turns go z, then y, then x, and
  // changing that order changes the result.
  void point(std::size_t k, float& x, float& y, float& z) const {
    x = float(v[3 * k]), y = float(v[3 * k + 1]), z = float(v[3 * k + 2]);
    if (shift) x -= cx, y -= cy, z -= cz;
    if (turn_z) rotate_in_plane(x, y, az, -1);
    if (turn_y) rotate_in_plane(z, x, ay, -1);
    if (turn_x) rotate_in_plane(y, z, ax, -1);
  }
};

// Finishes the extent and returns 0, or 1 or 2 when a tube was changed to a cylinder; a
// rectangular box also gets its centre moved to the middle of the widened extent.
int settle(const ExtentSums& sums, LoadSurfaceRequest& r, SurfaceExtent& e) {
  finish(sums, e, r.box_type, r.symmetry_yz, r.symmetry_zx);
  if (r.box_type == box_rectangular) {
    r.box_centre_x = (e.xmin + e.xmax) / 2;
    r.box_centre_y = (e.ymin + e.ymax) / 2;
    r.box_centre_z = (e.zmin + e.zmax) / 2;
    return 0;
  }
  if (r.box_type != box_tube) return 0;
  // Example: rmax 10 and rmin 0.4 give 0.5 > 0.4, so code 1; rmax 10 and rmin 9.8 fail this test,
  // but 0.3 > 0.2 gives code 2.
  if (0.05f * e.rmax > e.rmin) {
    r.box_type = box_cylinder;
    return 1;
  }
  if (0.03f * e.rmax > std::fabs(e.rmax - e.rmin)) {
    r.box_type = box_cylinder;
    return 2;
  }
  return 0;
}

// Consecutive pieces of [0, n) for large n, one thread each: work(begin, end, piece) for every piece.
template <class Work>
std::size_t in_pieces(std::size_t n, Work&& work) {
  // One thread per 32768 items, at least 1 and at most conversion_threads(): n = 100000 gives
  // pieces [0,33333), [33333,66666) and [66666,100000) when three threads are allowed.
  const std::size_t threads = std::clamp<std::size_t>(n / (1 << 15), 1, std::size_t(conversion_threads()));
  std::vector<std::jthread> workers;
  workers.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t)
    workers.emplace_back([&work, n, threads, t] { work(n * t / threads, n * (t + 1) / threads, t); });
  // The caller runs piece 0 itself; the jthreads join when workers is destroyed on return, so
  // every piece is done before the caller reads the results.
  work(0, n / threads, 0);
  return threads;
}

// The box of the vertices as passes from 1e9 and -1e9 with std::min and std::max find it: from their
// extremes when known (those passes from further out, over the same values in the same order).
struct VertexBox {
  std::array<float, 3> lo, hi;
};

// Known extremes are used without touching the vertices; otherwise one pass runs over vertices
// 1..N through the 1-based accessor.
VertexBox vertex_box(const formats::tri_surface::Surface& s, const PointExtremes* known) {
  PointExtremes m;
  if (known) {
    m = *known;
  } else {
    for (int k = 1; k <= s.vertex_count(); ++k)
      m.add(float(s.vertices(1, k)), float(s.vertices(2, k)), float(s.vertices(3, k)));
  }
  // Mins are capped at 1e9 and maxes floored at -1e9, as the starting values of those passes would
  // leave them.
  const auto low = [](float v) { return v < 1e9f ? v : 1e9f; };
  const auto high = [](float v) { return v > -1e9f ? v : -1e9f; };
  return {{low(m.xmin), low(m.ymin), low(m.zmin)}, {high(m.xmax), high(m.ymax), high(m.zmax)}};
}

}  // namespace

// In pieces on threads, joined in order: each piece's first nearest of the distances that are numbers,
// then the first nearest of those.
std::array<float, 3> nearest_vertex(const formats::tri_surface::Surface& s, const std::array<float, 3>& p) {
  const std::size_t N = std::size_t(s.vertex_count());
  const double* v = s.vertices.data();
  // Squared distance in float, with no square root; a NaN coordinate makes it NaN, and that vertex
  // is skipped below.
  const auto distance = [&](std::size_t k) {
    float d = 0;
    for (std::size_t a = 0; a < 3; ++a) {
      const float t = float(v[3 * k + a]) - p[a];
      d += t * t;
    }
    return d;
  };
  struct Nearest {
    std::size_t k = 0;
    float d = 0;
    bool found = false;
  };
  // One slot per possible piece; in_pieces never uses more than conversion_threads() of them.
  std::vector<Nearest> pieces(std::size_t(conversion_threads()) + 1);
  const std::size_t used = in_pieces(N, [&](std::size_t begin, std::size_t end, std::size_t piece) {
    Nearest n;
    for (std::size_t k = begin; k < end; ++k) {
      const float d = distance(k);
      // Strict < keeps the first of equal distances within a piece.
      if (!std::isnan(d) && (!n.found || d < n.d)) n = {k, d, true};
    }
    pieces[piece] = n;
  });
  Nearest best;
  for (std::size_t t = 0; t < used; ++t)
    if (pieces[t].found && (!best.found || pieces[t].d < best.d)) best = pieces[t];
  // An empty surface gives the origin; the pieces ran over nothing.
  if (N == 0) return {0, 0, 0};
  // When no distance is a number, the first vertex is returned.
  const std::size_t k = !best.found || std::isnan(distance(0)) ? 0 : best.k;
  return {float(v[3 * k]), float(v[3 * k + 1]), float(v[3 * k + 2])};
}

// Points are n xyz triples; the xy argument is not read.
void measure_point_cloud_extent(std::span<const float> points, int n, SurfaceExtent& out, int kind, int /*xy*/, int yz,
                                int zx) {
  ExtentSums sums;
  for (int i = 0; i < n; ++i)
    sums.add(points[std::size_t(3 * i)], points[std::size_t(3 * i + 1)], points[std::size_t(3 * i + 2)]);
  finish(sums, out, kind, yz, zx);
}

// Every vertex moved into the box frame as flat xyz floats, the same frame that
// settle_bounding_volume measures in.
std::vector<float> box_frame_points(const formats::tri_surface::Surface& s, const LoadSurfaceRequest& r) {
  const std::size_t N = std::size_t(s.vertex_count());
  std::vector<float> p(3 * N);
  const BoxFrame frame(s, r);
  for (std::size_t k = 0; k < N; ++k) frame.point(k, p[3 * k], p[3 * k + 1], p[3 * k + 2]);
  return p;
}

int settle_bounding_volume(const formats::tri_surface::Surface& s, LoadSurfaceRequest& r, SurfaceExtent& e,
                           const PointExtremes* as_they_stand) {
  const std::size_t N = std::size_t(s.vertex_count());
  const BoxFrame frame(s, r);
  // Extremes given as they stand apply only when the frame moves nothing; otherwise each vertex is
  // shifted and turned before it is measured.
  if (as_they_stand && !frame.shift && !frame.turn_z && !frame.turn_y && !frame.turn_x)
    return settle(*as_they_stand, r, e);
  auto measure = [&frame](std::size_t begin, std::size_t end, ExtentSums& sums) {
    float x, y, z;
    for (std::size_t k = begin; k < end; ++k) {
      frame.point(k, x, y, z);
      sums.add(x, y, z);
    }
  };
  // Large surfaces in consecutive pieces, one thread each, joined in order: a piece's extremes are
  // the first it meets, as in one pass, so the result is the same to the bit.
  std::vector<ExtentSums> pieces(std::size_t(conversion_threads()) + 1);
  const std::size_t used = in_pieces(N, [&](std::size_t begin, std::size_t end, std::size_t piece) {
    measure(begin, end, pieces[piece]);
  });
  ExtentSums sums = pieces[0];
  for (std::size_t t = 1; t < used; ++t) sums.join(pieces[t]);
  return settle(sums, r, e);
}

int settle_bounding_volume(std::span<const float> points, LoadSurfaceRequest& r, SurfaceExtent& e) {
  ExtentSums sums;
  // Only whole triples count; one or two trailing floats are ignored.
  for (std::size_t i = 0; i + 2 < points.size(); i += 3) sums.add(points[i], points[i + 1], points[i + 2]);
  return settle(sums, r, e);
}

void load_triangle_surface(LoadSurfaceRequest& r, const ViewState& view) {
  // Stays 0 on every early return and is set to 1 only at the end.
  r.loaded = 0;
  const std::string path(sysio::trim_right(r.surface_path));
  // Only element layout 0 can take the surface held by the converted cache; converted is kept only
  // when that surface is used, so its extremes and scene belong to s.
  const formats::tri_surface::Surface* held = r.element_layout == 0 ? held_surface(r.converted, path) : nullptr;
  ConvertedSurface* const converted = held ? r.converted : nullptr;
  formats::tri_surface::Surface read_surface;
  if (!held) {
    formats::Outcome o = formats::tri_surface::read(path, r.element_layout, read_surface);
    if (!o) {
      kit::message_box(kit::bb_ok, kit::bi_exclamation, std::string(damaged_text) + "\r\n" + place_line(o),
                       open_title);
      return;
    }
  }
  const formats::tri_surface::Surface& s = held ? *held : read_surface;
  const int N = s.vertex_count(), T = s.triangle_count();
  // The largest scene this call can open, checked before any argument changes.
  if (!kit::scene_within_budget(std::int64_t(N) + 160 + 114, 2 * std::int64_t(T) + 160 + 128)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "The surface is too large to be shown: " + std::to_string(N) + " vertices and " +
                         std::to_string(T) + " triangles.",
                     open_title);
    return;
  }

  SurfaceExtent extent;
  // May change r.box_type and, for a rectangular box, the box centre, before the dialog and the
  // preview read them.
  const int fallback = settle_bounding_volume(s, r, extent, converted ? &converted->extremes : nullptr);
  if (fallback != 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, fallback == 1 ? tube_hole_too_small : tube_wall_too_thin,
                     "Type of bounding box");
    if (r.caller == 1) kit::DialogRef{cad_dialog}.put_radio(1546);
  }

  // The vertices' box, measured once for the refinement proposal and the view fit.
  std::optional<VertexBox> known_box;
  // Computed on first use only, so the work is skipped when neither the proposal nor the view fit
  // needs it, and both see the same box.
  const auto box = [&]() -> const VertexBox& {
    if (!known_box) known_box = vertex_box(s, converted ? &converted->extremes : nullptr);
    return *known_box;
  };
  if (r.caller == 1) {
    const kit::DialogRef dlg{cad_dialog};
    // Example: a box of 0..10, 0..20 and 0..20 has diagonal 30 and gives radius 6; the second
    // centre is the first one raised by dz = 20.
    if (r.action == 9) {
      const auto [lo, hi] = box();
      const std::array<float, 3> c1 = nearest_vertex(s, lo);
      const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
      r.refinement_centres = {c1[0], c1[1], c1[2], c1[0], c1[1], c1[2] + dz};
      r.refinement_radius = 0.2f * std::sqrt(dx * dx + dy * dy + dz * dz);
      r.refinement_shape = 1;
      dlg.put_radio(6512);
      for (int i = 0; i < 6; ++i) dlg.put_real(6520 + i, r.refinement_centres[std::size_t(i)]);
      dlg.put_real(6526, r.refinement_radius);
      for (int f = 6523; f <= 6525; ++f) dlg.set_field_state(f, kit::fs_disabled);
    } else if (r.action == 10 && r.refinement_on == 1) {
      for (int i = 0; i < 6; ++i)
        r.refinement_centres[std::size_t(i)] =
            float(dlg.get_real(6520 + i).value_or(r.refinement_centres[std::size_t(i)]));
      r.refinement_radius = float(dlg.get_real(6526).value_or(r.refinement_radius));
      r.refinement_shape = dlg.get_radio(6512).value_or(r.refinement_shape);
      // Shape 2 enables the fields of the second centre and shape 1 disables them; other shapes
      // leave those fields as they are.
      const int state = r.refinement_shape == 2 ? kit::fs_enabled : kit::fs_disabled;
      if (r.refinement_shape == 1 || r.refinement_shape == 2)
        for (int f = 6523; f <= 6525; ++f) dlg.set_field_state(f, state);
    }
  }

  // Both pointers are checked before the flag is read.
  if (view.fit_view_request && view.camera && *view.fit_view_request) {
    const auto [lo, hi] = box();
    view::fit_if_requested(*view.fit_view_request, *view.camera, lo, hi);
  }

  PreviewInput in;
  in.surface = &s;
  in.object_count = r.object_count;
  in.box_type = r.box_type;
  in.symmetry_yz = r.symmetry_yz, in.symmetry_zx = r.symmetry_zx;
  in.extent = extent;
  in.rotation_x = r.rotation_x, in.rotation_y = r.rotation_y, in.rotation_z = r.rotation_z;
  in.centre_x = r.box_centre_x, in.centre_y = r.box_centre_y, in.centre_z = r.box_centre_z;
  in.show_volume = r.show_bounding_volume == 1;
  in.refinement_on = r.refinement_on == 1;
  in.draw_marker = r.caller == 1 && r.action == 10 && r.refinement_on == 1;
  in.refinement_shape = r.refinement_shape;
  in.refinement_radius = r.refinement_radius;
  in.refinement_centres = r.refinement_centres;
  // A cached scene is passed only with a held surface.
  in.made = converted ? &converted->scene : nullptr;
  const SurfacePreview preview = build_surface_preview(in);
  // The capacity is stored only when emitting succeeds and a slot is given, capped at the int
  // maximum.
  if (emit_surface_preview(in, preview) && view.scene_capacity)
    *view.scene_capacity = int(std::min<std::int64_t>(preview.scene_capacity, std::numeric_limits<int>::max()));
  r.loaded = 1;
}

}  // namespace remesh
