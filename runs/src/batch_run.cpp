// The batch runs: "Batch run all...", "Batch run from current data file..." and "Continue from current
// data file...". Everything that can refuse the run is checked for every data file of the range before
// the clean-up question, so a refused run deletes and writes nothing; then the clean-up, the solver
// input files and data files of every entry, the batch file with its run mode, and one launch.
#include <cctype>
#include <map>
#include <set>
#include <string_view>

#include "formats/batch_file.hpp"
#include "formats/run_data_file.hpp"
#include "formats/start_file.hpp"
#include "kit/box.hpp"
#include "runs/batch_runs.hpp"
#include "runs/calculation_input.hpp"
#include "runs/data_file_preparation.hpp"
#include "runs/family_orders.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"
#include "sysio/file_head.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"

namespace runs {

namespace {

constexpr const char* program_title = "KALVEN(R) 3D";
constexpr const char* batch_run_title = "Batch run...";
constexpr const char* run_batch_file_title = "Run batch file...";
constexpr const char* damaged_text = "File is damaged or contain inappropriate data";
constexpr const char* module_error_text = "Error detected in calculation module";
constexpr float current_revision = 4.0f;
constexpr std::size_t path_width = 256;
constexpr std::size_t head_bytes = 16384;

void error_box(const std::string& text, const char* title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}
// A refusal names the data file it concerns in a second paragraph.
void entry_box(const std::string& text, const std::string& path, const char* title) {
  error_box(text + "\r\n\r\n" + path, title);
}
bool ask(const std::string& text, const char* title) {
  return kit::message_box(kit::bb_yes_no, kit::bi_question, text, title, 1) == 1;
}

// One data file of the range, as the check pass found it.
struct Entry {
  std::string path;     // the batch folder and the entry
  int type = 1;         // simulation type
  // The stored restart step; 0 counts as the last step a family can hold, so that a continued entry
  // of step 0 is neither tested nor cleaned up whatever step numbers its results reach.
  int restart = sysio::any_number;
  bool continued = false;
};

bool drive_letter(const std::string& entry) {
  return entry.size() >= 2 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':';
}

// The head: the revision, the simulation type from revision 3.13 on, the path line (not used), and
// the restart step, the second value of the first count line.
bool read_head(const std::string& path, float& revision, Entry& e) {
  // The head lies within the first lines; the rest of a large data file is not read here.
  std::string text;
  if (!sysio::read_file_head(path, text, head_bytes)) return false;
  sysio::ListReader in{std::move(text)};
  if (!in.read(revision)) return false;
  e.type = 1;
  if (revision > 3.129f) {
    std::int32_t t = 0;
    if (!in.read(t)) return false;
    e.type = t;
  }
  if (in.at_end()) return false;
  in.raw_line();
  std::int32_t v[4] = {0, 0, 0, 0};
  if (!in.read(v[0], v[1], v[2], v[3])) return false;
  e.restart = v[1] == 0 ? sysio::any_number : v[1];
  return true;
}

// One listing per folder for the whole call: the first case of a folder probes as a single start does
// (a few names asked directly, the listing only when they do not answer); the other cases of the
// folder share its listing, from which the cases that hold any result file are known at once.
class FolderListings {
 public:
  sysio::FamilyFolder& of(const std::string& data_file) {
    const sysio::ResultFileFamily f{data_file.substr(0, data_file.size() - 4)};
    sysio::FamilyFolder ff = sysio::list_family_folder(f);
    auto it = first_.find(ff.folder);
    if (it == first_.end()) {
      const std::string key = ff.folder;
      return first_.emplace(key, Folder{std::move(ff), {}, false}).first->second.first;
    }
    if (it->second.first.base == ff.base) return it->second.first;
    others_ = it->second.first.sibling(ff.base);
    return others_;
  }
  // Whether a new run of this case would find a result file.
  bool new_run_results(const std::string& data_file) {
    sysio::FamilyFolder& ff = of(data_file);
    Folder& f = first_.find(ff.folder)->second;
    if (&ff == &f.first) return !sysio::probe_family(ff, new_run_test_order()).empty();
    if (!f.indexed) {
      ff.listing().for_each([&](std::string_view name) {
        const std::string_view c = new_run_member_case(name);
        if (!c.empty()) f.cases.emplace(c);
      });
      f.indexed = true;
    }
    return f.cases.count(ff.base) > 0;
  }

