#pragma once
// An independent check of a hexahedral mesh: corner Jacobians, nodes that should have been one,
// boundary faces that lie inside the body (cracks), faces shared by more than two elements, volume.
#include <string>
#include <vector>

#include "formats/generated_mesh_file.hpp"

namespace meshcheck {

struct Report {
  double min_jacobian = 0;       // smallest corner Jacobian of any element
  int close_pairs = 0;           // pairs of distinct nodes within 1e-4 mm
  int inner_boundary_faces = 0;  // boundary faces lying on another boundary face (a crack)
  int overfull_faces = 0;        // faces shared by more than two elements
  int unused_nodes = 0;
  int unmatched_boundary_edges = 0;  // boundary-face edges used an odd number of times (hanging nodes, gaps)
  double volume = 0;                 // exact for trilinear hexahedra
};

Report check_mesh(const formats::generated_mesh::GeneratedMesh& mesh);

// Volume of one hexahedron by 2x2x2 Gauss points (exact for the trilinear map).
double hex_volume(const double p[8][3]);

}  // namespace meshcheck
