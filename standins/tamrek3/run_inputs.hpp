// What one run of the calculation module reads: the start file in its working folder, the data file
// it names (current revision only), the two solver input files read by their columns, and for a
// continued run the state of the restart step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/run_data_file.hpp"
#include "formats/solver_input.hpp"

namespace tamrek3 {

// Exit codes of the program (also in the README).
inline constexpr int exit_done = 0;
inline constexpr int exit_start_file = 1;
inline constexpr int exit_input = 2;
inline constexpr int exit_write = 3;
inline constexpr int exit_batch_entry = 4;  // a batch run in which at least one entry failed

// The names of one case's family, all derived from the data file path as given.
struct FamilyNames {
  std::filesystem::path data;  // <case>.i3d or <case>.I3D
  std::string stem;            // <case>: the path less its four-character extension
  std::filesystem::path mesh_input() const { return stem + "_fem.dat"; }
  std::filesystem::path tool_input() const { return stem + "_tool.dat"; }
  std::filesystem::path step(int n) const { return stem + "_fem" + std::to_string(n) + ".r3d"; }
  std::filesystem::path neutral(int n) const { return stem + "_fem" + std::to_string(n) + ".neu"; }
  std::filesystem::path restart(int n) const { return stem + "_fem_" + std::to_string(n) + ".rst"; }
  std::filesystem::path tool_restart(int n) const { return stem + "_tool_" + std::to_string(n) + ".rst"; }
  std::filesystem::path remeshed(int n) const { return stem + "_fem_" + std::to_string(n) + ".rs2"; }
  std::filesystem::path remeshed_tools(int n) const { return stem + "_tool_" + std::to_string(n) + ".rs2"; }
  std::filesystem::path last() const { return stem + "_last.r3d"; }
  std::filesystem::path tool_process(int t) const { return stem + "_" + std::to_string(t) + ".tfc"; }
  // <case>.elc, .wld, .wst, .log: the path less its last three characters and the new extension.
  std::filesystem::path beside(const char* ext) const;
};

// Derives the names; false when the path does not end in ".i3d" or ".I3D".
bool family_names(const std::string& data_path, FamilyNames& out);

// The state a continued run starts from: the mesh as it stood at the restart step, with its tools.
struct StartState {
  int step = 0;                               // 0: a new run from the solver inputs
  std::string source;                         // the file the state came from (for the log)
  std::vector<double> coordinates;            // 3 per node
  std::vector<double> reference;              // 3 per node: the undeformed position
  std::vector<std::int32_t> connectivity;     // 8 per element
  std::vector<std::int32_t> element_objects;  // per element
  std::vector<double> temperature;            // per node, K; empty: from the timeline
  formats::solver_input::ToolInput tools;
  std::vector<double> tool_reference;  // 3 per tool node, all tools in order
};

struct RunInputs {
  FamilyNames names;
  formats::run_data_file::Content data;
  formats::solver_input::MeshInput mesh;
  formats::solver_input::ToolInput tools;
  StartState state;
};

// The outcome of the reading: an exit code and the message for the log and stderr.
struct InputResult {
  int code = exit_done;
  std::string message;
};

// Reads everything a run needs; the program folder holds "simulation.run". Relative paths in the start
// file are taken from the program folder.
InputResult read_run_inputs(const std::filesystem::path& program_folder, RunInputs& out);

// The file "simulation.run" names (a data file or a batch file), relative paths taken from the
// program folder.
InputResult read_start_target(const std::filesystem::path& program_folder, std::filesystem::path& target);

// The parts of read_run_inputs, for callers that already know the data file. `restart` other than -1
// replaces the data file's stored restart step (a batch run's entries that run anew).
InputResult read_case_inputs(const FamilyNames& names, RunInputs& out, int restart = -1);
InputResult read_start_state(const RunInputs& in, int step, StartState& out);
// The state held by a result step file: its mesh, its reference positions and its tools.
InputResult read_step_state(const std::filesystem::path& step_file, StartState& out);

}  // namespace tamrek3
