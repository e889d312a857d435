// Outside programs: started by absolute path with an argument vector, then waited for.
#include "shell/outside_program.hpp"

#include <chrono>

#include "kit/box.hpp"
#include "kit/window.hpp"
#include "shell/library_paths.hpp"
#include "shell/state.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/process.hpp"

namespace shell {

int run_program(int wait_ms, const std::string& program, const std::vector<std::string>& args) {
  sysio::SpawnRequest req;
  req.program = program;
  req.args = args;
  if (wait_ms == 0) {
    // Started and left to itself; it outlives us if it must.
    return sysio::start_detached(req) ? 0 : -1;
  }
  std::optional<std::chrono::milliseconds> limit;
  if (wait_ms > 0) limit = std::chrono::milliseconds(wait_ms);
  // The program's own logic waits; its windows still repaint under the busy cursor, and what the user
  // clicks or types meanwhile is thrown away rather than acted on after the program ends.
  kit::begin_busy_wait();
  const sysio::ProcessResult r = sysio::run_and_wait(
      req, [] { kit::busy_wait_tick(); }, limit, [] { return kit::busy_wait_cancelled(); });
  kit::end_busy_wait();
  switch (r.kind) {
    case sysio::ProcessResult::Kind::Exited:
      return 1;
    case sysio::ProcessResult::Kind::TimedOut:
      return 2;
    case sysio::ProcessResult::Kind::Cancelled:
      return 3;
    case sysio::ProcessResult::Kind::StartFailed:
      return -1;
    case sysio::ProcessResult::Kind::Signalled:
    case sysio::ProcessResult::Kind::WaitFailed:
      return 4;
  }
  return 4;
}

std::vector<std::string> database_editor_arguments(const std::string& program_directory, int kind) {
  const int line = kind == 1 ? 3 : 4;
  return {"dummy", kind == 1 ? "1" : "2", library_path(program_directory, line)};
}

int start_database_editor(AppState& app, int kind) {
  if (kind != 1 && kind != 2) return 0;
  const std::string dir(sysio::trim(app.program.program_directory));
  // The editor starts in the program folder, and the folder stays current afterwards.
  sysio::set_current_folder(dir);
  const std::string program = sysio::join(dir, database_editor_name);
  const int status = run_program(-1, program, database_editor_arguments(dir, kind));
  if (status == -1 || status == 3 || status == 4) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     status == -1  ? "The database editor could not be started:\r\n" + program
                     : status == 3 ? "The database editor was cancelled:\r\n" + program
                                   : "The database editor ended abnormally:\r\n" + program,
                     kind == 1 ? "Material database..." : "Machine database...");
  }
  return status;
}

}  // namespace shell
