/*
 * Carries a run from the start file to its written results. run_calculation reads the target the
 * start file names and hands a data file to run_case, or hands a batch file to run_batch, which
 * calls run_case once for each entry. run_case reads a case's inputs and builds its time line. It
 * then calculates and writes each saved step after the start step, and finally writes the last
 * content again as the last-step file. Each case opens its own Log beside its data file, so
 * progress goes to the console and failures to the error stream, with both also recorded in that
 * log. The parsed test options add kills, cut step files, pauses, early stops and a closing wait
 * to that walk.
 */
#include "run.hpp"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "family_output.hpp"
#include "formats/batch_file.hpp"
#include "formats/run_data_file.hpp"
#include "formats/start_file.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"

namespace tamrek3 {

namespace fs = std::filesystem;

// Each comma-separated item must be key:value with a whole, non-negative decimal value. For
// example, "crash:5,pace:abc,steps" sets crash to 5 and skips the other two items. A null text
// leaves every option at its default, and a repeated key overwrites the earlier value.
TestOptions parse_test_options(const char* text) {
  TestOptions t;
  if (!text) return t;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    const std::size_t colon = item.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = item.substr(0, colon), value = item.substr(colon + 1);
    int v = 0;
    try {
      std::size_t used = 0;
      v = std::stoi(value, &used);
      // stoi skips leading spaces and stops at the first non-digit, so comparing the used length
      // rejects "5x". Negative values are dropped, which keeps -1 meaning "off" for the options
      // tested with >= 0.
      if (used != value.size() || v < 0) continue;
    } catch (...) {
      // stoi throws on text with no digits or on a value beyond int, and such items are skipped
      // like the other malformed ones.
      continue;
    }
    if (key == "crash") t.crash = v;
    if (key == "damage") t.damage = v;
    if (key == "steps") t.steps = v;
    if (key == "pace") t.pace_ms = v;
    if (key == "hold") t.hold = v;
  }
  return t;
}

namespace {

// The run log: every line appended and flushed at once, CR LF ends.
class Log {
 public:
  Log(std::ostream& console, std::ostream& errors) : console_(console), errors_(errors) {}
  // The log is opened in append mode, so a continued run adds to the earlier log. Binary mode
  // writes the CR LF endings without any translation.
  void open(const fs::path& p) { file_.open(p, std::ios::binary | std::ios::app); }
  void line(const std::string& s) {
    console_ << s << '\n' << std::flush;
    // Before open(), or when the log file could not be opened, a line reaches only the console.
    if (file_) file_ << s << "\r\n" << std::flush;
  }
  // The message goes to the error stream and the log but not the console. The code is returned so
  // that callers can write return log.fail(...) as their exit code.
  int fail(int code, const std::string& s) {
    const std::string text = "tamrek3: error " + std::to_string(code) + ": " + s;
    errors_ << text << '\n' << std::flush;
    if (file_) file_ << text << "\r\n" << std::flush;
    return code;
  }

