// The assembly step: the meshes of the objects the remesher left alone are taken from the restart
// of the deformed model and written as "obj<k>.gen"; every object file is read and the objects
// merged in number order into one mesh (each keeps its own nodes); their interfaces are joined;
// the assembled mesh ("<restart>.gen" or "mesh3.gen") and its GiD post mesh ("fem3_rs3.post.msh")
// are written before the control file.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/one_based.hpp"
#include "remesh_steps/frame.hpp"

namespace fendor3 {

// Status codes of this step beyond the shared ones.
inline constexpr int status_object_file_unreadable = 2;
inline constexpr int status_restart_unreadable = 4;
inline constexpr int status_undefined_plane = 5;
inline constexpr int status_old_version = 6;

// Coordinates below this in magnitude become 0 in the assembled mesh (0.001 in single precision).
inline constexpr double small_coordinate = 0.0010000000474974513;

// The tokens of a dash-joined control list, at most `count`: each runs up to the first "-" or, when
// there is none, up to the first blank. An entry is empty when the token is not an integer.
struct ListToken {
  bool integer = false;
  long long value = 0;
};
std::vector<ListToken> list_tokens(std::string_view list, int count);

// Entry k - 1: whether object k was remeshed. "none" (its first four characters) names no object;
// a token that is not an integer within 1..object_count is ignored, so that object is carried over.
std::vector<char> remeshed_flags(std::string_view remeshed_objects, int object_count);
// Entry k - 1: object k's group number in the restart; 0 beyond the list, 1 for a token that is not
// an integer (the object keeps the elements of group 1 rather than vanishing).
std::vector<int> restart_groups(std::string_view object_list_1, int object_count);

// "obj<k>.gen" in the folder of the restart path (the text up to and including its last "/").
std::string object_file_name(std::string_view target_path, int k);
// "mesh3.gen" for the placeholder title, else the restart path with "gen" for its last three characters.
std::string assembled_mesh_name(std::string_view target_path);

struct AssembledMesh {
  core::OneBased<double, 2> nodes;  // 3 x N
  std::vector<int> connectivity;    // 8 per element, assembled node numbers
  std::vector<int> objects;         // per element: the k of its object file
  int node_count() const { return nodes.exists() ? nodes.count() : 0; }
  int element_count() const { return int(objects.size()); }
};

using JoinRoutine = void (*)(int, int, std::span<double>, std::span<const int>, std::span<const int>,
                             std::span<const int>, int, int, int, int, int&);

// The work of the step, for the frame; the tests pass the joining routine to compare with.
int assemble_remeshed_model(remesh_steps::StepRun& run);
int assemble_remeshed_model_with(remesh_steps::StepRun& run, JoinRoutine join);

}  // namespace fendor3
