#include "tool_objects.hpp"

#include <stdexcept>

#include "formats/library_object_file.hpp"

namespace fixtures {

namespace gm = formats::generated_mesh;
namespace lob = formats::library_object;

gm::GeneratedMesh unit_block(int nx, int ny, int nz) {
  gm::GeneratedMesh m;
  const int n = (nx + 1) * (ny + 1) * (nz + 1), e = nx * ny * nz;
  m.coordinates.create({3, n});
  auto node = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        m.coordinates(1, node(i, j, k)) = float(i);
        m.coordinates(2, node(i, j, k)) = float(j);
        m.coordinates(3, node(i, j, k)) = float(k);
      }
  m.connectivity.create({8, e});
  m.object_ids.create({e}, 1);
  int el = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        ++el;
        const int c[8] = {node(i, j, k),     node(i + 1, j, k),     node(i + 1, j + 1, k),     node(i, j + 1, k),
                          node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)};
        for (int a = 0; a < 8; ++a) m.connectivity(a + 1, el) = c[a];
      }
  return m;
}

namespace {

void check(const formats::Outcome& o) {
  if (!o) throw std::runtime_error("fixture not written: " + o.detail);
}

// Two blocks, each 2 x 2 x 2 unit cubes from (0, 0, 0) to (2, 2, 2) in its own frame.
core::BuildingBlockSet two_blocks() {
  core::BuildingBlockSet s;
  s.block_count = 2;
  s.selected_block = 1;
  s.block_system.create({2}, 1);
  s.block_points.create({3, 22, 2}, 0.0f);
  s.block_mesh_control.create({3, 3, 2}, 0);
  const float corners[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
  for (int b = 1; b <= 2; ++b) {
    for (int p = 1; p <= 8; ++p)
      for (int c = 1; c <= 3; ++c) s.block_points(c, p, b) = corners[p - 1][c - 1];
    for (int d = 1; d <= 3; ++d) {
      s.block_mesh_control(1, d, b) = 2;
      s.block_mesh_control(2, d, b) = 1;
      s.block_mesh_control(3, d, b) = 1;
    }
  }
  // Mid-side points halfway along the edges.
  const int edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                            {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  for (int b = 1; b <= 2; ++b)
    for (int e = 0; e < 12; ++e)
      for (int c = 1; c <= 3; ++c)
        s.block_points(c, 9 + e, b) = 0.5f * (s.block_points(c, edges[e][0], b) + s.block_points(c, edges[e][1], b));
  // Block 2: turned 90 degrees about z ((x, y) becomes (-y, x)), then moved by 4 along x: its frame's
  // face y = 2 lands on x = 2, so it sits beside block 1 and shares block 1's face x = 2.
  s.block_points(1, core::block_point_origin, 2) = 4.0f;
  s.block_points(3, core::block_point_rotations, 2) = 90.0f;
  return s;
}

}  // namespace

void write_mesh_object(const std::string& object_path, std::int32_t mesh_type, const gm::GeneratedMesh& mesh) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = lob::current_revision;
  o.mesh_type = mesh_type;
  check(lob::write(object_path, o));
  gm::GeneratedMesh titled = mesh;
  titled.title = object_path;
  check(gm::write(gm::companion_path(object_path), titled));
}

void write_old_block_object(const std::string& object_path) {
  lob::LibraryObject o;
  o.has_revision = false;
  o.mesh_type = 1;
  o.blocks = two_blocks();
  check(lob::write(object_path, o));
  // Each block meshed in its own frame; block 2's nodes are its own copies.
  const gm::GeneratedMesh one = unit_block(2, 2, 2);
  gm::GeneratedMesh g;
  const int n = one.node_count(), e = one.element_count();
  g.title = object_path;
  g.coordinates.create({3, 2 * n});
  g.connectivity.create({8, 2 * e});
  g.object_ids.create({2 * e});
  for (int b = 0; b < 2; ++b) {
    for (int k = 1; k <= n; ++k)
      for (int c = 1; c <= 3; ++c) g.coordinates(c, b * n + k) = one.coordinates(c, k);
    for (int el = 1; el <= e; ++el) {
      for (int a = 1; a <= 8; ++a) g.connectivity(a, b * e + el) = one.connectivity(a, el) + b * n;
      g.object_ids(b * e + el) = b + 1;
    }
  }
  check(gm::write(gm::companion_path(object_path), g));
}

void write_new_block_object(const std::string& object_path) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = lob::current_revision;
  o.mesh_type = 1;
  o.blocks = two_blocks();
  // The placed mesh as a 4 x 2 x 2 block, with the nodes of the face x = 2 given twice (block 2 keeps
  // its own copies): the tool takes it as stored.
  const gm::GeneratedMesh whole = unit_block(4, 2, 2);
  o.has_mesh = true;
  o.coordinates = whole.coordinates;
  o.connectivity = whole.connectivity;
  o.object_ids = whole.object_ids;
  const int n = whole.node_count();
  int extra = 0;
  for (int k = 1; k <= n; ++k) extra += whole.coordinates(1, k) == 2.0f;
  o.coordinates.resize({3, n + extra});
  int next = n;
  for (int k = 1; k <= n; ++k) {
    if (whole.coordinates(1, k) != 2.0f) continue;
    ++next;
    for (int c = 1; c <= 3; ++c) o.coordinates(c, next) = whole.coordinates(c, k);
    // Elements of block 2 (x from 2 to 4) use the copy.
    for (int el = 1; el <= whole.element_count(); ++el) {
      bool in_block2 = true;
      for (int a = 1; a <= 8; ++a) in_block2 = in_block2 && whole.coordinates(1, whole.connectivity(a, el)) >= 2.0f;
      if (!in_block2) continue;
      for (int a = 1; a <= 8; ++a)
        if (o.connectivity(a, el) == k) o.connectivity(a, el) = next;
    }
  }
  check(lob::write(object_path, o));
}

}  // namespace fixtures
