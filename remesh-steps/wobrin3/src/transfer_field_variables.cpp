// The step around the transfer: the three inputs read and checked, the transfer, and the output files
// encoded and staged for the frame, which renames them together before it writes the control file.
#include "wobrin3/transfer_field_variables.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "formats/generated_mesh_file.hpp"
#include "formats/neutral_result_file.hpp"
#include "remesh_steps/field_averaging.hpp"
#include "sysio/fields.hpp"

namespace wobrin3 {

namespace fs = std::filesystem;
namespace rf = formats::restart_file;
namespace gm = formats::generated_mesh;
namespace neu = formats::neutral_result_file;
namespace rs = remesh_steps;

// Each entry of the list fills the next object's slot. A token ends at the next dash anywhere in
// the remaining text, or else at the next blank. For "3-1-2" and four objects: "3", then "1", then
// "2" (no dash left, so it ends at the string's end), then the text is empty and the loop stops,
// giving {3, 1, 2, 0}. A leading dash gives an empty token, which uses up a slot and leaves it 0.
std::vector<int> parse_group_list(const std::string& list, int object_count) {
  // A negative object count gives an empty vector and skips the loop.
  std::vector<int> groups(std::size_t(std::max(object_count, 0)), 0);
  std::string text = list;
  for (int t = 0; t < object_count; ++t) {
    const std::size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) break;
    text.erase(0, from);
    const std::size_t dash = text.find('-');
    const std::size_t end = dash != std::string::npos ? dash : std::min(text.find(' '), text.size());
    const std::string token = text.substr(0, end);
    char* stop = nullptr;
    const long v = std::strtol(token.c_str(), &stop, 10);
    // The whole token must be read as one integer that fits an int; "2a", a blank inside the token
    // or an overflow leave the slot at 0.
    if (!token.empty() && stop && *stop == '\0' && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max())
      groups[std::size_t(t)] = int(v);
    // Drops the token and its delimiter; the min keeps the erase within the text when the token
    // ran to the end.
    text.erase(0, std::min(end + 1, text.size()));
  }
  return groups;
}

