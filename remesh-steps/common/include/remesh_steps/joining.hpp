// Joining of object interfaces: every boundary node that lies inside an element of another object,
// or within a margin around it, moves onto that element's nearest candidate face plane; nodes on an
// active symmetry plane stay on it. Nodes are only moved, never merged, created or deleted.
#pragma once

#include <array>
#include <span>

namespace remesh_steps {

// The faces of a hexahedron as the joining takes them (element node positions), each split along
// its diagonal from corner 1 to corner 3 into the triangles 1-2-3 and 3-4-1.
inline constexpr std::array<std::array<int, 4>, 6> joining_faces = {{
    {1, 4, 3, 2},
    {5, 6, 7, 8},
    {1, 2, 6, 5},
    {2, 3, 7, 6},
    {3, 4, 8, 7},
    {4, 1, 5, 8},
}};

// The solver's single-precision tolerances as the joining compares them.
inline constexpr double joining_margin = 0.05000000074505806;          // volume coordinates in [-t, 1 + t]
inline constexpr double symmetry_plane_limit = 0.0008999999845400453;  // |coordinate| below: on the plane
inline constexpr double joining_no_distance = 1e9;

// The foot F of the perpendicular from P onto the line through A and B, its distance from P and
// its parameter t (F = A + t (B - A), not limited to [0, 1]); A itself when A and B coincide.
void project_point_on_line(double px, double py, double pz, double ax, double ay, double az, double bx, double by,
                           double bz, double& fx, double& fy, double& fz, double& distance, double& t);

// Moves the listed boundary nodes in list order, each seeing the moves before it. `coordinates`
// holds x, y, z of node n at 3 (n - 1); `connectivity` 8 node numbers (1..node count) per element.
// A symmetry flag of 1 makes its plane active (xy: z = 0, yz: x = 0, zx: y = 0). A face triangle
// without a plane sets status 5 and ends the joining: nodes handled before keep their moves. A node
// for which neither its containing element nor the fallback offers a face stays where it is.
void join_object_interfaces(int boundary_count, int object_count, std::span<double> coordinates,
                            std::span<const int> connectivity, std::span<const int> boundary_nodes,
                            std::span<const int> element_objects, int element_count, int symmetry_xy, int symmetry_yz,
                            int symmetry_zx, int& status);

// How often the joining fell back to the scan for the nearest face (for the benchmarks).
struct JoiningCounts {
  long long nodes = 0, contained = 0, moved = 0, fallbacks = 0;
};
JoiningCounts last_joining_counts();

}  // namespace remesh_steps
