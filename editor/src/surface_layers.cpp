// Surface layers: the layer builder and the attachment of interface objects to the objects on
// either side of them.

#include "editor/surface_layers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/hex_jacobians.hpp"
#include "core/ray_kernels.hpp"
#include "editor_texts.hpp"
#include "model_changes.hpp"
#include "kit/box.hpp"

namespace editor {

namespace {

using core::Vec3;

Vec3 point(const core::OneBased<float, 2>& xyz, std::int32_t n) { return {xyz(1, n), xyz(2, n), xyz(3, n)}; }

inline Vec3 raw_point(const float* xyz, std::int32_t n) {
  const float* p = xyz + 3 * static_cast<std::ptrdiff_t>(n - 1);
  return {p[0], p[1], p[2]};
}

// The layer before it joins the model: its new nodes' coordinates (in the order of their numbers)
// and its elements.
struct LayerMesh {
  std::vector<std::int32_t> base_of_new;  // old node of each new node
  std::vector<Vec3> new_points;           // coordinates of each new node
  std::vector<std::array<std::int32_t, 8>> elements;
};

}  // namespace

LayerStatus add_surface_layer(core::ObjectTable& o, core::ModelMesh& m, core::OneBased<std::int32_t, 1>& node_codes,
                              int side, const ModelLimits& limits) {
  // Any side value other than layer_side_lower builds the upper layer.
  const bool upper = side != layer_side_lower;
  const char* title = upper ? text::add_upper_layer_title : text::add_lower_layer_title;
  // Every early exit of the builder shows its message with an OK button and the given icon, then
  // returns the status; each exit happens before anything is appended, so no node, element or
  // object has been added.
  const auto refuse = [&](const char* message, int icon, LayerStatus s) {
    kit::message_box(kit::bb_ok, icon, message, title);
    return s;
  };
  // Checked first because the layer adds exactly one object.
  if (o.case_object_count >= limits.objects)
    return refuse(text::too_many_objects, kit::bi_exclamation, LayerStatus::too_large);

  // Selection reads each boundary face as four corner nodes plus an owning element, so the list
  // must exist before the loop below.
  ensure_boundary_faces(m);
  const core::BoundaryFaceList& bf = m.boundary_faces;
  const std::int32_t b = m.active_object;
  const std::int32_t nn = m.node_count;
  const std::int32_t ne = m.element_count;
  const float s = upper ? 1.0f : -1.0f;
  // A face passes the angle test when s * n_z > c, so its unit normal lies within (|face range| +
  // 1) degrees of +z (upper) or -z (lower). For example, a range of 0 gives cos 1° ≈ 0.99985, so
  // only nearly flat faces pass, and a range of 44 gives cos 45° ≈ 0.707. The sign of the setting
  // is ignored.
  const float c =
      std::cos(((std::fabs(m.layer_settings(core::layer_setting_face_range, b)) + 1.0f) * 3.1415925f) / 180.0f);
  const float t = m.layer_settings(core::layer_setting_thickness, b);
  // When any of the three links is non-zero, the loop below tests link rows 1 to 3 and bounds the
  // face centre only on the axes whose link is exactly 1.
  const bool limited = o.layer_links(core::layer_link_limit_x, b) + o.layer_links(core::layer_link_limit_y, b) +
                           o.layer_links(core::layer_link_limit_z, b) >
                       0;

  // These arrays are indexed by one-based face and node numbers, leaving index 0 unused, and max
  // keeps a negative face count from underflowing the size.
  std::vector<char> selected(static_cast<std::size_t>(std::max(bf.face_count, 0)) + 1, 0);
  // new_number[v] stays 0 until node v is first used by a selected face, and then holds its new
  // node number.
  std::vector<std::int32_t> new_number(static_cast<std::size_t>(nn) + 1, 0);
  std::vector<Vec3> normal(static_cast<std::size_t>(nn) + 1, Vec3{0.0f, 0.0f, 0.0f});
  LayerMesh layer;
  std::int32_t j = 0;
  for (std::int32_t f = 1; f <= bf.face_count; ++f) {
    // Only faces whose owning element belongs to the active object can carry the layer.
    if (m.ElementObjectIds(bf.owners(f)) != b) continue;
    std::array<Vec3, 4> p;
    for (int k = 0; k < 4; ++k) p[static_cast<std::size_t>(k)] = point(m.NodeCoordinates, bf.faces(k + 1, f));
    Vec3 centre;
    for (std::size_t a = 0; a < 3; ++a) centre[a] = (p[0][a] + p[1][a] + p[2][a] + p[3][a]) / 4.0f;
    if (limited) {
      bool inside = true;
      for (int a = 1; a <= 3; ++a) {
        if (o.layer_links(a, b) != 1) continue;
        // Settings rows 2a and 2a+1 hold the lower and upper bounds on axis a; the 1e-5 slack
        // keeps a centre lying exactly on a bound inside.
        const float from = m.layer_settings(2 * a, b), to = m.layer_settings(2 * a + 1, b);
        const float v = centre[static_cast<std::size_t>(a - 1)];
        if (v < from - 1.0e-5f || v > to + 1.0e-5f) inside = false;
      }
      if (!inside) continue;
    }
    // The cross product of the diagonals 1-3 and 2-4 gives a normal even for a warped quad, and
    // its direction follows the corner order. A degenerate face keeps its tiny unnormalised
    // normal.
    const Vec3 d13 = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const Vec3 d24 = {p[3][0] - p[1][0], p[3][1] - p[1][1], p[3][2] - p[1][2]};
    Vec3 n;
    core::compute_cross_product(d13, d24, n);
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 1.0e-6f)
      for (float& v : n) v /= len;
    // The test is written negated so that a NaN normal also drops the face.
    if (!(s * n[2] > c)) continue;
    // With a symmetry plane on, a face is dropped when moving its centre by t along its normal
    // would put it below 0.0005 on that axis. For example, a centre at z 0.0002 with normal z -1
    // and t 0.1 reaches -0.0998, so the face is skipped.
    if (o.symmetry_xy == 1 && n[2] * t + centre[2] < 0.0005f) continue;
    if (o.symmetry_yz == 1 && n[0] * t + centre[0] < 0.0005f) continue;
    if (o.symmetry_zx == 1 && n[1] * t + centre[1] < 0.0005f) continue;
    // j counts the selected faces, which is the number of new elements.
    ++j;
    selected[static_cast<std::size_t>(f)] = 1;
    // Each corner adds the face's unit normal to its sum, and a node seen for the first time gets
    // the next new number; with nn = 100, the first such node becomes 101.
    for (int k = 1; k <= 4; ++k) {
      const std::int32_t v = bf.faces(k, f);
      Vec3& acc = normal[static_cast<std::size_t>(v)];
      for (std::size_t a = 0; a < 3; ++a) acc[a] += n[a];
      if (new_number[static_cast<std::size_t>(v)] == 0) {
        layer.base_of_new.push_back(v);
        new_number[static_cast<std::size_t>(v)] = nn + static_cast<std::int32_t>(layer.base_of_new.size());
      }
    }
  }
  const auto added_nodes = static_cast<std::int32_t>(layer.base_of_new.size());
  // Refused when nothing was selected or when the selected faces give fewer than four distinct
  // corners.
  if (added_nodes < 4 || j == 0)
    return refuse(upper ? text::no_upper_layer : text::no_lower_layer, kit::bi_information, LayerStatus::no_face);
  // The sums are taken in 64 bits so that they cannot overflow before being compared with the
  // limits.
  if (static_cast<std::int64_t>(nn) + added_nodes > limits.nodes || static_cast<std::int64_t>(ne) + j > limits.elements)
    return refuse(text::too_many_nodes, kit::bi_exclamation, LayerStatus::too_large);

