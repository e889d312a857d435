#pragma once
// The remesher's run inside the step frame: the surface beside the target mesh, the mesh at the
// requested or an increased cell count, the .gen staged, and the items it owns in the control file.
#include "remesh_steps/frame.hpp"

namespace dorvax3 {

// Codes of the remesher's slot besides the shared ones.
inline constexpr int status_bad_surface = 2;  // surface missing, damaged or not closed
inline constexpr int status_empty_body = 4;   // a body holds no element at a fixed cell count
inline constexpr int status_too_large = 5;    // more than 99999 nodes or elements
inline constexpr int status_no_increase = 6;  // the automatic increase reached 99999 elements first

// The surface file the run meshes: in the folder of target_path, obj<N>_srf.tri.msh for object N
// of the remeshing chain, else fem3_srf.tri.msh.
std::string surface_file_name(const formats::remesh_control::Control& c);

int remesh_work(remesh_steps::StepRun& run);

}  // namespace dorvax3
