// The outer surface of a generated mesh, as the mesh views draw it.
#include "mesh_scene.hpp"

#include <array>

#include "core/boundary_faces.hpp"
#include "kit/scene.hpp"

namespace meshgen::detail {

// Node i goes to slot i-1 of the three arrays. Room for 6 faces of 4 nodes per element bounds the
// kernel's output. The kernel runs only for a non-empty mesh, so an empty one gives face_count 0.
MeshSurface mesh_surface(const formats::generated_mesh::GeneratedMesh& mesh) {
  MeshSurface s;
  const int nn = mesh.node_count(), ne = mesh.element_count();
  s.x.resize(std::size_t(nn));
  s.y.resize(std::size_t(nn));
  s.z.resize(std::size_t(nn));
  for (int i = 1; i <= nn; ++i) {
    s.x[std::size_t(i - 1)] = mesh.coordinates(1, i);
    s.y[std::size_t(i - 1)] = mesh.coordinates(2, i);
    s.z[std::size_t(i - 1)] = mesh.coordinates(3, i);
  }
  s.faces.resize(std::size_t(ne) * 24);
  s.owners.resize(std::size_t(ne) * 6);
  if (ne > 0)
    s.face_count =
        core::boundary_faces_kernel(mesh.connectivity.storage().data(), nullptr, ne, s.faces.data(), s.owners.data());
  return s;
}

void add_face(const MeshSurface& s, int i) {
  // Face i's node numbers sit at slots 4i..4i+3 and are passed as stored.
  const std::size_t at = std::size_t(i) * 4;
  const std::array<int, 4> corners{s.faces[at], s.faces[at + 1], s.faces[at + 2], s.faces[at + 3]};
  kit::add_facet(corners);
}

}  // namespace meshgen::detail