  // New nodes along the normalised sum of the face normals around each base node.
  layer.new_points.resize(static_cast<std::size_t>(added_nodes));
  // For example, a node shared by a flat face (0,0,1) and a tilted face (0.6,0,0.8) sums to
  // (0.6,0,1.8), normalises to about (0.316,0,0.949), and moves t along that direction. The offset
  // is therefore measured along the averaged normal, not across each face.
  for (std::size_t i = 0; i < layer.base_of_new.size(); ++i) {
    const std::int32_t v = layer.base_of_new[i];
    Vec3 n = normal[static_cast<std::size_t>(v)];
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len > 1.0e-6f)
      for (float& x : n) x /= len;
    const Vec3 q = point(m.NodeCoordinates, v);
    layer.new_points[i] = {q[0] + t * n[0], q[1] + t * n[1], q[2] + t * n[2]};
  }
  // The elements, refused whole when one of them would fold over (a bend tighter than the layer).
  const auto coords_of = [&](std::int32_t node) -> Vec3 {
    // Node numbers above nn are the layer's new nodes, which are not yet in the mesh, so they are
    // read from new_points.
    return node > nn ? layer.new_points[static_cast<std::size_t>(node - nn - 1)] : point(m.NodeCoordinates, node);
  };
  // Elements are built in face order, with the base face as the bottom and the matching new nodes
  // as the top.
  for (std::int32_t f = 1; f <= bf.face_count; ++f) {
    if (!selected[static_cast<std::size_t>(f)]) continue;
    std::array<std::int32_t, 8> e;
    for (int k = 0; k < 4; ++k) {
      e[static_cast<std::size_t>(k)] = bf.faces(k + 1, f);
      e[static_cast<std::size_t>(k + 4)] = new_number[static_cast<std::size_t>(bf.faces(k + 1, f))];
    }
    core::HexPoints hp;
    for (std::size_t k = 0; k < 8; ++k) {
      const Vec3 q = coords_of(e[k]);
      hp[k] = {q[0], q[1], q[2]};
    }
    // An element is kept only when its smallest corner Jacobian is positive; the test is negated
    // so that NaN also fails. One failing element refuses the whole layer with the mesh unchanged.
    if (!(core::min_hex_corner_jacobian(hp) > 0.0))
      return refuse(upper ? text::upper_layer_inverted : text::lower_layer_inverted, kit::bi_exclamation,
                    LayerStatus::inverted);
    layer.elements.push_back(e);
  }

  // Append.
  const std::int32_t layer_object = o.case_object_count + 1;
  m.node_count = nn + added_nodes;
  m.element_count = ne + j;
  // The arrays are resized before nodes and elements are written at nn + 1 and ne + 1 onward.
  core::resize_object_arrays(m.element_count, ne, m.node_count, nn, m, node_codes);
  // The bounds start at ±1e9 so that the first coordinate replaces them.
  std::array<float, 3> lo{1.0e9f, 1.0e9f, 1.0e9f}, hi{-1.0e9f, -1.0e9f, -1.0e9f}, sum{0.0f, 0.0f, 0.0f};
  for (std::int32_t i = 1; i <= added_nodes; ++i) {
    const std::int32_t v = layer.base_of_new[static_cast<std::size_t>(i - 1)];
    const Vec3& q = layer.new_points[static_cast<std::size_t>(i - 1)];
    for (int a = 1; a <= 3; ++a) {
      const auto ai = static_cast<std::size_t>(a - 1);
      m.NodeCoordinates(a, nn + i) = q[ai];
      // The box spans the layer's thickness: the base-face nodes are the layer's nodes too, as every
      // later recomputation of the box from the elements takes them.
      lo[ai] = std::min({lo[ai], q[ai], m.NodeCoordinates(a, v)});
      hi[ai] = std::max({hi[ai], q[ai], m.NodeCoordinates(a, v)});
      // Each of the added_nodes pairs adds its base node and its new node, which is why the
      // centroid is divided by 2 * added_nodes below. Base nodes have no duplicates, so a node
      // shared by several faces is counted once.
      sum[ai] += m.NodeCoordinates(a, v);
      sum[ai] += q[ai];
    }
  }
  for (std::int32_t e = 1; e <= j; ++e) {
    for (int k = 1; k <= 8; ++k)
      m.ElementConnectivity(k, ne + e) =
          layer.elements[static_cast<std::size_t>(e - 1)][static_cast<std::size_t>(k - 1)];
    // Every new element is owned by the new object.
    m.ElementObjectIds(ne + e) = layer_object;
  }
  o.case_object_count = layer_object;
  core::resize_object_name_arrays(o, m);
  // An upper layer sits above b, so the layer's below link is b and b's above link is the layer,
  // and the reverse for a lower layer; b's previous link on that side is overwritten.
  if (upper) {
    o.layer_links(core::layer_link_below, layer_object) = b;
    o.layer_links(core::layer_link_above, b) = layer_object;
  } else {
    o.layer_links(core::layer_link_below, b) = layer_object;
    o.layer_links(core::layer_link_above, layer_object) = b;
  }
  // The layer becomes the active object, so a further call builds on top of it.
  m.active_object = layer_object;
  const float twice = 2.0f * static_cast<float>(added_nodes);
  for (int a = 1; a <= 3; ++a) {
    const auto ai = static_cast<std::size_t>(a - 1);
    m.ObjectCentroids(a, layer_object) = sum[ai] / twice;
    m.ObjectBoxes(a, 1, layer_object) = lo[ai];
    m.ObjectBoxes(a, 2, layer_object) = hi[ai];
  }
  o.object_origin(layer_object) = core::object_origin_layer;
  return LayerStatus::added;
}

