// The camera routines and the redraw.
#include "view/camera.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "kit/draw2d.hpp"
#include "kit/scene.hpp"

namespace view {

namespace {

using Vec = std::array<float, 3>;

float& at(core::Mat4& m, int row, int col) { return m[static_cast<std::size_t>((col - 1) * 4 + (row - 1))]; }

Vec column(const core::Mat4& m, int col) {
  const auto c = static_cast<std::size_t>((col - 1) * 4);
  return {m[c], m[c + 1], m[c + 2]};
}

void set_column(core::Mat4& m, int col, Vec v) {
  for (int r = 1; r <= 3; ++r) at(m, r, col) = v[static_cast<std::size_t>(r - 1)];
}

Vec combine(float a, Vec u, float b, Vec v) { return {a * u[0] + b * v[0], a * u[1] + b * v[1], a * u[2] + b * v[2]}; }

float length(Vec v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// One pan step has a fixed length: a movement of more than a pixel counts as one in its direction.
float unit_step(int now, int before) {
  float d = static_cast<float>(now) - static_cast<float>(before);
  if (std::fabs(d) > 1.0f) d = d > 0.0f ? 1.0f : -1.0f;
  return d;
}

void pan(core::ViewCamera& c, PanStep p) {
  // A camera never fitted (or read so from a view frame) has no scale for the step.
  if (!(c.reference_distance > 0.0f)) return;
  const float dx = unit_step(p.x1, p.x0);
  const float dy = unit_step(p.y1, p.y0);
  Vec v = combine(dx, column(c.orientation, 1), dy, column(c.orientation, 2));
  const float len = length(v);
  if (len > 1e-6f)
    for (float& e : v) e /= len;
  const float s = c.distance / c.reference_distance * c.pan_factor * c.model_extent;
  for (std::size_t i = 0; i < 3; ++i) c.target[i] -= s * v[i];
}

// One high-definition frame: rendered by software into a bitmap of the view's size, put into the view
// at its top-left corner, then destroyed.
void draw_high_definition(core::ViewCamera& c, int style) {
  if (c.offscreen_bitmap != 0) kit::destroy_bitmap(c.offscreen_bitmap);
  c.offscreen_bitmap = 0;
  const kit::Target before = kit::current_target();
  const kit::Target view = kit::current_gl_target();
  kit::select_target(view);
  const kit::Size2 size = kit::target_size();
  if (size.w > 0 && size.h > 0) {
    c.offscreen_bitmap = kit::create_bitmap(size.w, size.h);
    kit::select_target(kit::Target{kit::Target::bitmap, c.offscreen_bitmap, 0});
    kit::render_scene_hq(style);
    kit::select_target(view);
    kit::put_bitmap(c.offscreen_bitmap, 0, 0);
    kit::destroy_bitmap(c.offscreen_bitmap);
    c.offscreen_bitmap = 0;
  }
  kit::select_target(before);
}

}  // namespace

core::Mat4 preset_orientation(ViewPreset p) {
  core::Mat4 m{};
  switch (p) {
    case ViewPreset::xy:
      set_column(m, 1, {1, 0, 0}), set_column(m, 2, {0, 1, 0}), set_column(m, 3, {0, 0, 1});
      break;
    case ViewPreset::xz:
      set_column(m, 1, {1, 0, 0}), set_column(m, 2, {0, 0, 1}), set_column(m, 3, {0, -1, 0});
      break;
    case ViewPreset::yz:
      set_column(m, 1, {0, 1, 0}), set_column(m, 2, {0, 0, 1}), set_column(m, 3, {1, 0, 0});
      break;
    case ViewPreset::standard:
      set_column(m, 1, {0.66f, -0.75f, 0}), set_column(m, 2, {0, 0, 1}), set_column(m, 3, {-0.75f, -0.66f, 0.2f});
      break;
  }
  at(m, 4, 4) = 1.0f;
  return m;
}

void reset_camera_parameters(core::ViewCamera& c) {
  c.pan_factor = 0.01f;
  c.rotation_step = 1.0f;
  c.distance = 7.5f;
  c.max_distance = 50.0f;
  c.min_distance = 0.5f;
  c.zoom_step = 0.3f;
  c.view_centre = {0, 0, 0};
}

namespace {

// The nodes' box as taking each node's coordinates in turn with std::min and std::max from 1e9 and -1e9.
std::pair<Vec, Vec> node_box(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  const std::size_t n = std::min({x.size(), y.size(), z.size()});
  Vec lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (std::size_t i = 0; i < n; ++i) {
    const Vec p{x[i], y[i], z[i]};
    for (std::size_t k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  return {lo, hi};
}

}  // namespace

void fit_view_to_nodes(core::ViewCamera& c, std::span<const float> x, std::span<const float> y,
                       std::span<const float> z) {
  const auto [lo, hi] = node_box(x, y, z);
  fit_view_to_box(c, lo, hi);
}

void fit_view_to_box(core::ViewCamera& c, Vec lo, Vec hi) {
  if (lo[0] > hi[0] && lo[1] > hi[1] && lo[2] > hi[2]) lo = hi = {0, 0, 0};  // no nodes: a unit view about the origin
  float e = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  if (!(e > 0.0f) || !std::isfinite(e)) e = 1.0f;  // coincident nodes: a unit view about the point

  c.zoom_step *= e;
  c.min_distance *= e;
  c.max_distance *= e;
  c.distance *= e;
  c.reference_distance = c.distance;
  c.model_extent = e;
  // The target is the box centre; the eye offsets stay 0, so the frame round-trips through a view file.
  c.view_centre = {0, 0, (lo[2] + hi[2]) / 2.0f};
  c.target = {(lo[0] + hi[0]) / 2.0f, (lo[1] + hi[1]) / 2.0f, (lo[2] + hi[2]) / 2.0f};
  c.orientation = preset_orientation(ViewPreset::standard);
  c.placed = true;
}

bool fit_if_requested(bool& fit_view_request, core::ViewCamera& c, std::span<const float> x, std::span<const float> y,
                      std::span<const float> z) {
  if (!fit_view_request) return false;
  const auto [lo, hi] = node_box(x, y, z);
  return fit_if_requested(fit_view_request, c, lo, hi);
}

bool fit_if_requested(bool& fit_view_request, core::ViewCamera& c, Vec lo, Vec hi) {
  if (!fit_view_request) return false;
  reset_camera_parameters(c);
  fit_view_to_box(c, lo, hi);
  fit_view_request = false;
  return true;
}

void restore_default_view(core::ViewCamera& c, const core::DisplayOptions& d) {
  reset_camera_parameters(c);
  c.target = c.view_centre;
  // The identity comes from the kit, whose own transformation is put back afterwards.
  c.base_transform = kit::get_transform();
  kit::reset_transform();
  c.orientation = kit::get_transform();
  kit::set_transform(c.base_transform);
  c.placed = true;
  kit::set_lights(d.light_1, d.light_2);
}

void redraw_view(core::ViewCamera& c, const core::DisplayOptions& d, PanStep p) {
  const core::Mat4& m = c.orientation;
  // The eye offsets move the eye along the screen axes; the z offset takes no part.
  const Vec side = combine(c.view_centre[0], column(m, 1), c.view_centre[1], column(m, 2));
  c.eye = combine(1.0f, side, c.distance, column(m, 3));
  c.up = column(m, 2);
  if (c.drag_mode == core::DragMode::pan) pan(c, p);

  const Vec look = combine(1.0f, c.target, -1.0f, c.eye);
  if (!c.placed) return;                                         // nothing to show yet
  if (!(length(c.up) > 0.0f) || !(length(look) > 0.0f)) return;  // no direction to look or no up
  kit::set_camera(c.eye, c.target, c.up);
  const int style = static_cast<int>(d.render_style);
  if (d.high_definition)
    kit::draw_scene(style);
  else
    draw_high_definition(c, style);
}

void clear_drawing_panes(const std::array<int, 2>& panes) {
  for (int pane : {panes[1], panes[0]}) {
    if (pane == 0) continue;
    const kit::Target t{kit::Target::pane, pane, 0};
    kit::select_target(t);
    kit::set_area(0, 0, 1, 1);
    kit::clear_area();
    kit::select_gl_target(t);
    kit::open_scene(0, 0, 0);
    kit::close_scene();
  }
  kit::select_target(kit::Target{});
}

}  // namespace view