// Changes mesh.nodes and fields in place before encoding, so the caller's copies end up with the
// same rounded values the files hold.
int encode_transfer_results(const rf::Workpiece& old, const rf::ToolSet& tools, NewMesh& mesh,
                            const std::vector<int>& group_list, TransferResult& fields, TransferFiles& out,
                            int threads) {
  const int N = mesh.nodes.exists() ? mesh.nodes.count() : 0;
  const int E = mesh.elements.exists() ? mesh.elements.count() : 0;
  // What both files hold: small coordinates 0, fractions within 0 and 1, a non-negative seventh
  // component.
  for (double& x : mesh.nodes)
    if (std::fabs(x) < 0.001) x = 0.0;
  for (int e = 1; e <= E; ++e) {
    double* v = fields.element_record.entry(e);
    // For example 0.999995 becomes 1.0 and -0.2 becomes 0.0; values between are kept.
    double& fraction = v[rs::record_fraction - 1];
    if (fraction > 0.99999)
      fraction = 1.0;
    else if (fraction < 0.0)
      fraction = 0.0;
    double& seventh = v[rs::record_components - 1 + 6];
    if (seventh < 0.0) seventh = std::fabs(seventh);
  }
  // An object with no entry in the group list gets group 0. Per the header, the neutral file then
  // does not fit and the step returns 21.
  auto group_of = [&](int e) {
    const int object = mesh.objects(e);
    return object >= 1 && object <= int(group_list.size()) ? group_list[std::size_t(object - 1)] : 0;
  };

  neu::Content c;
  c.title = mesh.title;
  c.node_count = N;
  c.element_count = E;
  // Node coordinates are stored x, y, z per node, narrowed to float.
  c.coordinates.resize(std::size_t(N) * 3);
  for (int n = 1; n <= N; ++n)
    for (int a = 0; a < 3; ++a) c.coordinates[std::size_t(3 * (n - 1) + a)] = float(mesh.nodes(a + 1, n));
  // Velocity, force, strain rate, peak temperature and the extra arrays have no transferred
  // source, so they are written as zeros.
  c.velocity.assign(std::size_t(N) * 3, 0.0f);
  c.force.assign(std::size_t(N) * 3, 0.0f);
  c.element_objects.resize(std::size_t(E));
  c.connectivity.resize(std::size_t(E) * 8);
  c.element_code.resize(std::size_t(E));
  c.current_density.resize(std::size_t(E));
  c.relative_density.resize(std::size_t(E));
  c.element_extra.assign(std::size_t(E), 0.0f);
  c.strain_rate.assign(std::size_t(E) * 8, 0.0f);
  c.strain.resize(std::size_t(E) * 7);
  c.stress.resize(std::size_t(E) * 8);
  // Record positions map onto the neutral element arrays: fraction, scalar, the seven components
  // and the eight Gauss values.
  for (int e = 1; e <= E; ++e) {
    const std::size_t k = std::size_t(e - 1);
    const double* v = fields.element_record.entry(e);
    c.element_objects[k] = group_of(e);
    for (int j = 0; j < 8; ++j) c.connectivity[8 * k + std::size_t(j)] = mesh.elements(j + 1, e);
    c.element_code[k] = fields.element_flags(e);
    c.current_density[k] = float(v[rs::record_fraction - 1]);
    c.relative_density[k] = float(v[rs::record_scalar - 1]);
    for (int j = 0; j < 7; ++j) c.strain[7 * k + std::size_t(j)] = float(v[rs::record_components - 1 + j]);
    for (int j = 0; j < 8; ++j) c.stress[8 * k + std::size_t(j)] = float(v[rs::record_gauss - 1 + j]);
  }
  c.peak_temperature.assign(std::size_t(N), 0.0f);
  c.temperature.resize(std::size_t(N));
  for (int n = 1; n <= N; ++n) c.temperature[std::size_t(n - 1)] = float(fields.node_scalars(n));
  c.node_extra.assign(std::size_t(N) * 2, 0.0f);
  // Each tool's first ten parameters are split six and four across the neutral file's two
  // parameter blocks.
  for (const rf::Tool& t : tools.tools) {
    neu::Tool nt;
    nt.facet_count = t.facets.exists() ? t.facets.count() : 0;
    nt.point_count = t.nodes.exists() ? t.nodes.count() : 0;
    nt.value = float(t.value);
    for (int j = 0; j < 6; ++j) nt.parameters_1[std::size_t(j)] = float(t.parameters[std::size_t(j)]);
    for (int j = 0; j < 4; ++j) nt.parameters_2[std::size_t(j)] = float(t.parameters[std::size_t(6 + j)]);
    for (double x : t.nodes) nt.points.push_back(float(x));
    for (int f : t.facets) nt.facets.push_back(f);
    c.tools.push_back(std::move(nt));
  }

  // The restart keeps the old header with only the counts replaced; the surface and coded node
  // counts are reset to 0.
  rf::Workpiece w;
  w.title = old.title;
  w.header = old.header;
  w.header.node_count = N;
  w.header.element_count = E;
  w.header.surface_node_count = 0;
  w.header.coded_node_count = 0;
  w.nodes = mesh.nodes;
  w.elements = mesh.elements;
  w.element_group.create(E, 0);
  for (int e = 1; e <= E; ++e) w.element_group(e) = group_of(e);
  w.node_vector_count = N;
  w.node_vectors.create(3, N, 0.0);
  w.element_values.create(9, E, 0.0);
  for (int e = 1; e <= E; ++e) {
    const double* v = fields.element_record.entry(e);
    w.element_values(1, e) = v[rs::record_fraction - 1];
    w.element_values(2, e) = v[rs::record_scalar - 1];
    for (int j = 0; j < 7; ++j) w.element_values(3 + j, e) = v[rs::record_components - 1 + j];
  }
  w.node_scalars = fields.node_scalars;
  // Flags, Gauss values and the extra value are written only when the old restart held them, so
  // the new restart has the same sections.
  if (old.element_flags.exists() && old.element_flags.count() > 0) w.element_flags = fields.element_flags;
  if (old.gauss_values.exists() && old.gauss_values.count() > 0) {
    w.gauss_values.create(8, E, 0.0);
    for (int e = 1; e <= E; ++e)
      for (int j = 0; j < 8; ++j) w.gauss_values(j + 1, e) = fields.element_record(rs::record_gauss + j, e);
  }
  if (old.element_extra.exists() && old.element_extra.count() > 0) {
    w.element_extra.create(E, 0.0);
    for (int e = 1; e <= E; ++e) w.element_extra(e) = fields.element_record(rs::record_extra, e);
  }
  // The three files are independent texts: with threads they are encoded side by side.
  bool neutral_fits = true, workpiece_fits = true, tools_fit = true;
  auto encode_neutral = [&] { neutral_fits = bool(neu::encode(c, out.neutral)); };
  auto encode_restarts = [&] {
    workpiece_fits = bool(rf::encode_workpiece(w, rf::Profile::transfer, out.workpiece));
    tools_fit = bool(rf::encode_tools(tools, out.tools));
  };
  // The two lambdas write separate flags and separate output strings, so the extra thread and the
  // calling thread share no written state.
  if (threads > 1) {
    std::thread side(encode_restarts);
    encode_neutral();
    side.join();
  } else {
    encode_neutral();
    encode_restarts();
  }
  if (!neutral_fits || !workpiece_fits || !tools_fit) return rs::status_does_not_fit;
  return rs::status_done;
}

