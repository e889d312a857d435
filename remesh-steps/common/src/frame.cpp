/*
 * Runs one remesh step program inside a common frame. run_step_frame reads the shared control file
 * with the precision the program uses, lets the work run only when the program's own status slot
 * allows it, and writes the final status back into that slot. The work writes its outputs through
 * StagedOutputs, which holds each file staged and synced until commit_all. Outputs are committed
 * only for statuses that keeps_work accepts, and only after the changed control items are shown to
 * encode; otherwise they are discarded and the control items restored. The remaining functions map
 * programs to names, titles and status messages, and derive related file names.
 */
#include "remesh_steps/frame.hpp"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <map>

#include "formats/restart_file.hpp"
#include "sysio/bytes.hpp"
#include "sysio/fields.hpp"
#include "sysio/process.hpp"

namespace remesh_steps {

namespace rc = formats::remesh_control;
namespace fs = std::filesystem;

// Returns an empty string for a value outside the seven listed programs.
const char* program_name(Program p) {
  switch (p) {
    case Program::pelimo3:
      return "pelimo3";
    case Program::dorvax3:
      return "dorvax3";
    case Program::fendor3:
      return "fendor3";
    case Program::kestrun3:
      return "kestrun3";
    case Program::wobrin3:
      return "wobrin3";
    case Program::sarnix3:
      return "sarnix3";
    case Program::ulmeta3:
      return "ulmeta3";
  }
  return "";
}

// Each program owns one status field of the control record; a value outside the listed programs
// falls back to the surface field.
int& own_slot(rc::Control& c, Program p) {
  switch (p) {
    case Program::pelimo3:
      return c.status_surface;
    case Program::dorvax3:
      return c.status_remesh;
    case Program::fendor3:
      return c.status_assemble;
    case Program::kestrun3:
      return c.status_renumber;
    case Program::wobrin3:
      return c.status_transfer;
    case Program::sarnix3:
      return c.status_contact;
    case Program::ulmeta3:
      return c.status_boundary;
  }
  return c.status_surface;
}

// Creates, writes and syncs the file in that order, stopping at the first failed step. The file
// joins files_ only when all three succeed, so commit_all never sees a partial one; on failure the
// message is kept in failure_.
bool StagedOutputs::stage(const fs::path& target, std::string_view bytes) {
  sysio::AtomicFile f;
  sysio::IoStatus st = sysio::AtomicFile::create(target, f);
  if (st.ok()) st = f.write(bytes);
  if (st.ok()) st = f.sync();
  if (!st.ok()) {
    failure_ = st.message();
    return false;
  }
  files_.push_back(std::move(f));
  return true;
}

// The caller's writer gets a put callback that writes one piece and reports whether it succeeded,
// and the writer may return false to abandon the file. If the writer stops without an I/O error,
// failure_ is left unchanged, so only I/O failures carry a message; either way the file is
// discarded and not staged.
bool StagedOutputs::stage_pieces(const fs::path& target, const std::function<bool(const PutPiece& put)>& write) {
  sysio::AtomicFile f;
  sysio::IoStatus st = sysio::AtomicFile::create(target, f);
  // The writer runs only when the file was created; st keeps the status of the first failed write
  // for the checks below.
  const bool written = st.ok() && write([&](std::string_view piece) {
                         st = f.write(piece);
                         return st.ok();
                       });
  if (st.ok() && written) st = f.sync();
  if (!st.ok() || !written) {
    if (!st.ok()) failure_ = st.message();
    f.discard();
    return false;
  }
  files_.push_back(std::move(f));
  return true;
}

// Commits in staging order; after the first failed commit the rest are discarded, while files
// committed before it stay in place. For staged A, B, C where B fails, A is committed, C is
// discarded and false is returned.
bool StagedOutputs::commit_all() {
  bool ok = true;
  for (sysio::AtomicFile& f : files_) {
    if (!ok) {
      f.discard();
      continue;
    }
    sysio::IoStatus st = f.commit();
    if (!st.ok()) {
      failure_ = st.message();
      ok = false;
    }
  }
  // Cleared in every case, so a second call commits nothing and returns true.
  files_.clear();
  return ok;
}

void StagedOutputs::discard() {
  for (sysio::AtomicFile& f : files_) f.discard();
  files_.clear();
}

namespace {

// The folder holding the running executable, read through the Linux /proc link; an empty path when
// the link cannot be read.
fs::path executable_folder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path{} : exe.parent_path();
}

// Work may start from slot 0; the boundary step may also start again from its code 5.
bool slot_allows_work(Program p, int slot) { return slot == 0 || (p == Program::ulmeta3 && slot == 5); }

// Codes after which the work's outputs and control items are kept: done, for the boundary step
// also "boundary defined, no symmetry condition assigned", for the field transfer "element condition
// test failed", for the assembly and the tool contact an undefined plane (the assembly still writes
// its meshes, the tool contact its report up to that point).
bool keeps_work(Program p, int status) {
  return status == status_done || (p == Program::ulmeta3 && status == 5) || (p == Program::wobrin3 && status == 6) ||
         ((p == Program::fendor3 || p == Program::sarnix3) && status == 5);
}

}  // namespace

