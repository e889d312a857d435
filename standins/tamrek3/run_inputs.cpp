/*
 * Reads everything a case needs before calculation: the data file, the mesh and tool inputs, and
 * the state to start from. That state is the mesh itself for step 0, or a stored state of the
 * restart step. read_start_target resolves the path the start file names, family_names derives the
 * family stem from a *.i3d path, and read_case_inputs then fills RunInputs in a fixed order.
 * Counts are checked against the data file, both for the mesh inputs and for any loaded restart
 * state. Each failure returns an InputResult with a nonzero code and a message naming the file,
 * mostly built by describe from the format reader's outcome.
 */
#include "run_inputs.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "formats/restart_file.hpp"
#include "formats/start_file.hpp"

namespace tamrek3 {

namespace fs = std::filesystem;

// Drops the last three characters of the data path and keeps the dot, so "case.i3d" with "log"
// gives "case.log". This relies on data having been set by family_names.
fs::path FamilyNames::beside(const char* ext) const {
  const std::string p = data.string();
  return p.substr(0, p.size() - 3) + ext;
}

bool family_names(const std::string& data_path, FamilyNames& out) {
  // At least one character must stand before the four-character ending, so ".i3d" alone is
  // rejected. Only the all-lower and all-upper spellings of the ending are accepted.
  if (data_path.size() < 5) return false;
  const std::string ext = data_path.substr(data_path.size() - 4);
  if (ext != ".i3d" && ext != ".I3D") return false;
  out.data = data_path;
  out.stem = data_path.substr(0, data_path.size() - 4);
  return true;
}

namespace {

InputResult fail(int code, std::string message) { return InputResult{code, std::move(message)}; }

std::string describe(const formats::Outcome& o, const fs::path& file) {
  std::string s = file.filename().string();
  switch (o.status) {
    case formats::Status::missing:
      return s + " was not found";
    case formats::Status::unsupported:
      s += " is of a version this module does not read";
      break;
    default:
      s += " is damaged or contains inappropriate data";
  }
  if (!o.detail.empty()) s += " (" + o.detail + (o.line > 0 ? ", line " + std::to_string(o.line) : "") + ")";
  return s;
}

bool is_file(const fs::path& p) {
  // The error_code overload makes an unreadable or absent path give false instead of throwing.
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The objects and tools the data file declares must be those of the mesh and the tool surfaces.
InputResult check_counts(const formats::run_data_file::Content& d, const std::vector<std::int32_t>& element_objects,
                         const formats::solver_input::ToolInput& tools, const char* what) {
  // Element object numbers must lie between 1 and the data file's object count.
  const int objects = d.third[2], tool_count = d.third[3];
  for (std::int32_t o : element_objects)
    if (o < 1 || o > objects)
      return fail(exit_input, std::string(what) + " names object " + std::to_string(o) + ", the data file holds " +
                                  std::to_string(objects) + " objects");
  const int surfaces = static_cast<int>(tools.tools.size());
  // Simulation type 3 may come with no tool surfaces at all; in every other case the surface count
  // must equal the tool count. Types other than 3 also need at least one weld and one programme.
  if (surfaces != tool_count && !(d.simulation_type == 3 && surfaces == 0))
    return fail(exit_input, std::string(what) + " holds " + std::to_string(surfaces) +
                                " tool surfaces, the data file " + std::to_string(tool_count) + " tools");
  if (d.simulation_type != 3 && (d.welds.empty() || d.programs.empty()))
    return fail(exit_input, "the data file holds no weld or no weld programme");
  return {};
}

// Copies the restart file's tool surfaces into the solver-input form, so a restarted state holds
// its tools in the same form as a fresh one, with parameter 6 becoming plate_value.
void tools_from_restart(const formats::restart_file::ToolSet& set, formats::solver_input::ToolInput& out) {
  out.facet_maximum = set.facet_max;
  out.node_maximum = set.node_max;
  out.tools.clear();
  for (const formats::restart_file::Tool& t : set.tools) {
    formats::solver_input::ToolSurface s;
    s.facet_count = t.facet_count;
    s.node_count = t.node_count;
    s.plate_value = t.parameters[6];
    s.nodes.assign(t.nodes.storage().begin(), t.nodes.storage().end());
    s.facets.assign(t.facets.storage().begin(), t.facets.storage().end());
    out.tools.push_back(std::move(s));
  }
}

// A restart pair: the workpieces and, beside them, the tools.
InputResult read_restart_pair(const fs::path& work, const fs::path& tools, StartState& out) {
  formats::restart_file::Workpiece w;
  if (formats::Outcome o = formats::restart_file::read_workpiece(work, w); !o)
    return fail(exit_input, describe(o, work));
  formats::restart_file::ToolSet t;
  if (formats::Outcome o = formats::restart_file::read_tools(tools, t); !o) return fail(exit_input, describe(o, tools));
  out.coordinates.assign(w.nodes.storage().begin(), w.nodes.storage().end());
  out.connectivity.assign(w.elements.storage().begin(), w.elements.storage().end());
  out.element_objects.assign(w.element_group.storage().begin(), w.element_group.storage().end());
  // The undeformed position: the node less the displacement its node vector records.
  if (w.node_vector_count == w.header.node_count) {
    out.reference = out.coordinates;
    // Runs only when every node has a vector, and subtracts element by element. Otherwise
    // reference stays empty, since read_start_state reset the state beforehand.
    for (std::size_t i = 0; i < out.reference.size(); ++i) out.reference[i] -= w.node_vectors.storage()[i];
  }
  tools_from_restart(t, out.tools);
  // The tools' undeformed positions: their nodes less the movement the first parameter records.
  for (const formats::restart_file::Tool& tool : t.tools)
    for (int k = 1; k <= tool.node_count; ++k) {
      // Stores x, y and z for each node, one tool after another, with z less parameters[0]. For
      // example, a node at z 12.5 on a tool that moved 2.5 gives 10.0.
      out.tool_reference.push_back(tool.nodes(1, k));
      out.tool_reference.push_back(tool.nodes(2, k));
      out.tool_reference.push_back(tool.nodes(3, k) - tool.parameters[0]);
    }
  out.source = work.filename().string();
  return {};
}

}  // namespace

InputResult read_case_inputs(const FamilyNames& names, RunInputs& out, int restart_step) {
  out.names = names;
  if (formats::Outcome o = formats::run_data_file::read(names.data, out.data); !o)
    return fail(exit_input, describe(o, names.data));
  // Any revision within 0.004 of 4.0 passes. A revision of 4.01 fails and is reported as "4.01",
  // the first four characters of its text.
  if (std::fabs(out.data.revision - 4.0f) > 0.004f)
    return fail(exit_input, names.data.filename().string() + " has revision " +
                                std::to_string(out.data.revision).substr(0, 4) +
                                "; the calculation module reads revision 4.00 only");
  if (formats::Outcome o = formats::solver_input::read_mesh(names.mesh_input(), out.mesh); !o)
    return fail(exit_input, describe(o, names.mesh_input()));
  // A mesh without nodes or elements is no model to calculate.
  if (out.mesh.node_count < 1 || out.mesh.element_count < 1)
    return fail(exit_input, names.mesh_input().filename().string() + " holds no nodes or no elements");
  if (formats::Outcome o = formats::solver_input::read_tools(names.tool_input(), out.tools); !o)
    return fail(exit_input, describe(o, names.tool_input()));
  if (InputResult r = check_counts(out.data, out.mesh.element_objects, out.tools, "the mesh input"); r.code) return r;
  // A negative restart_step, such as -1, means the restart step stored in the data file.
  const int restart = restart_step >= 0 ? restart_step : out.data.first[1];
  if (restart < 0 || restart > 10000)
    return fail(exit_input, "the restart step " + std::to_string(restart) + " lies outside 0 to 10000");
  // Step 0 starts from the mesh and tool inputs that were checked above, so they need no second
  // check.
  if (restart == 0) {
    out.state = StartState{};
    out.state.coordinates = out.mesh.coordinates;
    out.state.connectivity = out.mesh.connectivity;
    out.state.element_objects = out.mesh.element_objects;
    out.state.tools = out.tools;
    out.state.source = names.mesh_input().filename().string();
    return {};
  }
  StartState state;
  if (InputResult r = read_start_state(out, restart, state); r.code) return r;
  // A loaded state brings its own mesh and tools, so its objects and surfaces are checked against
  // the data file once more.
  if (InputResult r = check_counts(out.data, state.element_objects, state.tools, state.source.c_str()); r.code)
    return r;
  // out.state is replaced only after the loaded state has passed its check.
  out.state = std::move(state);
  return {};
}

InputResult read_start_state(const RunInputs& in, int step, StartState& out) {
  const FamilyNames& n = in.names;
  out = StartState{};
  out.step = step;
  // The order of preference is a remeshed state, then a step file, then a restart pair, and the
  // first one found is used.
  if (is_file(n.remeshed(step))) {
    // A remeshed state: the tool pair follows the family's rule, <stem>_fem_<n> gives <stem>_tool_<n>.
    return read_restart_pair(n.remeshed(step), n.remeshed_tools(step), out);
  }
  if (is_file(n.step(step))) {
    if (InputResult r = read_step_state(n.step(step), out); r.code) return r;
    out.source = n.step(step).filename().string();
    return {};
  }
  if (is_file(n.restart(step))) return read_restart_pair(n.restart(step), n.tool_restart(step), out);
  return fail(exit_input, "no state of step " + std::to_string(step) + " was found (" +
                              n.remeshed(step).filename().string() + ", " + n.step(step).filename().string() + " or " +
                              n.restart(step).filename().string() + ")");
}

InputResult read_start_target(const fs::path& program_folder, fs::path& target) {
  std::string path;
  const fs::path start = program_folder / formats::start_file::file_name;
  if (formats::Outcome o = formats::start_file::read(start, path); !o)
    return fail(exit_start_file, std::string(formats::start_file::file_name) +
                                     (o.status == formats::Status::missing ? " was not found" : " cannot be read"));
  target = path;
  // A relative path in the start file is taken from program_folder.
  if (target.is_relative()) target = program_folder / target;
  return {};
}

InputResult read_run_inputs(const fs::path& program_folder, RunInputs& out) {
  fs::path data;
  if (InputResult r = read_start_target(program_folder, data); r.code) return r;
  FamilyNames names;
  if (!family_names(data.string(), names))
    return fail(exit_start_file, std::string(formats::start_file::file_name) + " does not name a data file *.i3d");
  return read_case_inputs(names, out);
}

}  // namespace tamrek3