// Inputs are read in order: the workpiece restart, the tool restart named after it, then the
// generated mesh. The first failure returns its status, and nothing is staged.
int transfer_field_variables_with(rs::StepRun& run, const TransferKernels& kernels) {
  formats::remesh_control::Control& control = run.control;
  const std::string target(sysio::trim_right(control.target_path));
  auto in_folder = [&](const std::string& name) {
    fs::path p(name);
    return p.is_relative() ? run.folder / p : p;
  };

  rf::Workpiece old;
  // Only an unsupported format maps to 8; every other read failure maps to 2.
  if (formats::Outcome o = rf::read_workpiece(in_folder(target), old); !o)
    return o.status == formats::Status::unsupported ? status_old_version : status_restart_unreadable;

  const std::optional<std::string> tool_name = rs::make_tool_restart_name(target);
  if (!tool_name) return status_tool_unreadable;
  rf::ToolSet tools;
  if (!rf::read_tools(in_folder(*tool_name), tools)) return status_tool_unreadable;

  // The name is fixed as mesh3.gen only when reserved_2 is 1 and the target is exactly fem3.rst;
  // otherwise the mesh file is found from the target's name.
  const std::string mesh_name =
      control.reserved_2 == 1 && target == "fem3.rst" ? std::string("mesh3.gen") : gm::companion_path(target);
  NewMesh mesh;
  {
    gm::GeneratedMesh g;
    if (!gm::read_exact(in_folder(mesh_name), g, mesh.nodes)) return status_mesh_unreadable;
    mesh.title = g.title;
    mesh.elements = std::move(g.connectivity);
    mesh.objects = std::move(g.object_ids);
    // Checking objects here means group_of later finds every object within the group list's range
    // whenever the list fills all object_count slots.
    for (int object : mesh.objects)
      if (object < 1 || object > control.object_count) return status_mesh_unreadable;
    // Coordinates are zeroed before the transfer, so the new centroids are computed from the same
    // coordinates the files receive.
    for (double& x : mesh.nodes)
      if (std::fabs(x) < small_coordinate) x = 0.0;
  }

  TransferResult fields;
  const int status = transfer_fields(old, mesh, control.transfer_method, run.threads, kernels, fields);
  if (status != rs::status_done && status != status_element_condition) return status;

  TransferFiles files;
  const std::vector<int> groups = parse_group_list(control.object_list_1, control.object_count);
  if (int st = encode_transfer_results(old, tools, mesh, groups, fields, files, run.threads); st != rs::status_done)
    return st;
  const std::string rs2 = rs::make_rs2_name(target);
  const std::string tool_rs2 = rs::make_rs2_name(*tool_name);
  // All three outputs are staged under their final names. Any single staging failure returns the
  // output-failed status.
  if (!run.outputs.stage(run.folder / "fem99999.neu", files.neutral) ||
      !run.outputs.stage(in_folder(rs2), files.workpiece) || !run.outputs.stage(in_folder(tool_rs2), files.tools))
    return rs::status_output_failed;
  return status;
}

// Uses the default kernels: the reference location, the nearest-centroid search and the library
// least-squares projection, with a memory budget of half the machine's memory.
int transfer_field_variables(rs::StepRun& run) { return transfer_field_variables_with(run, TransferKernels{}); }

}  // namespace wobrin3