// Returns the preference value only when it lies in 1 to the machine's processor count; a missing,
// unreadable or short file, or a value out of that range, gives the processor count. Record 14
// starts at byte (14 - 1) * 8 = 104, and the file must hold at least 14 * 8 = 112 bytes.
int step_thread_count(const fs::path& program_folder) {
  const int machine = sysio::processor_count();
  std::string bytes;
  // The preferences are 8-byte records; the processor count is the integer of record 14.
  constexpr std::size_t record = 14;
  if (!sysio::read_file(program_folder / "prefs.dbs", bytes, 4096).ok() || bytes.size() < record * 8) return machine;
  const int n = sysio::load_i32(reinterpret_cast<const std::byte*>(bytes.data()) + (record - 1) * 8);
  return n >= 1 && n <= machine ? n : machine;
}

// The status starts as done and is replaced by the outcome of each stage: unreadable control,
// refused slot, the work's own code, or a later encoding or commit failure. Whatever it ends as is
// written to the program's own slot.
FrameResult run_step_frame(Program p, const StepWork& work, const FrameOptions& options) {
  // An empty folder means the current directory.
  const fs::path folder = options.folder.empty() ? fs::path(".") : options.folder;
  const fs::path control_path = folder / rc::file_name;
  // kestrun3 reads and writes the control file in single precision; every other program uses dual.
  const rc::Precision precision = p == Program::kestrun3 ? rc::Precision::single : rc::Precision::dual;
  FrameResult result;

  rc::Control c = rc::start_values();
  int status = status_done;
  if (!rc::read(control_path, c, precision)) {
    status = status_control_unreadable;
  } else if (!slot_allows_work(p, own_slot(c, p))) {
    status = status_refused;
  } else {
    // A copy of the items as read, restored when the work's result is not kept, so nothing the
    // work changed is written.
    const rc::Control before = c;
    StagedOutputs outputs;
    StepRun run{c, folder, 1, outputs};
    // Taken from the given program folder, or from the executable's folder when none is given;
    // run.threads starts at 1 before this.
    run.threads = step_thread_count(options.program_folder.empty() ? executable_folder() : options.program_folder);
    status = work(run);
    if (keeps_work(p, status)) {
      // The control file must be writable with what the work set before any output replaces an
      // old one; otherwise nothing of the work is kept.
      own_slot(c, p) = status;
      std::string probe;
      // probe is only a trial encoding; the bytes actually written are encoded again below, after
      // the final status is set.
      if (!rc::encode(c, probe)) {
        status = status_does_not_fit;
      } else if (!outputs.commit_all()) {
        status = status_output_failed;
      }
    }
    // Checked again rather than as an else. A kept result that then failed to encode or commit now
    // has a status keeps_work rejects, so its outputs are discarded and the items restored. After
    // a failed commit_all the list is already empty, so discard has nothing left to drop.
    if (!keeps_work(p, status)) {
      outputs.discard();
      c = before;
    }
  }

  // Runs on every path, including unreadable control where c still holds the start values, so a
  // written file carries this run's status.
  own_slot(c, p) = status;
  result.status = status;
  std::string bytes;
  if (!rc::encode(c, bytes)) {
    // Items as read that no longer fit their fields (a hand-edited file): the file cannot carry a
    // status, so it is removed rather than left claiming the step's old slot value.
    ::unlink(control_path.c_str());
    return result;
  }
  // The file is written in place; control_written reports whether that succeeded.
  result.control_written =
      sysio::write_file_atomically(control_path, std::string_view(bytes), sysio::WriteMode::InPlace).ok();
  return result;
}