// The search runs, for every interface, vertical rays from its face nodes against a grid over the xy
// boxes of all faces' triangles (each box widened, so the grid only narrows the candidates); the
// candidates of one cell are kept in (face, triangle) order and go through the same ray test, a
// strictly nearer hit replacing the best one, as the plain search over every face would.
namespace {

struct Box2 {
  float x0, x1, y0, y1;
};

// Faces by the grid cells their widened xy boxes touch, each cell's faces in face order.
struct FaceGrid {
  // inv turns a coordinate offset into a cell index by multiplication.
  float x0 = 0, y0 = 0, inv = 1;  // origin and 1 / cell size
  std::int32_t nx = 0, ny = 0;
  // The faces of cell c are entries[start[c]] up to, but not including, entries[start[c + 1]], and
  // start holds nx * ny + 1 values.
  std::vector<std::int32_t> start;    // per cell, into entries
  std::vector<std::int32_t> entries;  // faces from 1
  std::vector<Box2> boxes;            // widened xy box of face f at f - 1

  // Cell index is iy * nx + ix. The result is false for a point before the origin, past the last
  // cell, or NaN (the >= test fails), and for any point on an empty grid, since nx is then 0.
  bool cell_of(float x, float y, std::int32_t& cell) const {
    const float fx = (x - x0) * inv, fy = (y - y0) * inv;
    if (!(fx >= 0.0f && fy >= 0.0f)) return false;
    const auto ix = static_cast<std::int64_t>(fx), iy = static_cast<std::int64_t>(fy);
    if (ix >= nx || iy >= ny) return false;
    cell = static_cast<std::int32_t>(iy * nx + ix);
    return true;
  }
};

// Corners of triangle `tri` (0: nodes 1, 2, 3; 1: nodes 3, 4, 1) of a face.
constexpr std::array<std::array<int, 3>, 2> triangle_corners = {{{1, 2, 3}, {3, 4, 1}}};

// Whether the ray test can meet a triangle with a vertical ray: not when the z component of its
// normal, formed as the test forms it, is exactly 0 (the test then finds the ray parallel).
bool faces_up_or_down(const float* p1, const float* p2, const float* p3) {
  const float ux = p2[0] - p1[0], uy = p2[1] - p1[1], vx = p3[0] - p1[0], vy = p3[1] - p1[1];
  // This is the z component of (p2 - p1) × (p3 - p1); it is zero when the triangle's xy projection
  // collapses to a line, as with a vertical wall.
  return ux * vy - uy * vx != 0.0f;
}

// The widened xy box of face f; false when neither of its triangles can be met.
bool face_box(const std::int32_t* corners, const float* xyz, Box2& r) {
  const float* p[4];
  // Corners are one-based node numbers.
  for (int c = 0; c < 4; ++c) p[c] = xyz + 3 * static_cast<std::ptrdiff_t>(corners[c] - 1);
  // A face is left out only when both of its triangles fail the test.
  if (!faces_up_or_down(p[0], p[1], p[2]) && !faces_up_or_down(p[2], p[3], p[0])) return false;
  r = {1e30f, -1e30f, 1e30f, -1e30f};
  float zmin = 1e30f, zmax = -1e30f;
  for (const float* q : p) {
    r.x0 = std::min(r.x0, q[0]);
    r.x1 = std::max(r.x1, q[0]);
    r.y0 = std::min(r.y0, q[1]);
    r.y1 = std::max(r.y1, q[1]);
    zmin = std::min(zmin, q[2]);
    zmax = std::max(zmax, q[2]);
  }
  // Generous: the ray test accepts points a little outside a triangle, and its parameters carry the
  // rounding of thin triangles.
  const float size = std::max({r.x1 - r.x0, r.y1 - r.y0, zmax - zmin});
  const float mag = std::max({std::fabs(r.x0), std::fabs(r.x1), std::fabs(r.y0), std::fabs(r.y1)});
  // For example, a face 1 wide in xy with a z span of 0.5, lying near x = 100, gets w = 0.01 +
  // 0.0101 + 0.00001 ≈ 0.0201 added on each side.
  const float w = 0.01f * size + 1.0e-4f * mag + 1.0e-5f;
  r.x0 -= w;
  r.x1 += w;
  r.y0 -= w;
  r.y1 += w;
  return true;
}

FaceGrid build_grid(const core::BoundaryFaceList& bf, std::int32_t face_count, const core::OneBased<float, 2>& xyz) {
  FaceGrid g;
  // With no faces, the grid is empty and every cell lookup fails.
  if (face_count <= 0) return g;
  const std::int32_t* corners = bf.faces.data();
  g.boxes.resize(static_cast<std::size_t>(face_count));
  // Faces without a box are never entered into any cell.
  std::vector<char> used(static_cast<std::size_t>(face_count), 0);
  float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
  double extent = 0.0;
  std::size_t faces_used = 0;
  for (std::int32_t f = 0; f < face_count; ++f) {
    Box2& b = g.boxes[static_cast<std::size_t>(f)];
    if (!face_box(corners + 4 * static_cast<std::ptrdiff_t>(f), xyz.data(), b)) continue;
    used[static_cast<std::size_t>(f)] = 1;
    ++faces_used;
    x0 = std::min(x0, b.x0);
    x1 = std::max(x1, b.x1);
    y0 = std::min(y0, b.y0);
    y1 = std::max(y1, b.y1);
    // Summing the larger side of each box gives an average box size, which sets the cell size.
    extent += std::max(b.x1 - b.x0, b.y1 - b.y0);
  }
  if (faces_used == 0) return g;
  const double w = std::max(static_cast<double>(x1) - x0, 1e-6), h = std::max(static_cast<double>(y1) - y0, 1e-6);
  // Cells about as wide as a face's box, at most 4096 a side.
  const double size = std::max({extent / static_cast<double>(faces_used), w / 4096.0, h / 4096.0, 1e-9});
  g.x0 = x0;
  g.y0 = y0;
  g.inv = static_cast<float>(1.0 / size);
  g.nx = static_cast<std::int32_t>(std::min(w / size, 4096.0)) + 1;
  g.ny = static_cast<std::int32_t>(std::min(h / size, 4096.0)) + 1;
  // Clamping keeps rounding at the box edges from indexing outside the grid.
  const auto span = [&](const Box2& b, std::int32_t& ia, std::int32_t& ib, std::int32_t& ja, std::int32_t& jb) {
    ia = std::clamp(static_cast<std::int32_t>((b.x0 - g.x0) * g.inv), 0, g.nx - 1);
    ib = std::clamp(static_cast<std::int32_t>((b.x1 - g.x0) * g.inv), 0, g.nx - 1);
    ja = std::clamp(static_cast<std::int32_t>((b.y0 - g.y0) * g.inv), 0, g.ny - 1);
    jb = std::clamp(static_cast<std::int32_t>((b.y1 - g.y0) * g.inv), 0, g.ny - 1);
  };
  // Two-pass fill: first count each cell's faces into start[c + 1], then take prefix sums, then
  // write. Because faces are visited in increasing order, each cell's list comes out in face
  // order.
  g.start.assign(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny) + 1, 0);
  for (std::int32_t f = 0; f < face_count; ++f) {
    if (!used[static_cast<std::size_t>(f)]) continue;
    std::int32_t ia, ib, ja, jb;
    span(g.boxes[static_cast<std::size_t>(f)], ia, ib, ja, jb);
    for (std::int32_t jy = ja; jy <= jb; ++jy)
      for (std::int32_t ix = ia; ix <= ib; ++ix) ++g.start[static_cast<std::size_t>(jy * g.nx + ix) + 1];
  }
  for (std::size_t k = 1; k < g.start.size(); ++k) g.start[k] += g.start[k - 1];
  g.entries.resize(static_cast<std::size_t>(g.start.back()));
  // fill is each cell's write cursor, starting at that cell's start.
  std::vector<std::int32_t> fill(g.start.begin(), g.start.end() - 1);
  for (std::int32_t f = 0; f < face_count; ++f) {
    if (!used[static_cast<std::size_t>(f)]) continue;
    std::int32_t ia, ib, ja, jb;
    span(g.boxes[static_cast<std::size_t>(f)], ia, ib, ja, jb);
    for (std::int32_t jy = ja; jy <= jb; ++jy)
      for (std::int32_t ix = ia; ix <= ib; ++ix)
        g.entries[static_cast<std::size_t>(fill[static_cast<std::size_t>(jy * g.nx + ix)]++)] = f + 1;
  }
  return g;
}

}  // namespace

