// The surface extraction step: the boundary faces of the hexahedral mesh of a workpiece restart,
// split into triangles and written as one surface file for all objects ("fem3_srf.tri.msh") and
// one per object ("obj<k>_srf.tri.msh"), with the object count and two per-object lists in the
// control file.
#pragma once

#include "remesh_steps/frame.hpp"

namespace pelimo3 {

// Status codes of this step beyond the shared ones.
inline constexpr int status_restart_unreadable = 2;  // also: an object number below 1, an object
                                                     // without boundary faces
inline constexpr int status_old_version = 4;

// The work of the step, for the frame: reads the restart named by target_path (relative to the
// run's folder), stages the surface files in the run's folder and sets object_count,
// selected_object, object_list_1 and object_list_2. Returns the status.
int extract_restart_surface(remesh_steps::StepRun& run);

}  // namespace pelimo3