 private:
  struct Folder {
    sysio::FamilyFolder first;
    std::set<std::string> cases;  // the cases with a result file a new run looks for
    bool indexed = false;
  };
  std::map<std::string, Folder> first_;
  sysio::FamilyFolder others_;
};

// Whether a run of this entry would overwrite results: for the continued entry the files of later
// steps (and a status file recording a later step), for every other entry any result file.
bool has_results(const Entry& e, FolderListings& listings) {
  if (!e.continued) return listings.new_run_results(e.path);
  const sysio::ResultFileFamily family{e.path.substr(0, e.path.size() - 4)};
  if (!sysio::probe_family(listings.of(e.path), later_steps_test_order(e.restart)).empty()) return true;
  const std::string wst = sysio::wst_file(family);
  return sysio::exists(wst) && e.restart < read_strength_test_first_step(wst);
}

// Deletes what a run of this entry would overwrite; the names that could not be deleted are added.
void delete_results(const Entry& e, const sysio::FamilyFolder& ff, std::vector<std::string>& left) {
  const sysio::ResultFileFamily family{e.path.substr(0, e.path.size() - 4)};
  if (!e.continued) {
    for (std::string& n : sysio::delete_family(ff, new_run_deletion_order())) left.push_back(std::move(n));
    return;
  }
  const std::string wst = sysio::wst_file(family);
  const bool later_test = sysio::exists(wst) && e.restart < read_strength_test_first_step(wst);
  for (std::string& n : sysio::delete_family(ff, later_steps_deletion_order(e.restart))) left.push_back(std::move(n));
  if (later_test) {
    const sysio::IoStatus st = sysio::remove_file(wst);
    if (!st.ok() && st.kind != sysio::IoKind::NotFound) left.push_back(wst);
  }
}

// The start's read-only checks on one entry; false after the box that names it.
bool entry_can_run(const Entry& e, bool update) {
  if (e.path.size() > path_width) {
    entry_box("The path of the data file is longer than 256 characters:", e.path, batch_run_title);
    return false;
  }
  if (!sysio::is_file(sysio::model_file(e.path))) {
    entry_box("Model file *.dat was not found", e.path, batch_run_title);
    return false;
  }
  CalculationInput input;
  switch (check_calculation_input(e.path, e.type, input)) {
    case CalculationInputStatus::ok:
      break;
    case CalculationInputStatus::no_tools:
      entry_box("Model does not contain tools", e.path, batch_run_title);
      return false;
    case CalculationInputStatus::too_large:
      entry_box("The model cannot be handed to the calculation module: " + input.detail, e.path, batch_run_title);
      return false;
    default:
      entry_box(damaged_text, sysio::model_file(e.path), run_batch_file_title);
      return false;
  }
  if (update) {
    formats::run_data_file::Content content;
    if (!formats::run_data_file::read(e.path, content)) {
      entry_box(module_error_text, e.path, program_title);
      return false;
    }
  }
  return true;
}

// The solver input files and, after an accepted update, the data file; false after a box.
bool prepare_entry(const Entry& e, bool update) {
  if (!sysio::is_file(e.path)) {
    entry_box("Data file *.i3d was not found", e.path, batch_run_title);
    return false;
  }
  if (!sysio::is_file(sysio::model_file(e.path))) {
    entry_box("Model file *.dat was not found", e.path, batch_run_title);
    return false;
  }
  int tools_flag = 0;
  std::string detail, unwritten;
  switch (write_calculation_input_files(e.path, tools_flag, e.type, &detail, &unwritten)) {
    case CalculationInputStatus::ok:
      break;
    case CalculationInputStatus::no_tools:
      entry_box("Model does not contain tools", e.path, batch_run_title);
      return false;
    case CalculationInputStatus::write_failed:
      error_box(kit::with_cause("The file could not be written:\r\n" + unwritten, detail), batch_run_title);
      return false;
    default:
      entry_box(damaged_text, sysio::model_file(e.path), run_batch_file_title);
      return false;
  }
  if (update) {
    int error_flag = 0;
    prepare_data_file_for_run(e.path, error_flag, 0, 0, 1);
    if (error_flag != 0) {
      entry_box(module_error_text, e.path, program_title);
      return false;
    }
  }
  return true;
}

}  // namespace

BatchOutcome run_batch(BatchContext& c, int action) {
  // 1: the batch file must have been set up with entries.
  if (c.available != 1) {
    error_box("Batch file not available", batch_run_title);
    return BatchOutcome::done;
  }
  const std::string batch(sysio::trim_right(c.batch_file));
  if (!formats::start_file::fits(batch)) {
    error_box("The path cannot be handed to the calculation module (at most 256 characters, no \"*\"):\r\n" + batch,
              batch_run_title);
    return BatchOutcome::done;
  }
  // 2: the batch file as it is on disk.
  formats::batch_file::Content content;
  if (!formats::batch_file::read(batch, content)) {
    entry_box(damaged_text, batch, run_batch_file_title);
    return BatchOutcome::done;
  }
  BatchList& l = c.list;
  l.entries = std::move(content.entries);
  l.active = content.active;
  l.mode = content.mode;
  l.saved_count = l.count();
  l.folder = batch_folder(batch);
  const int n = l.count();
  // An active index that names no entry has nothing to run from.
  if ((action == 10 || action == 11) && (l.active < 1 || l.active > n)) {
    error_box("Batch file not available", batch_run_title);
    return BatchOutcome::done;
  }
  const int first = action == 9 ? 1 : l.active;

  // 3: the check pass: every head, the update question once, the look for results.
  std::vector<Entry> range;
  FolderListings listings;
  bool update = false, cleanup = false;
  for (int i = first; i <= n; ++i) {
    const std::string& entry = l.entries[std::size_t(i - 1)];
    Entry e;
    e.path = l.folder + entry;
    e.continued = action == 11 && i == first;
    c.data_file = e.path;
    float revision = 0;
    // A drive-letter entry names nothing here.
    if (drive_letter(entry) || !sysio::is_file(e.path) || !read_head(e.path, revision, e)) {
      entry_box(damaged_text, e.path, run_batch_file_title);
      return BatchOutcome::done;
    }
    if (!update && revision < current_revision - 0.001f) {
      if (!ask("At least one set of data files is created by an earlier version of KALVEN(R) 3D.\r\n\r\nDo you want "
               "all data files to be automatically updated to the new version by default values?\r\n\r\n(The "
               "alternative is to manually update the data files by going through the input wizard).",
               "Start batch simulation..."))
        return BatchOutcome::done;
      update = true;
    }
    if (!cleanup && e.path.size() >= 4) cleanup = has_results(e, listings);
    range.push_back(std::move(e));
  }
  for (const Entry& e : range) {
    c.data_file = e.path;
    if (!entry_can_run(e, update)) return BatchOutcome::done;
  }
  {
    std::vector<std::string> paths;
    for (const Entry& e : range) paths.push_back(e.path);
    if (!run_can_start(c.program_folder, paths, batch_run_title)) return BatchOutcome::done;
  }

  // 4: the clean-up.
  if (cleanup) {
    if (!ask("Result files exist for at least one of the data files\r\n\r\nDo you want the exising result files to be "
             "deleted?",
             "Batch simulation..."))
      return BatchOutcome::done;
    std::vector<std::string> left;
    for (const Entry& e : range) delete_results(e, listings.of(e.path), left);
    if (!left.empty()) {
      error_box(undeleted_files_text(left), "Batch simulation...");
      return BatchOutcome::done;
    }
  }

  // 5: the preparation pass.
  for (const Entry& e : range) {
    c.data_file = e.path;
    if (!prepare_entry(e, update)) return BatchOutcome::done;
  }

  // 6: the batch file with its run mode.
  l.mode = action == 9 ? 0 : action == 10 ? 1 : 2;
  formats::batch_file::Content out;
  out.active = l.active;
  out.mode = l.mode;
  out.entries = l.entries;
  if (const formats::Outcome o = formats::batch_file::write(batch, out); !o) {
    error_box(kit::with_cause("The file could not be written:\r\n" + batch, o.detail), batch_run_title);
    return BatchOutcome::done;
  }

  // 7 and 8: the main window, then the launch with the batch file.
  reset_window_for_run(c.window_pair, c.curve_panel, c.result_view, c.view_mode);
  if (!launch_module(c.program_folder, batch, c.launcher)) return BatchOutcome::done;
  return BatchOutcome::ended;
}

}  // namespace runs
