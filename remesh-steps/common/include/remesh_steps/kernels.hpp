// Geometry kernels shared by the step programs: boundary-face nodes of a hexahedral mesh, the split
// of a hexahedron into six tetrahedra, volume coordinates in a tetrahedron, the plane through three
// points and the foot of a point on a plane.
//
// Element tables hold 8 node numbers per element, element after element: nodes 1-4 one face, 5-8
// the opposite face, node k + 4 opposite node k.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace remesh_steps {

// The six faces as local node positions, in the order the boundary search takes them. This table
// is the step programs' own and differs from the model mesh's outward face table on purpose.
inline constexpr std::array<std::array<int, 4>, 6> detection_faces = {{
    {1, 2, 3, 4},
    {7, 8, 5, 6},
    {1, 2, 5, 6},
    {7, 2, 3, 6},
    {7, 8, 3, 4},
    {1, 8, 5, 4},
}};

// The six tetrahedra of a hexahedron as local node positions.
using HexTetTable = std::array<int, 24>;
void fill_hex_tet_table(HexTetTable& table);

// For every face (element e, face k of detection_faces) at index 6 (e - 1) + (k - 1): 1 when no
// other element has a face whose nodes include all of this face's nodes, else 0. Linear time:
// faces with four distinct nodes are paired by their sorted nodes; a face with a repeated node is
// tested against the faces of the other elements that hold its first node.
std::vector<std::uint8_t> find_boundary_faces(std::span<const int> elements, int element_count);

// The distinct nodes of all boundary faces in the order first met (element, face, position in the
// face). `node_list` must have room for every node of the mesh; returns the number written.
int collect_boundary_face_nodes(std::span<const int> elements, std::span<int> node_list, int element_count);

// Volume coordinates of (x, y, z) in the tetrahedron p1..p4; they sum to 1 and all lie in [0, 1]
// exactly when the point is inside. A flat tetrahedron uses 1e-10 in place of its zero volume term.
void compute_tet_barycentric_coords(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                                    double y3, double z3, double x4, double y4, double z4, double x, double y, double z,
                                    double& l1, double& l2, double& l3, double& l4);

// a x + b y + c z + d = 0 through the three points: (a, b, c) = (p2 - p1) x (p3 - p1), not
// normalised, and d taken at p2. Collinear points give (0, 0, 0, 0).
void compute_plane_from_three_points(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                                     double y3, double z3, double& a, double& b, double& c, double& d);

// The foot of (x, y, z) on the plane. A zero normal sets status to 5 and leaves the outputs alone;
// otherwise status is not touched.
void project_point_on_plane(double a, double b, double c, double d, double x, double y, double z, double& xp,
                            double& yp, double& zp, int& status);

}  // namespace remesh_steps
