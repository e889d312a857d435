#pragma once
// The scene of a hexahedral mesh's outer surface, shared by the two mesh views of this folder.
#include <cstdint>
#include <vector>

#include "formats/generated_mesh_file.hpp"

namespace meshgen::detail {

struct MeshSurface {
  std::vector<float> x, y, z;        // the nodes
  std::vector<std::int32_t> faces;   // 4 node numbers per boundary face
  std::vector<std::int32_t> owners;  // the element of each face
  int face_count = 0;
};

// The nodes as three arrays and the boundary faces of the elements.
MeshSurface mesh_surface(const formats::generated_mesh::GeneratedMesh& mesh);

// Adds face i (from 0) as one facet of its four nodes.
void add_face(const MeshSurface& s, int i);

}  // namespace meshgen::detail
