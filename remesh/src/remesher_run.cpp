/*
 * Runs a named program from the program folder, maps its outcome to ended, start failure,
 * cancellation or abnormal end, and words each failure. It also moves an existing mesh to
 * "<mesh>.previous", so that restore_mesh can put it back or keep_new_mesh can delete it,
 * depending on had_mesh.
 */
#include "remesh/remesher_run.hpp"

#include "sysio/fsutil.hpp"

namespace remesh {

ProgramRun run_remesh_program(std::string_view name, const sysio::WaitHook& hook, const sysio::CancelCheck& cancel) {
  sysio::SpawnRequest req;
  req.program = sysio::join(sysio::program_folder().string(), name);
  const sysio::ProcessResult r = sysio::run_and_wait(req, hook, {}, cancel);
  ProgramRun run;
  run.code = r.code;
  switch (r.kind) {
    case sysio::ProcessResult::Kind::Exited:
      run.kind = ProgramRun::Kind::ended;
      break;
    case sysio::ProcessResult::Kind::StartFailed:
      run.kind = ProgramRun::Kind::start_failed;
      break;
    case sysio::ProcessResult::Kind::Cancelled:
      run.kind = ProgramRun::Kind::cancelled;
      break;
    // Any other result kind counts as an abnormal end; the exit code is copied whatever the kind.
    default:
      run.kind = ProgramRun::Kind::abnormal_end;
      break;
  }
  return run;
}

std::string remesh_program_failure_text(std::string_view what, std::string_view name, const ProgramRun& run) {
  const std::string who = std::string(what) + " " + std::string(name);
  switch (run.kind) {
    case ProgramRun::Kind::start_failed:
      return "The " + who + " could not be started.";
    case ProgramRun::Kind::abnormal_end:
      return "The " + who + " ended abnormally.";
    case ProgramRun::Kind::cancelled:
      return "The " + who + " was cancelled.";
    // An ended run has no failure text and yields an empty string.
    default:
      return "";
  }
}

bool set_mesh_aside(MeshAside& a, const std::string& mesh_path) {
  a.mesh = mesh_path;
  a.aside = mesh_path + ".previous";
  // A leftover aside file is removed first, since the rename below does not replace an existing
  // file.
  sysio::remove_file(a.aside);
  if (!sysio::exists(mesh_path)) return true;
  if (sysio::rename_no_replace(mesh_path, a.aside) != sysio::RenameResult::Ok) return false;
  a.had_mesh = true;
  return true;
}

void restore_mesh(const MeshAside& a) {
  // The new mesh is deleted before the old one is renamed back, for the same no-replace reason.
  sysio::remove_file(a.mesh);
  if (a.had_mesh) sysio::rename_no_replace(a.aside, a.mesh);
}

void keep_new_mesh(const MeshAside& a) {
  if (a.had_mesh) sysio::remove_file(a.aside);
}

}  // namespace remesh
