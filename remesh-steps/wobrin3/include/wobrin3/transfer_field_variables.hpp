// The field transfer step: the element and nodal fields of a deformed workpiece restart carried onto
// the new mesh of the remeshing chain, written as a neutral result file ("fem99999.neu") and as new
// workpiece and tool restarts (".rs2").
//
// Each field of the old mesh becomes one value per old node (a volume-weighted mean or a least-squares
// projection); each new element then takes its values at its centroid from the first old element, in
// number order, whose centroid coincides with it or one of whose six tetrahedra holds it (volume
// coordinates down to -0.11), else from the old element with the nearest centroid.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/one_based.hpp"
#include "formats/restart_file.hpp"
#include "remesh_steps/frame.hpp"

namespace wobrin3 {

// Status codes of this step beyond the shared ones.
inline constexpr int status_restart_unreadable = 2;
inline constexpr int status_tool_unreadable = 4;
inline constexpr int status_mesh_unreadable = 5;  // also: an object number outside 1..object_count
inline constexpr int status_element_condition = 6;
inline constexpr int status_solve_failed = 7;
inline constexpr int status_old_version = 8;
inline constexpr int status_unknown_method = 10;
inline constexpr int status_not_enough_memory = 11;

// The thresholds, as the solver's single-precision constants are compared.
inline constexpr double small_coordinate = 0.0010000000474974513;
inline constexpr double coincidence_factor = 0.009999999776482582;
inline constexpr double lowest_volume_coordinate = -0.10999999940395355;
inline constexpr double highest_volume_coordinate = 1.1100000143051147;
inline constexpr double no_distance = 1.0000000200408773e20;

struct NewMesh {
  std::string title;
  core::OneBased<double, 2> nodes;  // 3 x N
  core::OneBased<int, 2> elements;  // 8 x E
  core::OneBased<int, 1> objects;   // E
};

// Where a new element takes its values: old element `element` (0: none), as a copy of its own values
// (tet 0) or interpolated in its tetrahedron `tet` with the volume coordinates `l`.
struct Placement {
  int element = 0;
  int tet = 0;
  std::array<double, 4> l{};
};

// Mean of the 8 corners of every element (3 x E).
void compute_centroids(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                       core::OneBased<double, 2>& centroids, int threads = 1);
// The shortest edge of the old mesh over the corner pairs 1-2, 2-3, ..., 8-1 of every element.
double reference_length(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements);
// The distance of two centroids as the location measures it.
double centroid_distance(const double* a, const double* b);

struct LocationInput {
  const core::OneBased<double, 2>& old_nodes;
  const core::OneBased<int, 2>& old_elements;
  const core::OneBased<double, 2>& old_centroids;
  const core::OneBased<double, 2>& new_centroids;
  double tolerance;
};

// Places every new element (entry E - 1); an element no old element places keeps element 0.
void locate_new_elements(const LocationInput& in, std::vector<Placement>& placements, int threads = 1);
// Every entry still at element 0 gets the old element with the nearest centroid (strictly closer
// than 1e20; ties to the lower number) as a copy, or stays at 0.
void find_nearest_elements(const LocationInput& in, std::vector<Placement>& placements, int threads = 1);

// The routines of the transfer that have a plain reference form; the tests put those in place.
struct TransferKernels {
  void (*locate)(const LocationInput&, std::vector<Placement>&, int) = locate_new_elements;
  void (*nearest)(const LocationInput&, std::vector<Placement>&, int) = find_nearest_elements;
  void (*project)(const core::OneBased<double, 2>&, const core::OneBased<int, 2>&, const core::OneBased<double, 2>&,
                  const core::OneBased<double, 1>&, core::OneBased<double, 2>&, int&, std::int64_t, int) = nullptr;
  std::int64_t memory_budget = -1;  // bytes for the least-squares matrix; -1: half the machine's memory
};

// An interpolated element flag: the nearest integer, halves away from zero (0 for a value no
// integer holds).
int round_flag(double v);

// The transferred fields of the new mesh.
struct TransferResult {
  core::OneBased<double, 2> element_record;  // 20 x E, position 3 the node scalar at the centroid
  core::OneBased<int, 1> element_flags;      // E
  core::OneBased<double, 1> node_scalars;    // N
};

// Steps 4 to 9 of the transfer on inputs already read. Returns 0, 6, 7, 10 or 11.
int transfer_fields(const formats::restart_file::Workpiece& old, const NewMesh& mesh, int method, int threads,
                    const TransferKernels& kernels, TransferResult& out);

// The object numbers' group numbers from a list such as "3-1-2" (or blank-separated); entries beyond
// the list, or not integers, are 0.
std::vector<int> parse_group_list(const std::string& list, int object_count);

// The three output files' exact bytes. Returns 0, or 21 when a number does not fit its field (the
// neutral file also takes no group number below 1).
struct TransferFiles {
  std::string neutral, workpiece, tools;
};
int encode_transfer_results(const formats::restart_file::Workpiece& old, const formats::restart_file::ToolSet& tools,
                            NewMesh& mesh, const std::vector<int>& group_list, TransferResult& fields,
                            TransferFiles& out, int threads = 1);

// The work of the step, for the frame.
int transfer_field_variables(remesh_steps::StepRun& run);
int transfer_field_variables_with(remesh_steps::StepRun& run, const TransferKernels& kernels);

}  // namespace wobrin3
