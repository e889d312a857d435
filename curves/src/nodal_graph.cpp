// The nodal curve graph on the kit's presentation graphics, and the 3D scene that marks the node.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/object_colours.hpp"
#include "curves/band_clip.hpp"
#include "curves/nodal_curves.hpp"
#include "kit/draw2d.hpp"
#include "kit/gfx_types.hpp"
#include "kit/plot.hpp"
#include "kit/scene.hpp"
#include "sysio/fields.hpp"
#include "view/primitives.hpp"

namespace curves {

namespace {

constexpr double plot_left = 0.15, plot_bottom = 0.13, plot_right = 0.9, plot_top = 0.9;

// A window of no height or width, or one still at its no-point limits, is widened before drawing:
// [v - 1, v + 1] around a single value, [0, 1] when there is no finite value.
void widen(double& lo, double& hi) {
  // Magnitudes of 1e38 or more count as unset limits. For example, lo = hi = 5 gives [4, 6], and
  // lo = 1e38 gives [0, 1].
  const double big = 1e38;
  const bool lo_ok = std::isfinite(lo) && std::fabs(lo) < big, hi_ok = std::isfinite(hi) && std::fabs(hi) < big;
  if (!lo_ok || !hi_ok || lo > hi) {
    lo = 0;
    hi = 1;
  } else if (lo == hi) {
    lo -= 1;
    hi += 1;
  }
}

// Clamping to ±2e9 keeps the lround result within int range.
int nearest(float v) { return static_cast<int>(std::lround(std::clamp(v, -2.0e9f, 2.0e9f))); }

}  // namespace

std::string nodal_marker_caption(float step, float time, float value) {
  std::string text = "Step: ";
  // Each field is formatted at a fixed width, with its left padding trimmed. The whole caption is
  // then cut to 70 characters.
  text += sysio::trim_left(sysio::i(nearest(step), 7));
  text += "   Time: ";
  text += sysio::trim_left(sysio::f(time, 8, 2));
  text += "ms   Value: ";
  text += sysio::trim_left(sysio::f(value, 10, 3));
  if (text.size() > 70) text.resize(70);
  return text;
}

void draw_nodal_curve_graph(const NodalCurveSet& c, bool clear_first) {
  kit::set_area(0, 0, 1, 1);
  if (clear_first) kit::clear_area();
  const int n = point_count(c);
  // The window is stored as [xmin, ymin, xmax, ymax].
  double xmin = c.window[0], ymin = c.window[1], xmax = c.window[2], ymax = c.window[3];
  widen(xmin, xmax);
  widen(ymin, ymax);

  kit::set_colour(0);
  kit::set_line_width(1);
  kit::plot::begin(plot_left, plot_bottom, plot_right, plot_top, xmin, xmax, ymin, ymax);
  // The frame, then the axes with ticks and numbers.
  kit::draw_line(xmin, ymax, xmax, ymax);
  kit::draw_line(xmax, ymin, xmax, ymax);
  kit::plot::axes(kit::plot::Font{101, 0.011, 0.025});

  // The curve from the range's lowest to its highest step, each segment clipped to the value band.
  int first = 0, last = 0;
  if (n > 0) {
    first = c.step_low <= 1 ? 1 : first_point_of_step(c, c.step_low);
    last = last_point_of_step(c, c.step_high);
  }
  kit::set_line_width(2);
  kit::set_colour(kit::rgb(0, 0, 191));
  // The band uses the stored window, not the widened limits.
  const double band_lo = c.window[1], band_hi = c.window[3];
  const auto y_at = [&](int k) {
    const double y = c.y_values(k);
    // When absolute is 1, magnitudes are plotted, and the marker below follows the same rule.
    return c.absolute == 1 ? std::fabs(y) : y;
  };
  if (first >= 1 && last >= first) {
    std::vector<float> xs, ys;
    for (int k = first; k <= last; ++k) {
      xs.push_back(c.x_values(k));
      ys.push_back(static_cast<float>(y_at(k)));
    }
    // Clipping may split the curve into several pieces. A piece with fewer than two points cannot
    // form a line and is skipped.
    for (const Polyline& piece : clip_to_band(xs, ys, static_cast<int>(xs.size()), band_lo, band_hi))
      if (piece.x.size() >= 2) kit::draw_polyline(piece.x, piece.y);
  }

  if (c.marker_hidden == 0 && c.marker_mode > 0) {
    kit::set_line_width(3);
    kit::set_colour(kit::rgb(191, 0, 0));
    // Marker mode 1 places the marker at its time; any other positive mode places it at its step.
    const double mx = c.marker_mode == 1 ? c.marker_time : c.marker_step;
    const double my = c.absolute == 1 ? std::fabs(c.marker_value) : c.marker_value;
    kit::draw_marker(mx, my, 2);
    // The legend symbol and the caption, placed in fractions of the graph area.
    kit::set_units(0, 0, 1, 1);
    kit::draw_marker(0.18, 0.92, 2);
    kit::set_colour(0);
    kit::set_font(101, 0.011, 0.025);
    kit::draw_text(0.21, 0.92, nodal_marker_caption(c.marker_step, c.marker_time, c.marker_value));
    kit::plot::begin(plot_left, plot_bottom, plot_right, plot_top, xmin, xmax, ymin, ymax);
  }
  kit::set_line_width(1);

  kit::set_colour(0);
  const kit::plot::Font titles{101, 0.02, 0.05};
  kit::plot::title_x(c.x_title, titles);
  // The y title turned along the left edge of the area, clear of the numbers of the y axis.
  const kit::Size2 size = kit::target_size();
  // The aspect ratio is height over width and turns a height fraction into a width fraction. For
  // example, a target 800 wide and 600 high gives 0.75, so the offset is 0.6 × 0.05 × 0.75 =
  // 0.0225. A zero-sized target uses 1.
  const double aspect = size.w > 0 && size.h > 0 ? double(size.h) / double(size.w) : 1.0;
  kit::set_units(0, 0, 1, 1);
  kit::set_font(titles.family, titles.width, titles.height);
  kit::draw_text(0.6 * titles.height * aspect, (plot_bottom + plot_top) / 2, c.y_title, kit::Justify::centre, 90);
}

int draw_node_marker(int object, const core::ResultStepFields& st, float radius, float x, float y, float z) {
  const int nodes = std::max(st.node_count, 0), faces = std::max(st.boundary_face_count, 0);
  const int objects = std::max(st.object_count, 0);
  const std::size_t nodes_u = static_cast<std::size_t>(nodes);
  std::vector<float> xs(nodes_u), ys(nodes_u), zs(nodes_u);
  const auto& coords = st.node_coords.storage();
  // Coordinates are flat xyz triples. If the storage is short, the loop stops early and the
  // remaining vertices stay at 0.
  for (std::size_t k = 0; k < std::size_t(nodes) && 3 * k + 2 < coords.size(); ++k) {
    xs[k] = coords[3 * k];
    ys[k] = coords[3 * k + 1];
    zs[k] = coords[3 * k + 2];
  }
  kit::open_scene(std::int64_t(nodes) + 26, std::int64_t(faces) + 44, std::int64_t(objects) + 3);
  kit::reset_transform();
  kit::add_vertices(xs, ys, zs);

  for (int o = 1; o <= objects; ++o) {
    std::int32_t b = 0, g = 0, r = 0;
    core::get_object_display_colour(o, b, g, r);
    // The selected object is drawn in yellow, but only when there is more than one object.
    if (o == object && objects > 1) {
      r = 255;
      g = 238;
      b = 0;
    }
    kit::define_material(o, kit::rgb(r, g, b));
  }
  // Material objects+1 is for contact faces and objects+3 is for faces of one node group.
  // objects+2 is defined later for the sphere.
  kit::define_material(objects + 1, kit::rgb(150, 255, 255));
  kit::define_material(objects + 3, kit::rgb(120, 200, 120));

  // Faces of four contact nodes, of four nodes of one group, or of their owner's object.
  const auto& fcs = st.boundary_faces.storage();
  const auto& owner = st.face_owner.storage();
  const auto& objs = st.element_object.storage();
  const auto& kinds = st.node_kinds.storage();
  const auto& groups = st.node_code.storage();
  const auto kind_of = [&](std::int32_t n) {
    // Kinds are stored two per node, and the first of each pair is read. Node numbers out of range
    // give kind 0.
    const std::size_t i = 2 * std::size_t(n - 1);
    return n >= 1 && i < kinds.size() ? kinds[i] : 0;
  };
  const auto group_of = [&](std::int32_t n) {
    return n >= 1 && std::size_t(n - 1) < groups.size() ? groups[std::size_t(n - 1)] : 0;
  };
  std::vector<int> corners, materials;
  corners.reserve(4 * std::size_t(faces));
  materials.reserve(std::size_t(faces));
  for (std::size_t f = 0; f < std::size_t(faces) && 4 * f + 3 < fcs.size() && f < owner.size(); ++f) {
    const std::int32_t* q = fcs.data() + 4 * f;
    // A contact face needs all four nodes of kind 1, and that test wins over the group test. A
    // group face needs a nonzero group shared by all four nodes.
    bool contact = true, grouped = group_of(q[0]) > 0;
    for (int k = 0; k < 4; ++k) {
      contact = contact && kind_of(q[k]) == 1;
      grouped = grouped && group_of(q[k]) == group_of(q[0]);
    }
    int material = 0;
    if (contact) {
      material = objects + 1;
    } else if (grouped) {
      material = objects + 3;
    } else {
      const std::int32_t e = owner[f];
      // An owner element out of range gives material 0. Its corners are still added.
      material = e >= 1 && std::size_t(e) <= objs.size() ? objs[std::size_t(e - 1)] : 0;
    }
    for (int k = 0; k < 4; ++k) corners.push_back(q[k]);
    materials.push_back(material);
  }
  kit::add_facets(corners, 4, materials);

  kit::define_material(objects + 2, kit::rgb(255, 0, 185));
  kit::use_material(objects + 2);
  // Translating back afterwards restores the transform the mesh was added under.
  kit::translate(x, y, z);
  view::draw_sphere_marker(radius, 8);
  kit::translate(-x, -y, -z);
  kit::close_scene();
  return faces + 44;
}

}  // namespace curves
