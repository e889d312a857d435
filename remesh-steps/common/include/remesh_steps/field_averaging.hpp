// Element fields turned into nodal values on 8-node hexahedra, integrated with the 2 x 2 x 2 Gauss
// rule: a volume-weighted mean of the elements around each node, and a least-squares projection onto
// the trilinear nodal functions through one symmetric band system for all fields.
//
// Meshes are given as node coordinates (3 x node count, 1-based) and an element table (8 node numbers
// per element). Every sum runs in the order written here (elements in number order, Gauss points with
// xi outermost, corners 1 to 8), so that the results do not depend on how the work is split.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/one_based.hpp"

namespace remesh_steps {

// The status the routines below may write; a caller that passes 0 keeps 0 otherwise.
inline constexpr int status_element_condition = 6;  // a negative Jacobian determinant at a Gauss point
inline constexpr int status_band_solve_failed = 7;  // a pivot <= 0 or not a number
inline constexpr int status_not_enough_memory = 11;

// Positions of the record of 20 values per node through which element fields reach the nodes.
inline constexpr int record_width = 20;
inline constexpr int record_fraction = 1, record_scalar = 2, record_node_scalar = 3, record_components = 4,
                     record_flags = 11, record_extra = 12, record_gauss = 13;

// The Gauss coordinate, kept at fourteen digits as the solver's own rule has it.
inline constexpr double gauss_coordinate = 0.57735026918963;

struct Hex8Point {
  std::array<double, 8> n;    // shape function values
  std::array<double, 24> dn;  // node by node: dN/dxi, dN/deta, dN/dzeta
};

void eval_hex8_shape_functions(double xi, double eta, double zeta, std::array<double, 8>& n,
                               std::array<double, 24>& dn);
// The eight Gauss points numbered 1 to 8 (xi outermost, zeta innermost, each from - to +).
const std::array<Hex8Point, 8>& gauss_points();

// The Jacobian determinant at a point from the corner coordinates (x y z of corner k at 3(k-1)) and the
// local derivatives there; sets `negative` to true for a determinant below 0, never clears it.
double eval_hex8_jacobian(const double* corners, const std::array<double, 24>& dn, bool& negative);

// The corner coordinates of element e.
void element_corners(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements, int e,
                     double* corners);

// The element volume: the sum of its eight determinants (weights 1.0).
double hex8_volume(const double* corners, bool& negative);

// Volumes of all elements (entry e - 1) and whether any element has a negative determinant.
void element_volumes(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                     std::vector<double>& volume, bool& negative, int threads = 1);

// Method 1. `element_record` is 20 x element count (position 3 unused); the result is 20 x node count
// with position 3 taken from `node_scalars`. A node whose volume sum is 0 gets 0 in every position
// except 3.
void average_gauss_values_by_volume(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                    const core::OneBased<double, 2>& element_record,
                                    const core::OneBased<double, 1>& node_scalars, core::OneBased<double, 2>& record,
                                    std::vector<double>& node_volume, int& status, int threads = 1);

// One element field (entry e - 1) averaged to the nodes (entry n - 1); a node with volume sum 0 gets 0.
void average_element_field_by_volume(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                     const std::vector<double>& value, std::vector<double>& node_value, int& status,
                                     int threads = 1);

// Storage for large arrays that are filled once and read many times: blocks of some megabytes are
// taken in large pages where the system offers them, which fault in far fewer times than small ones.
void* allocate_large_block(std::size_t bytes);
void free_large_block(void* p, std::size_t bytes);

template <class T>
struct LargeBlockAllocator {
  using value_type = T;
  LargeBlockAllocator() = default;
  template <class U>
  LargeBlockAllocator(const LargeBlockAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(allocate_large_block(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { free_large_block(p, n * sizeof(T)); }
  friend bool operator==(const LargeBlockAllocator&, const LargeBlockAllocator&) { return true; }
};

// The symmetric band matrix in profile form: column c holds rows first[c] .. c (1-based), stored
// from first[c] down to the diagonal at start[c] .. start[c] + c - first[c]. Entries between the
// profile and the half band are zero and stay zero through the elimination.
struct ProfileMatrix {
  int n = 0;
  std::vector<int> first;           // n + 1 entries, first[0] unused
  std::vector<std::int64_t> start;  // n + 2 entries
  std::vector<double, LargeBlockAllocator<double>> value;
  double& at(int row, int col) { return value[std::size_t(start[std::size_t(col)] + (row - first[std::size_t(col)]))]; }
};

// Half band width of a mesh: the largest (largest - smallest corner node number + 1); 0 without elements.
int half_band_width(const core::OneBased<int, 2>& elements);
// The number of stored entries of the profile of a mesh with `node_count` nodes.
std::int64_t profile_entry_count(const core::OneBased<int, 2>& elements, int node_count);
// Bytes the least-squares projection may hold for its matrix: half the machine's memory.
std::int64_t band_memory_budget();

// Factors the matrix in place: the pivots on the diagonal, above it the unit upper factor, each
// entry taking its updates from the pivots in order as the band elimination does, whatever the
// number of threads and the panel width (columns eliminated together, rounded up to a multiple of 8;
// 0 chooses). False at a pivot <= 0 or not a number, the matrix then partly factored.
bool factor_profile_matrix(ProfileMatrix& a, int threads = 1, int panel_width = 0);

// Factors the matrix and solves for `columns` right-hand sides held node by node (`columns` values
// per node, `rhs[(i-1) columns + p]`). The results equal those of the band elimination that takes
// each entry's updates from the pivots in order, whatever the number of threads and the panel width
// (columns eliminated together, rounded up to a multiple of 8; 0 chooses). A pivot
// <= 0 or not a number: status 7 and the right-hand sides untouched.
void solve_band_system(int columns, ProfileMatrix& a, std::vector<double>& rhs, int& status, int threads = 1,
                       int panel_width = 0);

// Method 2. Status 7 leaves `record` as it was; status 11 (profile over `memory_budget` bytes, or an
// allocation that fails) is returned before anything is changed.
void project_fields_least_squares(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                  const core::OneBased<double, 2>& element_record,
                                  const core::OneBased<double, 1>& node_scalars, core::OneBased<double, 2>& record,
                                  int& status, std::int64_t memory_budget = -1, int threads = 1);

}  // namespace remesh_steps
