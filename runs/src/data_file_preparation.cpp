/*
 * Rewrites the restart step stored in a run data file before a run, and finds the newest step
 * saved in a case's result family. The richer prepare_data_file_for_run checks the *.i3d name and
 * reads the file. It then picks the restart step by run mode and writes the content back
 * atomically, except in the new-run and selected-step cases when the step is unchanged and no
 * update is asked. The int overload maps numeric modes and returns only the error flag.
 */
#include "runs/data_file_preparation.hpp"

#include <algorithm>
#include <vector>

#include "runs/family_orders.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"

namespace runs {

namespace {

bool has_data_file_extension(const std::string& p) {
  if (p.size() < 4) return false;
  const std::string ext = p.substr(p.size() - 4);
  return ext == ".i3d" || ext == ".I3D";
}

}  // namespace

int newest_saved_step(const std::string& data_file) {
  const std::string path(sysio::trim_right(data_file));
  const sysio::ResultFileFamily family{path.size() >= 4 ? path.substr(0, path.size() - 4) : std::string()};
  const sysio::FamilyFolder ff = sysio::list_family_folder(family);
  using sysio::Member;
  const std::vector<int> steps = sysio::listed_member_numbers(ff, Member::step, 1, largest_restart_step);
  // Step files take priority: the last listed number is taken as the newest saved step.
  if (!steps.empty()) return steps.back();
  const std::vector<int> fem = sysio::listed_member_numbers(ff, Member::fem_restart, 1, largest_restart_step);
  const std::vector<int> tool = sysio::listed_member_numbers(ff, Member::tool_restart, 1, largest_restart_step);
  // With no step files, the newest number having both a fem and a tool restart file wins, e.g. fem
  // {2,5} and tool {2,3} give 2; no common number gives 0.
  for (auto n = fem.rbegin(); n != fem.rend(); ++n)
    if (std::binary_search(tool.begin(), tool.end(), *n)) return *n;
  return 0;
}

Preparation prepare_data_file_for_run(const std::string& data_file, int selected_step, RunMode mode, bool update) {
  Preparation p;
  const std::string path(sysio::trim_right(data_file));
  if (!has_data_file_extension(path)) {
    p.error_flag = 1;
    p.detail = "the data file is not named *.i3d";
    return p;
  }
  formats::run_data_file::Content c;
  if (const formats::Outcome o = formats::run_data_file::read(path, c); !o) {
    p.error_flag = 1;
    p.detail = o.line > 0 ? "line " + std::to_string(o.line) + ": " + o.detail : o.detail;
    return p;
  }
  const int stored = c.first[1];
  bool write = true;
  switch (mode) {
    case RunMode::new_run:
      p.restart_step = 0;
      // A new run rewrites only if the stored step is not already 0 or an update was asked;
      // continue_run and the default case always rewrite, the default writing the stored value
      // back.
      write = stored != 0 || update;
      break;
    case RunMode::continue_run:
      p.restart_step = newest_saved_step(path);
      break;
    case RunMode::selected_step:
      p.restart_step = selected_step;
      write = stored != selected_step || update;
      break;
    default:
      p.restart_step = stored;
      break;
  }
  if (!write) return p;
  c.first[1] = p.restart_step;
  std::string bytes;
  if (const formats::Outcome o = formats::run_data_file::encode(c, path, bytes); !o) {
    p.error_flag = 1;
    p.detail = o.detail;
    return p;
  }
  if (const sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes)); !st.ok()) {
    p.error_flag = 1;
    p.detail = st.message();
    return p;
  }
  p.written = true;
  return p;
}

void prepare_data_file_for_run(const std::string& data_file, int& error_flag, int selected_step, int run_mode,
                               int update_flag) {
  // Numbers 1 to 3 are cast straight to RunMode; any other number keeps the stored step.
  const RunMode mode = run_mode >= 1 && run_mode <= 3 ? static_cast<RunMode>(run_mode) : RunMode::keep_step;
  error_flag = prepare_data_file_for_run(data_file, selected_step, mode, update_flag == 1).error_flag;
}

}  // namespace runs
