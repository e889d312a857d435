// Extrusion and revolution of one object of a 2D mesh: the object index, the layer positions, the
// hexahedral mesh and its preview.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/object_colours.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "library/swept_object.hpp"
#include "view/camera.hpp"

namespace library {

namespace pm = formats::planar_mesh;
namespace gen = formats::generated_mesh;

namespace {

// The value of pi the angles are turned with.
constexpr float pi = 3.1415925f;

// Above this the revolution is a closed ring (359.0001 in single precision).
constexpr float closed_ring_angle = 359.0001f;

// The nodes of object j in increasing 2D number, as local numbers: local[k] = 1..m, 0 outside.
std::int32_t number_object_nodes(const pm::PlanarMesh& mesh, const PlanarObjectIndex& index, std::int32_t j,
                                 std::vector<std::int32_t>& local) {
  const int n = mesh.node_count();
  local.assign(std::size_t(n) + 1, 0);
  for (std::int32_t p = index.element_start[j]; p < index.element_start[j + 1]; ++p) {
    const std::int32_t* c = mesh.corners.entry(index.elements[std::size_t(p)]);
    for (int q = 0; q < 4; ++q) local[std::size_t(c[q])] = 1;
  }
  std::int32_t m = 0;
  for (int k = 1; k <= n; ++k)
    if (local[std::size_t(k)] != 0) local[std::size_t(k)] = ++m;
  return m;
}

}  // namespace

// Builds the whole index in the local ix and moves it into index only at the end. Elements and
// nodes are taken as 1-based, and every element is read as four corners.
void index_planar_objects(const pm::PlanarMesh& mesh, PlanarObjectIndex& index) {
  const int e = mesh.element_count(), n = mesh.node_count();
  const std::int32_t k_count = mesh.object_count;
  PlanarObjectIndex ix;
  ix.object_count = k_count;
  // Elements grouped by object by a counting sort, file order kept inside each object.
  ix.element_start.assign(std::size_t(k_count) + 2, 0);
  // Each count goes into the slot after its object id, so after the prefix sum element_start[j] is
  // where object j begins. For example, ids 1, 2, 1 with two objects give counts {0,0,2,1} and
  // then {0,0,2,3}: object 1 fills 0..1 and object 2 fills 2.
  for (int k = 1; k <= e; ++k) ++ix.element_start[std::size_t(mesh.object_ids(k)) + 1];
  for (std::int32_t j = 1; j <= k_count + 1; ++j)
    ix.element_start[std::size_t(j)] += ix.element_start[std::size_t(j - 1)];
  // One write cursor per object id 0..object_count, each starting at that object's first slot.
  std::vector<std::int32_t> next(ix.element_start.begin(), ix.element_start.end() - 1);
  ix.elements.assign(std::size_t(e), 0);
  for (int k = 1; k <= e; ++k) ix.elements[std::size_t(next[std::size_t(mesh.object_ids(k))]++)] = k;
  // Each object's distinct nodes, counted with a stamp per node.
  ix.node_count.assign(std::size_t(k_count) + 1, 0);
  // stamp keeps the last object that counted each node. Since j starts at 1 and the stamps at 0,
  // no clearing is needed between objects, and a node shared by several elements of one object is
  // counted once.
  std::vector<std::int32_t> stamp(std::size_t(n) + 1, 0);
  for (std::int32_t j = 1; j <= k_count; ++j)
    for (std::int32_t p = ix.element_start[std::size_t(j)]; p < ix.element_start[std::size_t(j) + 1]; ++p) {
      const std::int32_t* c = mesh.corners.entry(ix.elements[std::size_t(p)]);
      for (int q = 0; q < 4; ++q)
        if (stamp[std::size_t(c[q])] != j) {
          stamp[std::size_t(c[q])] = j;
          ++ix.node_count[std::size_t(j)];
        }
    }
  index = std::move(ix);
}

// Returns n positions, where n is divisions raised to at least 1. Entry i is the end of layer i +
// 1, and the last entry stays exactly value. With uniform spacing, n = 4 and value 10 give 2.5, 5,
// 7.5, 10.
std::vector<float> sweep_layer_positions(std::int32_t divisions, float value, Concentration concentration,
                                         std::int32_t density) {
  const std::int32_t n = std::max<std::int32_t>(divisions, 1);
  std::vector<float> s(std::size_t(n), value);
  if (n == 1) return s;
  if (concentration == Concentration::uniform) {
    for (std::int32_t i = 1; i < n; ++i) s[std::size_t(i - 1)] = float(i) * value / float(n);
    return s;
  }
  const float d = float(density);
  // w[i] is the relative thickness of layer i (1-based). Front goes from 1 up to d, back from d
  // down to 1, and the default is d at both ends and smallest in the middle. For front with n = 4
  // and d = 3 the weights are 1, 1.667, 2.333, 3, summing to 8; with value 8 the positions are 1,
  // 2.667, 5, 8.
  std::vector<float> w(std::size_t(n) + 1, 1.0f);
  for (std::int32_t i = 1; i <= n; ++i) {
    const float step = float(i - 1);
    switch (concentration) {
      case Concentration::front:
        w[std::size_t(i)] = 1.0f + step * (d - 1.0f) / float(n - 1);
        break;
      case Concentration::back:
        w[std::size_t(i)] = d + step * (d - 1.0f) / float(1 - n);
        break;
      default: {
        // For an odd n the middle layer h + 1 gets weight 1, and the two halves mirror each other.
        // With n = 4 and d = 3 the weights are 3, 1.667, 1.667, 3.
        const std::int32_t h = n / 2;
        if (i <= h)
          w[std::size_t(i)] = d + step * 2.0f * (d - 1.0f) / float(1 - n);
        else if (n % 2 == 1 && i == h + 1)
          w[std::size_t(i)] = 1.0f;
        else
          w[std::size_t(i)] = 2.0f - d + step * 2.0f * (d - 1.0f) / float(n - 1);
        break;
      }
    }
  }
  float sum = 0.0f;
  for (std::int32_t i = 1; i <= n; ++i) sum += w[std::size_t(i)];
  float at = 0.0f;
  // Only the first n - 1 ends are accumulated. The last keeps the value it was filled with, so
  // rounding in the sum never moves the far end.
  for (std::int32_t i = 1; i < n; ++i) {
    at = at + w[std::size_t(i)] * value / sum;
    s[std::size_t(i - 1)] = at;
  }
  return s;  // s(n) is the value itself
}

// Returns 1 when the smallest x of the object is below 5% of its largest x, 2 when its x span is
// under 3% of its largest x, and otherwise 0. The object number is clamped first, and with no
// objects it returns 0.
int revolution_refusal(const pm::PlanarMesh& mesh, const PlanarObjectIndex& index, std::int32_t object) {
  const std::int32_t j = std::clamp<std::int32_t>(object, 1, std::max<std::int32_t>(index.object_count, 1));
  if (j > index.object_count) return 0;
  float xmax = -1.0e9f, xmin = 1.0e9f;
  for (std::int32_t p = index.element_start[std::size_t(j)]; p < index.element_start[std::size_t(j) + 1]; ++p) {
    const std::int32_t* c = mesh.corners.entry(index.elements[std::size_t(p)]);
    for (int q = 0; q < 4; ++q) {
      const float x = mesh.coordinates(1, c[q]);
      xmax = std::max(xmax, x);
      xmin = std::min(xmin, x);
    }
  }
  // For example, xmax 10 and xmin 0.4 give 0.5 > 0.4, so the result is 1.
  if (0.05f * xmax > xmin) return 1;
  // For example, xmax 10 and xmin 9.8 give a span of 0.2 < 0.3, so the result is 2.
  if (std::fabs(xmax - xmin) < 0.03f * xmax) return 2;
  return 0;
}

// Writes the clamped object number and the adjusted divisions back into settings. Returns true
// only for a revolution that closes into a ring.
bool build_swept_mesh(const pm::PlanarMesh& mesh, const PlanarObjectIndex& index, SweepSettings& settings,
                      gen::GeneratedMesh& out) {
  settings.object = std::clamp<std::int32_t>(settings.object, 1, std::max<std::int32_t>(index.object_count, 1));
  const std::int32_t j = settings.object;
  bool closed = false;
  float value = settings.value;
  if (settings.mode == SweepMode::revolve) {
    // A closed ring is swept through exactly 360 degrees, so its last layer lands on layer 0.
    if (value > closed_ring_angle) {
      closed = true;
      value = 360.0f;
    }
    if (settings.divisions < 3) settings.divisions = 3;
  }
  settings.divisions = std::max<std::int32_t>(settings.divisions, 1);
  const std::int32_t n = settings.divisions;
  // A closed ring has one node layer fewer, because its last layer would coincide with layer 0.
  const std::int32_t c = closed ? 1 : 0;
  gen::GeneratedMesh g;
  g.title = "swept object";
  // With no object to sweep, the output is an empty mesh that still has 3 coordinate rows and 8
  // corners per element.
  if (j > index.object_count) {
    g.coordinates.create(3, 0);
    g.connectivity.create(8, 0);
    g.object_ids.create(0);
    out = std::move(g);
    return closed;
  }
  std::vector<std::int32_t> local;
  const std::int32_t m = number_object_nodes(mesh, index, j, local);
  const std::int32_t e = index.element_count(j);
  // For example, m = 10 nodes and n = 4 layers give 50 nodes when open and 40 when closed. The
  // elements number n times e in both cases.
  const std::int64_t nodes = std::int64_t(n + 1 - c) * m, elements = std::int64_t(n) * e;
  const std::vector<float> s = sweep_layer_positions(n, value, settings.concentration, settings.density);

  // Layer 0 in the plane y = 0, then one layer per position.
  g.coordinates.create(3, int(nodes), 0.0f);
  float* xyz = g.coordinates.data();
  std::vector<float> x0(static_cast<std::size_t>(m)), z0(x0);
  // q rises with k just as the local numbers do, so x0[q] and z0[q] belong to local node q + 1.
  // The 2D second coordinate becomes z.
  for (int k = 1, q = 0; k <= mesh.node_count(); ++k)
    if (local[std::size_t(k)] != 0) {
      x0[std::size_t(q)] = mesh.coordinates(1, k);
      z0[std::size_t(q)] = mesh.coordinates(2, k);
      ++q;
    }
  // The y of layer 0 stays at the 0 it was created with.
  for (std::int32_t q = 0; q < m; ++q) {
    xyz[3 * q] = x0[std::size_t(q)];
    xyz[3 * q + 2] = z0[std::size_t(q)];
  }
  for (std::int32_t p = 1; p <= n - c; ++p) {
    float* layer = xyz + 3 * std::int64_t(p) * m;
    const float at = s[std::size_t(p - 1)];
    if (settings.mode == SweepMode::revolve) {
      // Degrees are turned to radians, and each node is rotated about the z axis. At 90 degrees, a
      // node with x0 = 2 goes to (about 0, 2, z0).
      const float theta = pi * at / 180.0f;
      const float cs = std::cos(theta), sn = std::sin(theta);
      for (std::int32_t q = 0; q < m; ++q) {
        layer[3 * q] = x0[std::size_t(q)] * cs;
        layer[3 * q + 1] = x0[std::size_t(q)] * sn;
        layer[3 * q + 2] = z0[std::size_t(q)];
      }
    } else {
      for (std::int32_t q = 0; q < m; ++q) {
        layer[3 * q] = x0[std::size_t(q)];
        layer[3 * q + 1] = at;
        layer[3 * q + 2] = z0[std::size_t(q)];
      }
    }
  }

  // Layer 1 from the 2D corners 4, 3, 2, 1 and the same plus m; layer q adds (q - 1) m.
  g.connectivity.create(8, int(elements), 0);
  std::int32_t* conn = g.connectivity.data();
  for (std::int32_t k = 0; k < e; ++k) {
    const std::int32_t* corner =
        mesh.corners.entry(index.elements[std::size_t(index.element_start[std::size_t(j)] + k)]);
    std::int32_t* first = conn + 8 * std::int64_t(k);
    for (int q = 0; q < 4; ++q) {
      // Local numbers are 1-based node numbers in layer 0. The bottom face takes the 2D corners in
      // reverse order, and the top face is the same nodes one layer up (+m).
      first[q] = local[std::size_t(corner[3 - q])];
      first[q + 4] = first[q] + m;
    }
  }
  // Each further element layer copies layer 1 shifted by whole node layers. With m = 10, layer 3
  // adds 20.
  for (std::int32_t layer = 2; layer <= n; ++layer) {
    const std::int32_t shift = (layer - 1) * m;
    std::int32_t* to = conn + 8 * std::int64_t(layer - 1) * e;
    for (std::int64_t v = 0; v < 8 * std::int64_t(e); ++v) to[v] = conn[v] + shift;
  }
  // In a ring, the last layer's top corners would name nodes past the (n + 1 - c) m that exist.
  // They are pointed back to the bottom corners of layer 1, which are the nodes of layer 0.
  if (closed) {
    std::int32_t* last = conn + 8 * std::int64_t(n - 1) * e;
    for (std::int32_t k = 0; k < e; ++k)
      for (int q = 0; q < 4; ++q) last[8 * k + 4 + q] = conn[8 * k + q];
  }
  // Every swept element gets object id 1.
  g.object_ids.create(int(elements), 1);
  out = std::move(g);
  return closed;
}

// The vertex list holds the n2 nodes of the 2D mesh first, then the swept nodes. Swept face
// corners are therefore shifted by n2.
void show_swept_preview(const pm::PlanarMesh& mesh, std::int32_t object, const gen::GeneratedMesh& swept,
                        core::ProgramWide& program, core::ViewCamera& camera) {
  const int n2 = mesh.node_count(), e2 = mesh.element_count();
  const int n3 = swept.node_count(), e3 = swept.element_count();
  const std::int64_t vertices = std::int64_t(n2) + n3;
  std::vector<float> x(std::size_t(vertices), 0.0f), y(std::size_t(vertices), 0.0f), z(std::size_t(vertices), 0.0f);
  for (int k = 1; k <= n2; ++k) {
    x[std::size_t(k - 1)] = mesh.coordinates(1, k);
    z[std::size_t(k - 1)] = mesh.coordinates(2, k);
  }
  const float* xyz = swept.coordinates.data();
  for (int k = 0; k < n3; ++k) {
    x[std::size_t(n2 + k)] = xyz[3 * k];
    y[std::size_t(n2 + k)] = xyz[3 * k + 1];
    z[std::size_t(n2 + k)] = xyz[3 * k + 2];
  }
  view::fit_if_requested(program.fit_view_request, camera, x, y, z);

  core::BoundaryFaceList faces;
  // Only the boundary faces of the swept mesh are drawn. The extraction is skipped for an empty
  // mesh.
  if (e3 > 0) core::extract_boundary_faces(swept.connectivity, faces, e3);
  // Sized as one facet per 2D element plus six per hexahedron. The value stored in program is
  // clamped to INT32_MAX, while open_scene receives the 64-bit count.
  const std::int64_t capacity = std::int64_t(e2) + 6 * std::int64_t(e3);
  program.scene_capacity = int(std::min<std::int64_t>(capacity, INT32_MAX));
  kit::open_scene(vertices, capacity, mesh.object_count);
  kit::add_vertices(x, y, z);
  for (std::int32_t j = 1; j <= mesh.object_count; ++j) {
    std::int32_t blue = 0, green = 0, red = 0;
    core::get_object_display_colour(j, blue, green, red);
    kit::define_material(j, kit::rgb(red, green, blue));
  }
  for (int k = 1; k <= e2; ++k) {
    // The 2D elements of the swept object are left out, so only its swept surface shows.
    if (mesh.object_ids(k) == object) continue;
    const std::int32_t* c = mesh.corners.entry(k);
    const int corners[4] = {c[0], c[1], c[2], c[3]};
    kit::use_material(mesh.object_ids(k));
    kit::add_facet(corners);
  }
  // The swept object in object 1's colour when it is the only object, else highlighted.
  kit::define_material(object, mesh.object_count == 1 ? kit::rgb(0, 187, 255) : kit::rgb(255, 238, 0));
  kit::use_material(object);
  for (int f = 1; f <= faces.face_count; ++f) {
    // Face corners are swept node numbers, moved past the 2D vertices.
    const int corners[4] = {faces.faces(1, f) + n2, faces.faces(2, f) + n2, faces.faces(3, f) + n2,
                            faces.faces(4, f) + n2};
    kit::add_facet(corners);
  }
  kit::close_scene();
}

}  // namespace library
