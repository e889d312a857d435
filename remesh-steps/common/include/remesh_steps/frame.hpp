// What every step program does around its work: start values, the control file read, the own-slot
// check, the work, the outputs made durable and renamed, and the control file written last with
// the status in the program's own slot.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/remesh_control.hpp"
#include "sysio/atomic_file.hpp"

namespace remesh_steps {

// The programs that leave their status in the control file (the remesher stand-in included).
enum class Program { pelimo3, dorvax3, fendor3, kestrun3, wobrin3, sarnix3, ulmeta3 };

const char* program_name(Program p);
// The item of the control file that holds the program's status.
int& own_slot(formats::remesh_control::Control& c, Program p);

// Status codes every program shares.
inline constexpr int status_done = 0;
inline constexpr int status_control_unreadable = 1;
inline constexpr int status_refused = 3;
inline constexpr int status_output_failed = 20;  // an output file could not be written
inline constexpr int status_does_not_fit = 21;   // a value does not fit its field in a file

// Output files of one run: each is written to a temporary file and made durable when staged; only
// after the work has succeeded are they renamed over their targets, one after the other. Whatever
// is not committed is removed with its temporary file, and the old targets stay.
class StagedOutputs {
 public:
  bool stage(const std::filesystem::path& target, std::string_view bytes);  // false: status 20
  // As stage, with the bytes that `write` hands to `put` piece by piece, so a large text is never
  // held whole. Nothing is staged when `write` returns false (its own refusal: failure() is left as
  // it was) or a piece cannot be written (status 20).
  using PutPiece = std::function<bool(std::string_view)>;
  bool stage_pieces(const std::filesystem::path& target, const std::function<bool(const PutPiece& put)>& write);
  bool commit_all();  // false: status 20
  void discard();
  std::size_t size() const { return files_.size(); }
  const std::string& failure() const { return failure_; }

 private:
  std::vector<sysio::AtomicFile> files_;
  std::string failure_;
};

struct StepRun {
  formats::remesh_control::Control& control;
  std::filesystem::path folder;  // the working folder: the control file and relative names
  int threads = 1;
  StagedOutputs& outputs;
};

// The work of one program: returns its status (0 done, else one of its codes) and changes only
// the control items its step owns.
using StepWork = std::function<int(StepRun&)>;

struct FrameOptions {
  std::filesystem::path folder;          // where dorvax3.dat lies; empty: the current folder
  std::filesystem::path program_folder;  // where prefs.dbs lies; empty: the folder of this executable
};

struct FrameResult {
  int status = -1;  // the status written into the own slot
  bool control_written = false;
  int exit_code() const { return control_written ? 0 : 1; }
};

FrameResult run_step_frame(Program p, const StepWork& work, const FrameOptions& options = {});

// main() of a step program: a file-size limit makes writes fail instead of ending the process;
// the frame runs in the current folder; exit code 0 once the control file is written, else 1.
int step_program_main(Program p, const StepWork& work);

// Threads for the work: the processor count of the preferences (prefs.dbs in `program_folder`)
// when it lies within 1 .. the machine's, else the machine's.
int step_thread_count(const std::filesystem::path& program_folder);

// The format version at the start of a restart title (0 when it holds none).
double parse_format_version(std::string_view title);
bool format_version_supported(double version);

// target_path with its last three characters replaced by "rs2" ("rs2" for fewer than 4).
std::string make_rs2_name(std::string_view target_path);
// The tool restart beside a workpiece restart, from the file name only: "<stem>_fem_<n>.<ext>"
// gives "<stem>_tool_<n>.<ext>"; another name has the four characters ending at its last f, e, m
// or 3 replaced by "die3" (fem3.rst gives die3.rst). No name when that character stands among the
// first three of the file name.
std::optional<std::string> make_tool_restart_name(std::string_view restart_path);

// The messages the main program shows for a slot value after a step, in order; empty for none.
struct StatusMessage {
  std::string text;
  bool exclamation = true;
};
const char* step_title(Program p);
std::vector<StatusMessage> step_status_messages(Program p, int code);

}  // namespace remesh_steps
