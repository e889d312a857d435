// The boundary-code step: the boundary nodes of the new restart's hexahedral mesh, a code for the
// nodes of the boundary faces that lie in an active symmetry plane, and the boundary list reduced
// to the faces that still have a node without a code; written back into the new restart.
//
// Codes are whole numbers held as reals: three decimal digits for the planes x = 0 (hundreds),
// y = 0 (tens) and z = 0 (units), or 10000 for a node on an angular symmetry plane.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/one_based.hpp"
#include "remesh_steps/frame.hpp"

namespace ulmeta3 {

// Status codes of this step beyond the shared ones.
inline constexpr int status_model_unreadable = 2;
inline constexpr int status_restart_unreadable = 4;
inline constexpr int status_no_code = 5;  // the boundary is written, but no node got a code
inline constexpr int status_old_version = 6;
inline constexpr int status_face_without_plane = 7;  // nothing written but the control file

inline constexpr double angular_code = 10000;

// The mesh the coding routines work on, with the boundary list's membership per node.
struct CodingMesh {
  int node_count = 0, element_count = 0;
  std::span<const double> xyz;       // x, y, z per node, node after node
  std::span<const int> elements;     // 8 node numbers per element
  std::vector<std::uint8_t> listed;  // index 1..node_count: the node is in the boundary list
  double coordinate(int node, int axis) const { return xyz[std::size_t(node - 1) * 3 + std::size_t(axis)]; }
  const int* element(int e) const { return elements.data() + std::size_t(e - 1) * 8; }
};

// Marks the first `count` entries of the list as the listed nodes of `mesh`.
void mark_listed(CodingMesh& mesh, std::span<const int> list, int count);

// Merges seed code s into code k (whole numbers): an empty code takes s and counts one more coded
// node; 10000 stays; 10000 or an equal code gives s; otherwise digit by digit the larger.
void merge_code(double s, double& k, int& coded);

// Both return false when a face has no plane (none of its three cross products reaches 1e-10);
// the step then ends without writing anything but its status.
bool assign_codes_on_face_plane(const CodingMesh& mesh, core::OneBased<double, 1>& codes, int seed, int second,
                                int third, int fourth, int& coded);
bool assign_codes_on_listed_faces(const CodingMesh& mesh, core::OneBased<double, 1>& codes, int seed, int& coded);

// Keeps in the list only the nodes of listed faces with a node without a code, in list order;
// the entries behind the new count become 0. Returns the new count.
int scan_listed_boundary_faces(const CodingMesh& mesh, const core::OneBased<double, 1>& codes, std::span<int> list,
                               int count);

struct PlaneSwitches {
  int xy = 0, yz = 0, zx = 0, angular = 0;
  double angle = 0;  // degrees from the x axis towards the y axis
};

struct BoundaryCoding {
  std::vector<int> list;  // the filtered boundary list
  core::OneBased<double, 1> codes;
  int coded_node_count = 0;
  bool face_without_plane = false;
};

// Collection, the planes in their order, filtering and the coded-node count.
BoundaryCoding code_boundary(int node_count, int element_count, std::span<const double> xyz,
                             std::span<const int> elements, const PlaneSwitches& planes);

// The work of the step, for the frame. Returns the status.
int assign_symmetry_conditions(remesh_steps::StepRun& run);

}  // namespace ulmeta3
