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
#include "sysio/atomic_file.hpp"

namespace tamrek3 {

namespace fs = std::filesystem;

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
      if (used != value.size() || v < 0) continue;
    } catch (...) {
      continue;
    }
    if (key == "crash") t.crash = v;
    if (key == "damage") t.damage = v;
    if (key == "steps") t.steps = v;
    if (key == "pace") t.pace_ms = v;
  }
  return t;
}

namespace {

// The run log: every line appended and flushed at once, CR LF ends.
class Log {
 public:
  Log(std::ostream& console, std::ostream& errors) : console_(console), errors_(errors) {}
  void open(const fs::path& p) { file_.open(p, std::ios::binary | std::ios::app); }
  void line(const std::string& s) {
    console_ << s << '\n' << std::flush;
    if (file_) file_ << s << "\r\n" << std::flush;
  }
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

[[noreturn]] void die() {
  std::fflush(nullptr);
  ::raise(SIGKILL);
  ::_exit(137);
}

std::string ms(double seconds) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", seconds * 1000.0);
  return b;
}

}  // namespace

int run_calculation(const fs::path& program_folder, const TestOptions& test, std::ostream& console,
                    std::ostream& errors) {
  Log log(console, errors);
  RunInputs in;
  InputResult r = read_run_inputs(program_folder, in);
  if (!in.names.stem.empty()) log.open(in.names.beside("log"));
  if (r.code) return log.fail(r.code, r.message);

  const std::vector<TimeStep> timeline = build_timeline(in.data);
  const int last = static_cast<int>(timeline.size()) - 1;
  if (last < 1) return log.fail(exit_input, "the weld programmes and time steps give no calculation step");
  const std::vector<int> saved = saved_steps(timeline, in.mesh.save_interval);
  const int start = in.state.step;
  if (start > last)
    return log.fail(exit_input,
                    "the restart step " + std::to_string(start) + " lies beyond the last step " + std::to_string(last));
  log.line("tamrek3: " + in.names.data.filename().string() + ", " + std::to_string(last) + " steps, " +
           std::to_string(saved.size()) + " saved" +
           (start > 0 ? ", continued from step " + std::to_string(start) + " (" + in.state.source + ")" : ""));

  if (start > 0)
    if (WriteResult w = trim_process_files(in, start); !w.ok) return log.fail(exit_write, w.message);
  const Geometry g = make_geometry(in, timeline);
  WeldRows rows = start > 0 ? weld_rows_from_file(in) : WeldRows{};
  const Histories h = make_histories(g, timeline);
  StepFields f;
  formats::result_step_file::Content content;
  int previous = start;
  if (start == 0) {
    compute_step(g, timeline, h, 0, 0, f);
    step_content(in, g, f, content);
    if (WriteResult w = write_saved_step(in, g, f, content, rows); !w.ok) return log.fail(exit_write, w.message);
    log.line("tamrek3: step 0 saved");
  }
  bool wrote = start == 0;
  for (int n : saved) {
    if (n <= start) continue;
    compute_step(g, timeline, h, n, previous, f);
    step_content(in, g, f, content);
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
    if (test.crash >= 0 && n >= test.crash) die();
    if (test.pace_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(test.pace_ms));
    if (test.steps >= 0 && n >= test.steps) break;
  }
  if (wrote) {
    if (WriteResult w = write_step_file(in.names.last(), content); !w.ok) return log.fail(exit_write, w.message);
  }
  log.line("tamrek3: done, last step " + std::to_string(previous > start || start == 0 ? f.number : start));
  return exit_done;
}

}  // namespace tamrek3