// For each interface object k, entry 1 ends as the base link and entry 2 is set to the object
// first met by a vertical ray from k's nodes, pointing away from the base, when entry 2 was
// positive on entry. If no ray hits anything, entry 2 falls back to the object whose centroid is
// nearest in z on that side.
void attach_layers_to_surfaces(std::int32_t face_count, std::int32_t object_count, std::int32_t node_count,
                               core::OneBased<std::int32_t, 2>& io, const core::OneBased<std::int32_t, 2>& links,
                               const core::OneBased<std::int32_t, 1>& kind,
                               const core::OneBased<std::int32_t, 1>& element_object_ids,
                               const core::BoundaryFaceList& bf, const core::OneBased<float, 2>& centroids,
                               const core::OneBased<float, 2>& xyz) {
  bool any = false;
  // Returns before any grid or array is built when the table has no interface object.
  for (std::int32_t k = 1; k <= object_count; ++k) any = any || kind(k) == core::object_kind_interface;
  if (!any) return;
  std::vector<std::int32_t> face_object(static_cast<std::size_t>(std::max(face_count, 0)) + 1, 0);
  for (std::int32_t f = 1; f <= face_count; ++f)
    face_object[static_cast<std::size_t>(f)] = element_object_ids(bf.owners(f));
  FaceGrid grid;
  // The grid is built on the first ray, so it is never built when no interface reaches the search.
  bool grid_built = false;
  const std::int32_t* faces = bf.faces.data();
  const float* coords = xyz.data();
  // Storing k rather than a flag means the array needs no clearing between interfaces, because k
  // only grows.
  std::vector<std::int32_t> visited(static_cast<std::size_t>(std::max(node_count, 0)) + 1, 0);

  for (std::int32_t k = 1; k <= object_count; ++k) {
    if (kind(k) != core::object_kind_interface) continue;
    const std::int32_t d = links(core::layer_link_below, k), u = links(core::layer_link_above, k);
    float dir;
    // With only an above link, u is the base and rays go down; a non-positive entry 2 skips the
    // search after entry 1 is set.
    if (d == 0) {
      io(k, 1) = u;
      if (io(k, 2) <= 0) continue;
      io(k, 2) = u;
      dir = -1.0f;
    } else if (u == 0) {
      io(k, 1) = d;
      if (io(k, 2) <= 0) continue;
      io(k, 2) = d;
      dir = 1.0f;
    } else {
      // Linked on both sides: the stored base decides the side; a base that is neither link keeps
      // both entries.
      if (io(k, 2) <= 0) continue;
      if (io(k, 1) == d) {
        dir = 1.0f;
      } else if (io(k, 1) == u) {
        dir = -1.0f;
      } else {
        continue;
      }
      io(k, 2) = io(k, 1);
    }
    // Entry 2 now equals the base, and it stays that way when neither the rays nor the fallback
    // find another object.
    const std::int32_t base = io(k, 1);

    // best starts at 1e6, so hits at that distance or farther are ignored.
    float best = 1.0e6f;
    std::int32_t best_object = 0;
    for (std::int32_t f = 1; f <= face_count; ++f) {
      if (face_object[static_cast<std::size_t>(f)] != k) continue;
      for (int c = 1; c <= 4; ++c) {
        const std::int32_t v = bf.faces(c, f);
        if (visited[static_cast<std::size_t>(v)] == k) continue;
        visited[static_cast<std::size_t>(v)] = k;
        if (!grid_built) {
          grid = build_grid(bf, face_count, xyz);
          grid_built = true;
        }
        const Vec3 a = point(xyz, v);
        // The ray test takes two points, so the second point lies one unit along dir.
        const Vec3 to = {a[0], a[1], a[2] + dir};
        std::int32_t cell;
        if (!grid.cell_of(a[0], a[1], cell)) continue;
        const auto from = static_cast<std::size_t>(grid.start[static_cast<std::size_t>(cell)]);
        const auto end = static_cast<std::size_t>(grid.start[static_cast<std::size_t>(cell) + 1]);
        for (std::size_t q = from; q < end; ++q) {
          const std::int32_t g = grid.entries[q];
          const std::int32_t og = face_object[static_cast<std::size_t>(g)];
          // Faces of the interface itself and of its base are never candidates.
          if (og == k || og == base) continue;
          const Box2& box = grid.boxes[static_cast<std::size_t>(g - 1)];
          // The widened box is rechecked exactly, because a cell only narrows the candidates.
          if (a[0] < box.x0 || a[0] > box.x1 || a[1] < box.y0 || a[1] > box.y1) continue;
          const std::int32_t* corners = faces + 4 * static_cast<std::ptrdiff_t>(g - 1);
          for (const auto& tc : triangle_corners) {
            Vec3 hit{0.0f, 0.0f, 0.0f};
            std::int32_t code = 0;
            core::intersect_ray_triangle(a, to, raw_point(coords, corners[tc[0] - 1]),
                                         raw_point(coords, corners[tc[1] - 1]), raw_point(coords, corners[tc[2] - 1]),
                                         hit, code);
            // Only inside and edge hits count.
            if (code != core::ray_hit_inside && code != core::ray_hit_edge) continue;
            const float dx = hit[0] - a[0], dy = hit[1] - a[1], dz = hit[2] - a[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Hits within sqrt(1e-5) ≈ 0.00316 of the node are rejected, so a surface through the
            // node itself does not count; the test is negated so that NaN is rejected too.
            if (!(d2 > 1.0e-5f)) continue;
            const float dist = std::sqrt(d2);
            // The strict comparison lets the first hit in face order win a tie.
            if (dist < best) {
              best = dist;
              best_object = og;
            }
          }
        }
      }
    }
    if (best_object != 0) {
      io(k, 2) = best_object;
      continue;
    }
    float least = 1.0e6f;
    for (std::int32_t l = 1; l <= object_count; ++l) {
      if (l == k || l == base) continue;
      // For example, with dir 1 and k's centroid at z = 2, candidates at z = 5 and z = 3 give jz
      // values of 3 and 1, so the object at z = 3 is kept, while one at z = 1 gives a negative jz
      // and is ignored. Objects of any kind qualify.
      const float jz = dir > 0.0f ? centroids(3, l) - centroids(3, k) : centroids(3, k) - centroids(3, l);
      if (jz > 0.0f && jz < least) {
        least = jz;
        io(k, 2) = l;
      }
    }
  }
}

// Passes the model's tables to the search.
void attach_layers_to_surfaces(core::ObjectTable& o, const core::ModelMesh& m) {
  attach_layers_to_surfaces(m.boundary_faces.face_count, o.case_object_count, m.node_count, o.interface_objects,
                            o.layer_links, o.object_kind, m.ElementObjectIds, m.boundary_faces, m.ObjectCentroids,
                            m.NodeCoordinates);
}

}  // namespace editor
