// The run of the remesher dorvax3 (and of any step program of the remeshing chain): started by its
// absolute path in the program folder with no arguments, in the current folder, and waited for.
#pragma once

#include <string>
#include <string_view>

#include "sysio/process.hpp"

namespace remesh {

inline constexpr const char* remesher_name = "dorvax3";

struct ProgramRun {
  enum class Kind { ended, start_failed, abnormal_end, cancelled } kind = Kind::ended;
  int code = 0;  // exit status (not used) or the signal number
  bool ok() const { return kind == Kind::ended; }
};

// Starts <program folder>/<name> with an empty argument vector in the current folder and waits for
// its end; `hook` runs while waiting, and `cancel` true ends the program. The exit code of a normal end
// is not looked at.
ProgramRun run_remesh_program(std::string_view name, const sysio::WaitHook& hook = {},
                              const sysio::CancelCheck& cancel = {});

// The box text for a run that did not end normally, naming the program ("" for a normal end).
std::string remesh_program_failure_text(std::string_view what, std::string_view name, const ProgramRun& run);

// The mesh of an object set aside while the remesher runs, so that a failed run leaves the previous
// mesh (or none) in place and a stale one never counts as new.
struct MeshAside {
  std::string mesh, aside;
  bool had_mesh = false;
};

// Moves `mesh_path` to `<mesh_path>.previous` when it exists; false when it could not be moved.
bool set_mesh_aside(MeshAside& a, const std::string& mesh_path);
// A failed run: the new mesh (if any) removed and the previous one put back.
void restore_mesh(const MeshAside& a);
// A successful run: the previous mesh dropped.
void keep_new_mesh(const MeshAside& a);

}  // namespace remesh
