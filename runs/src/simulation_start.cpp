#include "runs/simulation_start.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/result_step_layout.hpp"
#include "formats/run_data_file.hpp"
#include "formats/start_file.hpp"
#include "kit/box.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/menu.hpp"
#include "kit/window.hpp"
#include "runs/calculation_input.hpp"
#include "runs/data_file_preparation.hpp"
#include "runs/family_orders.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/direct_file.hpp"
#include "sysio/file_head.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/process.hpp"

namespace runs {

namespace {

constexpr const char* run_input_title = "Run input file...";
constexpr const char* start_title = "Start simulation...";
constexpr const char* new_title = "New simulation...";
constexpr const char* continue_title = "Continue simulation...";
constexpr const char* program_title = "KALVEN(R) 3D";
constexpr const char* damaged_text = "File is damaged or contain inappropriate data";
constexpr const char* module_error_text = "Error detected in calculation module";
constexpr float current_revision = 4.0f;
constexpr std::size_t deletion_names_shown = 20;

void error_box(const std::string& text, const char* title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}
bool ask(const std::string& text, const char* title) {
  return kit::message_box(kit::bb_yes_no, kit::bi_question, text, title, 1) == 1;
}

bool has_data_file_extension(const std::string& p) {
  if (p.size() < 4) return false;
  const std::string ext = p.substr(p.size() - 4);
  return ext == ".i3d" || ext == ".I3D";
}

// The revision and the simulation type at the head of the data file, as the readers take them.
bool read_head(const std::string& path, float& revision, int& simulation_type) {
  sysio::ListReader in;
  if (!sysio::ListReader::open(path, in, std::int64_t{256} << 20).ok()) return false;
  if (!in.read(revision)) return false;
  simulation_type = 1;
  if (revision > 3.129f) {
    std::int32_t t = 0;
    if (!in.read(t)) return false;
    simulation_type = t;
  }
  return true;
}

// Step 5a: "<case>_last.r3d" copied to "<case>_continue.r3d", whose record 2 names its step; the copy
// then takes the name of that step file unless one exists. -1 when there is no such file, the copy
// cannot be read or it names a step outside 0..10000: the newest saved step decides then.
int step_of_last_file(const sysio::ResultFileFamily& f) {
  const std::string last = sysio::last_step_file(f), copy = sysio::continue_step_file(f);
  if (!sysio::exists(last)) return -1;
  if (sysio::copy_file(last, copy) != sysio::CopyResult::Ok) return -1;
  sysio::DirectReader in;
  if (!sysio::DirectReader::open(copy, in).ok()) return -1;
  std::int32_t step = 0;
  if (in.integer(2, step) != sysio::RecStatus::Ok || step < 0 || step > last_step_number) return -1;
  sysio::rename_no_replace(copy, sysio::step_file(f, step));
  return step;
}

// The file of another case at the name of a solver input file, or "" when there is none: that case's
// data file exists, or the file's first line names the file itself, as a model file's path line does
// (a mesh input's first line names its own case's model file, a tool input's holds a count).
std::string other_case_file(const std::string& target) {
  const std::string stem = target.substr(0, target.size() - 4);
  for (const char* ext : {".i3d", ".I3D"})
    if (sysio::exists(stem + ext)) return sysio::exists(target) ? target : stem + ext;
  std::string head;
  if (!sysio::read_file_head(target, head, 1024).ok()) return {};
  const std::string_view line =
      sysio::trim_left(sysio::trim_right(std::string_view(head).substr(0, head.find_first_of("\r\n"))));
  const std::size_t slash = line.rfind('/');
  const std::string_view named = slash == std::string_view::npos ? line : line.substr(slash + 1);
  return named == sysio::name_of(target) ? target : std::string();
}

bool executable_file(const std::filesystem::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

bool run_can_start(const std::string& program_folder, const std::vector<std::string>& data_files, const char* title) {
  const Launch l = module_launch(program_folder, program_title);
  const std::filesystem::path module = std::filesystem::path(program_folder) / module_name;
  if (!executable_file(module) || !executable_file(l.program)) {
    error_box(module_error_text, program_title);
    return false;
  }
  // Each file is asked about as its writer writes it (the start file in place, the solver input files
  // replaced through a temporary file beside them); the box names the cause the write would give.
  auto refused = [](const std::string& file, sysio::WriteMode mode, const char* box_title) {
    const std::string cause = sysio::write_refusal_cause(file, mode);
    if (!cause.empty()) error_box(kit::with_cause("The file could not be written:\r\n" + file, cause), box_title);
    return !cause.empty();
  };
  const std::string start_file = sysio::join(program_folder, formats::start_file::file_name);
  if (refused(start_file, sysio::WriteMode::InPlace, program_title)) return false;
  for (const std::string& path : data_files) {
    const sysio::ResultFileFamily family{path.substr(0, path.size() - 4)};
    for (const std::string& f : {sysio::fem_input_file(family), sysio::tool_input_file(family)}) {
      if (const std::string other = other_case_file(f); !other.empty()) {
        error_box("The calculation input would overwrite a file of another case:\r\n" + other, title);
        return false;
      }
      if (refused(f, sysio::WriteMode::Replace, title)) return false;
    }
  }
  return true;
}

std::string undeleted_files_text(const std::vector<std::string>& left) {
  std::string text = "These result files could not be deleted:";
  for (std::size_t i = 0; i < left.size() && i < deletion_names_shown; ++i) text += "\r\n" + left[i];
  if (left.size() > deletion_names_shown)
    text += "\r\n\u2026, and " + std::to_string(left.size() - deletion_names_shown) + " more";
  return text;
}

void reset_window_for_run(std::array<int, 2>& window_pair, int& curve_panel, int& result_view, int& view_mode) {
  curve_panel = 0;
  view_mode = 0;
  if (result_view != -1) result_view = 0;
  for (int id : {6268, 6801, 40004, 40024, 40023, 6378, 6379, 6650}) kit::set_menu_enabled(id, false);
  if (window_pair[1] != 0) kit::close_pane(window_pair[1]);
  window_pair = {0, 0};
  kit::select_target(kit::Target{});
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
}

bool launch_module(const std::string& program_folder, const std::string& run_path, Launcher& launcher, bool* written) {
  const std::string start_file = sysio::join(program_folder, formats::start_file::file_name);
  if (written) *written = false;
  if (const formats::Outcome o = formats::start_file::write(start_file, run_path); !o) {
    error_box(kit::with_cause("The file could not be written:\r\n" + start_file, o.detail), program_title);
    return false;
  }
  if (written) *written = true;
  const Launch l = module_launch(program_folder, console_title(run_path));
  sysio::set_current_folder(program_folder);
  if (!launcher.start(l).ok()) {
    error_box(module_error_text, program_title);
    return false;
  }
  return true;
}

sysio::IoStatus DetachedLauncher::start(const Launch& l) {
  sysio::SpawnRequest r;
  r.program = l.program;
  r.args = l.args;
  r.cwd = l.folder;
  return sysio::start_detached(r);
}

std::string console_title(const std::string& path) {
  const std::string p(sysio::trim_left(sysio::trim_right(path)));
  const std::string k(sysio::trim_right(path));
  if (k.size() > 70) return std::string(program_title) + " - ....." + k.substr(k.size() - 48);
  return std::string(program_title) + " - " + p;
}

Launch module_launch(const std::string& program_folder, const std::string& title) {
  Launch l;
  const std::filesystem::path module = std::filesystem::path(program_folder) / module_name;
  l.folder = program_folder;
  std::optional<std::filesystem::path> terminal;
  if (const char* named = std::getenv(terminal_variable)) {
    const std::string t(named);
    if (!t.empty())
      terminal = t.find('/') != std::string::npos ? std::optional<std::filesystem::path>(t) : sysio::find_program(t);
  } else {
    terminal = sysio::find_program("x-terminal-emulator");
  }
  if (terminal) {
    // The terminal runs a fixed command line whose only argument is the module's path, so that no
    // terminal reads the path as a command line of its own (a terminal handed one word after "-e"
    // may give it to the shell).
    l.program = *terminal;
    l.args = {"-T", title, "-e", "/bin/sh", "-c", "exec \"$0\"", module.string()};
  } else {
    l.program = module;
  }
  return l;
}

bool step_file_damaged(const std::string& path) {
  sysio::DirectReader in;
  if (!sysio::DirectReader::open(path, in).ok()) return true;
  core::ResultStepHeader h;
  if (in.real(1, h.revision) != sysio::RecStatus::Ok) return true;
  for (int k = 2; k <= core::step_header_records; ++k) {
    if (k >= 18 && k <= 29) continue;
    std::int32_t v = 0;
    const sysio::RecStatus st = in.integer(k, v);
    // Record 56 may be left out at the end of the header of a file without tools.
    if (st != sysio::RecStatus::Ok && k != 56) return true;
    h.f[std::size_t(k)] = v;
  }
  if (h.f[30] < 0 || h.f[31] < 0) return true;
  const core::ResultStepLayout l = core::result_step_layout(h);
  if (!l.valid) return true;
  // Every block that the header alone places must lie within the file.
  const std::int64_t needed = l.start_of(core::StepBlock::room_temperature) - 1;
  return in.records() < needed;
}

StartOutcome start_simulation(RunContext& c, int run_mode) {
  // Step 1: the data file.
  std::string path;
  if (c.ask_flag == 1) {
    path = std::string(sysio::trim_right(c.data_file));
  } else {
    const std::optional<std::string> chosen = kit::choose_open_file(
        "Input 3D files|*.i3d;*.I3D|", "Run input file", c.chosen_data_file, 1, kit::FolderRule::make_current);
    if (!chosen) return StartOutcome::stopped;
    path = std::string(sysio::trim_right(*chosen));
    if (!has_data_file_extension(path)) {
      error_box("File type must be *.i3d", run_input_title);
      return StartOutcome::stopped;
    }
  }
  c.chosen_data_file = path;

  // Step 2: the head.
  float revision = 0;
  int simulation_type = 1;
  if (!read_head(path, revision, simulation_type)) {
    error_box(damaged_text, run_input_title);
    return StartOutcome::stopped;
  }
  // Step 3: an older revision.
  bool update = false;
  if (revision < current_revision - 0.001f) {
    if (!ask("The data files are created by an earlier version of KALVEN(R) 3D.\r\n\r\nDo you want the data files to "
             "be automatically updated to the new version by default values?\r\n\r\n(The alternative is to manually "
             "update the data files by going through the input wizard).",
             start_title)) {
      c.queued_action = 2;
      return StartOutcome::stopped;
    }
    update = true;
  }
  // Step 4: the model file.
  const std::string model = sysio::model_file(path);
  if (!sysio::is_file(model)) {
    error_box("Model file *.dat was not found", start_title);
    return StartOutcome::stopped;
  }
  // The path must reach the calculation module whole.
  if (!formats::start_file::fits(path)) {
    error_box("The path cannot be handed to the calculation module (at most 256 characters, no \"*\"):\r\n" + path,
              run_input_title);
    return StartOutcome::stopped;
  }

  // The checks that refuse a run, before anything is copied, asked, deleted or reset.
  CalculationInput input;
  switch (check_calculation_input(path, simulation_type, input)) {
    case CalculationInputStatus::ok:
      break;
    case CalculationInputStatus::no_tools:
      error_box("Model does not contain tools", run_input_title);
      return StartOutcome::stopped;
    case CalculationInputStatus::too_large:
      error_box("The model cannot be handed to the calculation module: " + input.detail, run_input_title);
      return StartOutcome::stopped;
    default:
      error_box(damaged_text, "Run simulation...");
      return StartOutcome::stopped;
  }
  {
    formats::run_data_file::Content content;
    if (!formats::run_data_file::read(path, content)) {
      error_box(module_error_text, program_title);
      return StartOutcome::stopped;
    }
  }

  // The module can be started and every file of the start can be written.
  if (!run_can_start(c.program_folder, {path}, run_input_title)) return StartOutcome::stopped;

  // Step 5: the restart step (a continued run's copy of the last step file is made here and stays).
  const sysio::ResultFileFamily family{path.substr(0, path.size() - 4)};
  int s = 0;
  if (run_mode == 3) s = c.selected_step;
  if (run_mode == 2) {
    s = step_of_last_file(family);
    if (s < 0) s = newest_saved_step(path);
  }
  if ((run_mode == 2 || run_mode == 3) && s > 0) {
    const std::string step = sysio::step_file(family, s);
    if (sysio::exists(step) && step_file_damaged(step)) {
      error_box(std::string(damaged_text) + "\r\n" + step, continue_title);
      return StartOutcome::stopped;
    }
  }

  // Steps 6 and 7: the clean-up.
  const sysio::FamilyFolder ff = sysio::list_family_folder(family);
  const bool new_cleanup = run_mode == 1 || (run_mode == 3 && c.selected_step == 0) || s == 0;
  if (new_cleanup) {
    if (!sysio::probe_family(ff, new_run_test_order()).empty()) {
      if (!ask("Result files exist\r\n\r\nDo you want the exising result files to be deleted?", new_title))
        return StartOutcome::stopped;
      const std::vector<std::string> left = sysio::delete_family(ff, new_run_deletion_order());
      if (!left.empty()) {
        error_box(undeleted_files_text(left), new_title);
        return StartOutcome::stopped;
      }
    }
  } else {
    bool later = !sysio::probe_family(ff, later_steps_test_order(s)).empty();
    const std::string wst = sysio::wst_file(family);
    const bool has_status = sysio::exists(wst);
    const int first_test_step = has_status ? read_strength_test_first_step(wst) : last_step_number;
    if (!later && has_status && s < first_test_step) later = true;
    if (later) {
      if (!ask("Result files of later steps exist\r\n\r\nDo you want these result files to be deleted?",
               continue_title))
        return StartOutcome::stopped;
      std::vector<std::string> left = sysio::delete_family(ff, later_steps_deletion_order(s));
      if (has_status && s < first_test_step) {
        const sysio::IoStatus st = sysio::remove_file(wst);
        if (!st.ok() && st.kind != sysio::IoKind::NotFound) left.push_back(wst);
      }
      if (!left.empty()) {
        error_box(undeleted_files_text(left), continue_title);
        return StartOutcome::stopped;
      }
    }
  }

  // Step 8: the main window.
  reset_window_for_run(c.window_pair, c.curve_panel, c.result_view, c.view_mode);

  // Step 9: the solver input files, from the model already read.
  std::string unwritten;
  if (const formats::Outcome o = write_calculation_input(input, &unwritten); !o) {
    error_box(kit::with_cause("The file could not be written:\r\n" + unwritten, o.detail), run_input_title);
    return StartOutcome::stopped;
  }
  // Step 10: the data file.
  int error_flag = 0;
  prepare_data_file_for_run(path, error_flag, c.selected_step, run_mode, update ? 1 : 0);
  if (error_flag != 0) {
    error_box(module_error_text, program_title);
    return StartOutcome::stopped;
  }
  // Steps 11 to 14: the start file, then the module started on its own from the program folder.
  bool written = false;
  const bool started = launch_module(c.program_folder, path, c.launcher, &written);
  if (written) c.chosen_data_file.clear();
  if (!started) return StartOutcome::stopped;
  return StartOutcome::ended;
}

}  // namespace runs