// Ignoring SIGXFSZ makes a write past the process's file size limit fail with an error, reported
// through the frame's status, instead of ending the process.
int step_program_main(Program p, const StepWork& work) {
  ::signal(SIGXFSZ, SIG_IGN);
  return run_step_frame(p, work).exit_code();
}

double parse_format_version(std::string_view title) { return formats::restart_file::parse_format_version(title); }

// A NaN version compares false and is rejected.
bool format_version_supported(double version) { return version >= formats::restart_file::lowest_version; }

// Replaces the last three characters of the right-trimmed path with rs2, so model.rst followed by
// spaces becomes model.rs2; a trimmed path shorter than four characters gives just rs2.
std::string make_rs2_name(std::string_view target_path) {
  std::string_view t = sysio::trim_right(target_path);
  if (t.size() < 4) return "rs2";
  return std::string(t.substr(0, t.size() - 3)) + "rs2";
}

// Splits after the last slash, so the folder part keeps its trailing slash and is put back in
// front of the result unchanged.
std::optional<std::string> make_tool_restart_name(std::string_view restart_path) {
  const std::size_t slash = restart_path.rfind('/');
  const std::size_t name_at = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string folder(restart_path.substr(0, name_at));
  std::string name(restart_path.substr(name_at));

  // "<stem>_fem_<n>" with an optional extension: the calculation module's tool restart of step n.
  const std::size_t dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::size_t fem = base.rfind("_fem_");
  // Needs at least one character after _fem_, all of them digits. The tail is taken from name, so
  // the extension is kept: /w/part_fem_12.rst gives /w/part_tool_12.rst.
  if (fem != std::string::npos && fem + 5 < base.size()) {
    bool digits = true;
    for (std::size_t k = fem + 5; k < base.size(); ++k) digits = digits && std::isdigit((unsigned char)base[k]);
    if (digits) return folder + base.substr(0, fem) + "_tool_" + name.substr(fem + 5);
  }

  const std::size_t last = name.find_last_of("fem3");
  if (last == std::string::npos || last + 1 < 4) return std::nullopt;
  name.replace(last - 3, 4, "die3");
  return folder + name;
}

const char* step_title(Program p) {
  switch (p) {
    case Program::pelimo3:
      return "Load and extract surface";
    case Program::dorvax3:
      return "Remesh";
    case Program::fendor3:
      return "Assemble";
    case Program::kestrun3:
      return "Optimize node numbering";
    case Program::wobrin3:
      return "Transfer field variables";
    case Program::sarnix3:
      return "Ensure contact with tools";
    case Program::ulmeta3:
      return "Assign symmetry conditions";
  }
  return "";
}

