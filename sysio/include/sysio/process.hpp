#pragma once
// Child processes: started by absolute path with an argument vector (never a shell string, never a
// PATH search), waited for with a repaint hook, or started detached.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sysio/io_status.hpp"

namespace sysio {

struct SpawnRequest {
  std::filesystem::path program;             // absolute
  std::vector<std::string> args;             // argv[1..], passed verbatim
  std::optional<std::filesystem::path> cwd;  // child's folder; the parent's is not touched
  std::optional<std::string> argv0;          // argv[0]; default: the program path
  // run_and_wait only: the child's standard error goes through a pipe that is read while waiting,
  // passed on to our own standard error and its end kept in ProcessResult::errors, so that a caller
  // can show a failing program's own reason. Otherwise the child inherits our standard error. For a
  // child waited for to its end: one left running at a time limit finds the pipe closed.
  bool keep_errors = false;
};

struct ProcessResult {
  enum class Kind { Exited, Signalled, StartFailed, WaitFailed, TimedOut, Cancelled } kind = Kind::Exited;
  int code = 0;       // exit status or signal number
  int sys_errno = 0;  // StartFailed, WaitFailed
  int pid = 0;        // TimedOut: the child still running
  std::string errors;  // keep_errors: the last bytes (at most 8 KiB) the child wrote to its standard error
};

using WaitHook = std::function<void()>;  // called every ~50 ms while waiting
// Asked after each call of the hook: true ends the child, by its own pid: SIGTERM, and SIGKILL when it
// has not ended within two seconds. It is reaped, and the result is Cancelled.
using CancelCheck = std::function<bool()>;
ProcessResult run_and_wait(const SpawnRequest& req, const WaitHook& hook = {},
                           std::optional<std::chrono::milliseconds> limit = {}, const CancelCheck& cancel = {});
// The child outlives us: new session, stdin from /dev/null. An exec failure is still reported.
IoStatus start_detached(const SpawnRequest& req);
int processor_count();  // >= 1; respects the affinity mask
// Start-up of a program that writes files: under a file-size limit (ulimit -f) a write past it then
// fails with EFBIG, which the writers report, instead of ending the process by SIGXFSZ. Children
// started through this header get the default handling back.
void ignore_file_size_signal();
// The first absolute PATH entry holding an executable `name` (relative entries are ignored).
std::optional<std::filesystem::path> find_program(std::string_view name);

}  // namespace sysio