 private:
  std::ostream& console_;
  std::ostream& errors_;
  std::ofstream file_;
};

// Flushes the C stdio buffers and then sends SIGKILL, so no destructor or exit handler runs and
// the process ends as if it had crashed. _exit is reached only if raise returns.
[[noreturn]] void die() {
  std::fflush(nullptr);
  ::raise(SIGKILL);
  ::_exit(137);
}

// Waits until `go` exists, for at most two minutes.
void wait_for_release(const fs::path& go) {
  // The steady clock is not moved by changes to the wall clock. The loop polls every 50 ms and
  // gives up at the deadline even if the file never appears.
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!fs::exists(go) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::string ms(double seconds) {
  char b[32];
  // Converts seconds to milliseconds with three decimals; for example, 0.0125 gives "12.500".
  std::snprintf(b, sizeof b, "%.3f", seconds * 1000.0);
  return b;
}

}  // namespace

namespace {

// One case: its inputs read (from `restart`, or the stored restart step when it is -1), its steps
// calculated and saved.
int run_case(const FamilyNames& names, int restart, const TestOptions& test, std::ostream& console,
             std::ostream& errors) {
  Log log(console, errors);
  RunInputs in;
  // The log is opened before the inputs are read, so a reading failure is also recorded in
  // <case>.log.
  log.open(names.beside("log"));
  InputResult r = read_case_inputs(names, in, restart);
  if (r.code) return log.fail(r.code, r.message);

  const std::vector<TimeStep> timeline = build_timeline(in.data);
  // Step 0 is the initial state, so a time line of one entry gives last 0 and nothing to
  // calculate.
  const int last = static_cast<int>(timeline.size()) - 1;
  if (last < 1) return log.fail(exit_input, "the weld programmes and time steps give no calculation step");
  const std::vector<int> saved = saved_steps(timeline, in.mesh.save_interval);
  // read_case_inputs sets this to 0 for a fresh case, or to the restart step whose state it
  // loaded.
  const int start = in.state.step;
  if (start > last)
    return log.fail(exit_input,
                    "the restart step " + std::to_string(start) + " lies beyond the last step " + std::to_string(last));
  log.line("tamrek3: " + in.names.data.filename().string() + ", " + std::to_string(last) + " steps, " +
           std::to_string(saved.size()) + " saved" +
           (start > 0 ? ", continued from step " + std::to_string(start) + " (" + in.state.source + ")" : ""));

  // Process records that an earlier run wrote past the restart step are dropped before any step is
  // recalculated, because the walk below writes them again.
  if (start > 0)
    if (WriteResult w = trim_process_files(in, start); !w.ok) return log.fail(exit_write, w.message);
  const Geometry g = make_geometry(in, timeline);
  // A continued run resumes the nugget rows from the weld file, while a fresh run starts with
  // none.
  WeldRows rows = start > 0 ? weld_rows_from_file(in) : WeldRows{};
  const Histories h = make_histories(g, timeline);
  StepFields f;
  formats::result_step_file::Content content;
  // previous is the last step calculated and is handed to compute_step with each new step. It
  // starts at the start step.
  int previous = start;
  if (start == 0) {
    compute_step(g, timeline, h, 0, 0, f);
    step_content(in, g, f, content);
    if (WriteResult w = write_saved_step(in, g, f, content, rows); !w.ok) return log.fail(exit_write, w.message);
    log.line("tamrek3: step 0 saved");
  }
  // Decides whether the last-step file is written. A continued run with no saved step after its
  // start calculates nothing and writes none.
  bool wrote = start == 0;
  for (int n : saved) {
    // Saved steps up to the start step are already on disk from the state the run started from.
    if (n <= start) continue;
    compute_step(g, timeline, h, n, previous, f);
    step_content(in, g, f, content);
    // The damage test writes the step file, cuts it to half its size and kills the process,
    // leaving a damaged step file for a later run to meet. The write result is ignored because the
    // step is never completed.
    if (test.damage >= 0 && n >= test.damage) {
      (void)write_step_file(in.names.step(n), content);
      std::error_code ec;
      const auto size = fs::file_size(in.names.step(n), ec);
      if (!ec) fs::resize_file(in.names.step(n), size / 2, ec);
      die();
    }
    if (WriteResult w = write_saved_step(in, g, f, content, rows); !w.ok) return log.fail(exit_write, w.message);
    wrote = true;
    previous = n;
    log.line("tamrek3: step " + std::to_string(n) + " of " + std::to_string(last) + " saved, time " + ms(f.time) +
             " ms" + (f.kind == 6 ? ", weld strength test" : ", weld " + std::to_string(f.weld)));
    // The crash test kills the process only after step n has been written and logged, so every
    // file of that step is whole.
    if (test.crash >= 0 && n >= test.crash) die();
    if (test.pace_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(test.pace_ms));
    // The steps test ends the walk early, but the last-step file is still written and the run
    // still returns exit_done.
    if (test.steps >= 0 && n >= test.steps) break;
  }
  if (wrote) {
    // content still holds the last step calculated, so <case>_last.r3d repeats that step.
    if (WriteResult w = write_step_file(in.names.last(), content); !w.ok) return log.fail(exit_write, w.message);
  }
  if (test.hold > 0) wait_for_release(names.beside("go"));
  // Reports f.number when this run calculated a step or step 0; otherwise it reports the start
  // step, because f was never filled.
  log.line("tamrek3: done, last step " + std::to_string(previous > start || start == 0 ? f.number : start));
  return exit_done;
}

// Only the all-lower and all-upper spellings of the ending count, so a mixed ending such as ".Fil"
// is not a batch file.
bool is_batch_file(const fs::path& p) {
  const std::string s = p.string();
  return s.size() >= 4 && (s.compare(s.size() - 4, 4, ".fil") == 0 || s.compare(s.size() - 4, 4, ".FIL") == 0);
}

// The newest state a continued case can start from: the newest step file, else the newest step of
// which both restart files exist, else 0.
int newest_state(const FamilyNames& names) {
  // A stem without a folder part is relative, so the listing is taken of the current folder.
  const fs::path folder = fs::path(names.stem).parent_path();
  // The folder is listed once and each name is looked up in that set, rather than asking the file
  // system about each of up to 20000 candidates.
  const sysio::NameSet listing(folder.empty() ? fs::path(".") : folder);
  auto has = [&](const fs::path& p) { return listing.contains(p.filename().string()); };
  // Scanning down from 10000, the largest restart step read_case_inputs accepts, the first name
  // found is the newest.
  for (int n = 10000; n >= 1; --n)
    if (has(names.step(n))) return n;
  for (int n = 10000; n >= 1; --n)
    if (has(names.restart(n)) && has(names.tool_restart(n))) return n;
  return 0;
}

// A batch run: every entry of the range is a run of its own. Mode 0 runs them all, mode 1 from the
// active entry, mode 2 continues the active entry from its restart step (its newest state when that
// is 0) and runs the following ones anew. A failing entry is reported and the walk goes on.
int run_batch(const fs::path& batch, const TestOptions& test, std::ostream& console, std::ostream& errors) {
  formats::batch_file::Content b;
  if (formats::Outcome o = formats::batch_file::read(batch, b); !o) {
    const std::string text = "tamrek3: error " + std::to_string(exit_start_file) + ": " + batch.filename().string() +
                             (o.status == formats::Status::missing ? " was not found" : " is damaged");
    errors << text << '\n' << std::flush;
    return exit_start_file;
  }
  const int n = static_cast<int>(b.entries.size());
  // Modes 1 and 2 need an active entry within 1 to n, while mode 0 ignores it.
  if (b.mode != 0 && (b.active < 1 || b.active > n)) {
    errors << "tamrek3: error " << exit_start_file << ": " << batch.filename().string() << " names no active entry\n"
           << std::flush;
    return exit_start_file;
  }
  const int first = b.mode == 0 ? 1 : b.active;
  console << "tamrek3: batch " << batch.filename().string() << ", entries " << first << " to " << n << '\n'
          << std::flush;
  int failed = 0;
  for (int i = first; i <= n; ++i) {
    const std::string& entry = b.entries[std::size_t(i - 1)];
    FamilyNames names;
    // An entry whose name does not end in .i3d counts as failed with exit_input, and no run is
    // made for it.
    int code = exit_input;
    if (family_names((batch.parent_path() / entry).string(), names)) {
      int restart = 0;
      // Only the first entry in mode 2 continues an earlier state; every other entry starts anew
      // from step 0.
      if (b.mode == 2 && i == first) {
        formats::run_data_file::Content d;
        // The value -1 lets read_case_inputs take the restart step stored in the data file when
        // that step is above 0. When the data file cannot be read or stores 0, the newest state on
        // disk is used instead, which is 0 when there is none.
        restart = formats::run_data_file::read(names.data, d) && d.first[1] > 0 ? -1 : newest_state(names);
      }
      // run_case opens a Log beside each entry's data file, so every entry's messages go to its
      // own log.
      code = run_case(names, restart, test, console, errors);
    }
    if (code != exit_done) {
      ++failed;
      console << "tamrek3: batch entry " << i << " (" << entry << ") failed with code " << code << '\n' << std::flush;
    }
  }
  // With an empty batch in mode 0, first is 1 and n is 0, so the count is clamped to 0.
  console << "tamrek3: batch done, " << failed << " of " << (n - first + 1 > 0 ? n - first + 1 : 0)
          << " entries failed\n"
          << std::flush;
  return failed > 0 ? exit_batch_entry : exit_done;
}

}  // namespace

// A failure before a case is chosen has no log file yet, so it goes only to the error stream.
int run_calculation(const fs::path& program_folder, const TestOptions& test, std::ostream& console,
                    std::ostream& errors) {
  fs::path target;
  if (InputResult r = read_start_target(program_folder, target); r.code) {
    errors << "tamrek3: error " << r.code << ": " << r.message << '\n' << std::flush;
    return r.code;
  }
  if (is_batch_file(target)) return run_batch(target, test, console, errors);
  FamilyNames names;
  if (!family_names(target.string(), names)) {
    errors << "tamrek3: error " << exit_start_file << ": " << formats::start_file::file_name
           << " does not name a data file *.i3d\n"
           << std::flush;
    return exit_start_file;
  }
  // -1 makes read_case_inputs take the restart step stored in the data file.
  return run_case(names, -1, test, console, errors);
}

}  // namespace tamrek3