// Codes shared by all steps are answered first, so they take precedence over the per-program
// tables. Any other code is looked up in the program's table, and an unknown code gives an empty
// list; the tables are built once, on the first call.
std::vector<StatusMessage> step_status_messages(Program p, int code) {
  static const std::string damaged_control = "Control file dorvax3.dat was damaged.";
  static const std::string start_over =
      "Due to previous errors: This window needs to be closed and remeshing has to start over.";
  static const std::string version = "Restart file *.rst has an unsupported format version.";
  static const std::string not_written = "Output files of this step could not be written.";
  static const std::string does_not_fit = "The model does not fit the file formats (at most 99999 nodes and elements).";
  using Table = std::map<int, std::vector<StatusMessage>>;
  static const std::map<Program, Table> tables = {
      {Program::pelimo3,
       {{0, {{"Restart file has been loaded and surface has been succesfully extracted.", false}}},
        {2, {{"Restart file *.rst is damaged or contain inappropriate data."}}},
        {4, {{version}}}}},
      {Program::dorvax3,
       {{0, {{"All-hexahedral remeshing has completed. Evaluate the new mesh before proceeding.", false}}},
        {2, {{"Triangular surface mesh *.tri.msh is damaged or contain inappropriate data."}}},
        {4, {{"All vertices were not captured by a node."}}},
        {5, {{"Number of nodes exceeds allocation (contact software developer)."}}},
        {6,
         {{"Maximum number of allowable elements in bounding box reached without satisfying geometry. Simplify "
           "initial geometry or perform remeshing in an earlier step with less deformation."}}}}},
      {Program::fendor3,
       {{0, {{"Objects succesfully assembled to a model.", false}}},
        {2, {{"One of the remeshed object files *.gen is damaged or contain inappropriate data."}}},
        {4, {{"Restart file *.rst is damaged or contain inappropriate data."}}},
        {5, {{"Undefined implicit plane."}}},
        {6, {{version}}}}},
      {Program::kestrun3,
       {{0, {{"Optimization of node numbering has completed.", false}}},
        {2, {{"Generated mesh file *.gen is damaged or contain inappropriate data."}}},
        {4, {{"Mesh data file *.dat is damaged or contain inappropriate data."}}}}},
      {Program::wobrin3,
       {{0,
         {{"Transfer of field variables has completed. Field variables are available in fem99999.neu and can be "
           "viewed in the postprocessor.",
           false}}},
        {2, {{"Restart file *.rst is damaged or contain inappropriate data."}}},
        {4, {{"Tool restart file *.rst is damaged or contain inappropriate data."}}},
        {5, {{"Generated mesh file *.gen is damaged or contain inappropriate data."}}},
        {6, {{"The mesh did not pass the element condition test."}}},
        {7, {{"Transfer of field variables failed."}}},
        {8, {{version}}},
        {10, {{"Unknown transfer method."}}},
        {11, {{"Not enough memory for transfer by least squares. Use transfer by weighted volumes."}}}}},
      {Program::sarnix3,
       {{0, {{"Contact with tools has been ensured.", false}}},
        {2, {{"New restart file *.rs2 is damaged or contain inappropriate data."}}},
        {4, {{"New tool restart file *.rs2 is damaged or contain inappropriate data."}}},
        {5, {{"Tool contains undefined plane."}}},
        {6, {{version}}}}},
      {Program::ulmeta3,
       {{0, {{"Boundary has been defined and symmetry conditions have been assigned.", false}}},
        {2, {{"Mesh data file *.dat is damaged or contain inappropriate data."}}},
        {4, {{"New restart file *.rs2 is damaged or contain inappropriate data."}}},
        {5, {{"Boundary has been defined.", false}, {"No symmetry conditions were assigned.", false}}},
        {6, {{version}}},
        {7, {{"Boundary contains undefined plane."}}}}},
  };
  switch (code) {
    case status_control_unreadable:
      return {{damaged_control}};
    case status_refused:
      return {{start_over}};
    case status_output_failed:
      return {{not_written}};
    case status_does_not_fit:
      return {{does_not_fit}};
    default:
      break;
  }
  // at throws for a program missing from the map; each of the seven programs has an entry.
  const Table& t = tables.at(p);
  auto it = t.find(code);
  return it == t.end() ? std::vector<StatusMessage>{} : it->second;
}

}  // namespace remesh_steps
