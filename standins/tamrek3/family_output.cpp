/*
 * Turns one calculated step, its Geometry plus StepFields, into a family of result files: a step
 * file, and for steps other than 0 a neutral file, a workpiece restart file and a tool restart
 * file. It also appends process records for every step since the last saved one. step_content,
 * neutral_content and restart_content each reset their output and then fill it from the same
 * geometry and fields. write_saved_step writes the files in that order and, when a later file
 * fails, removes the step's four result files. WeldRows carries each weld's nugget rows from one
 * saved step to the next: weld_rows_from_file seeds it from an existing weld file, and
 * write_saved_step replaces it only after every append has succeeded.
 */
#include "family_output.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "formats/process_files.hpp"

namespace tamrek3 {

namespace rsf = formats::result_step_file;
namespace neu = formats::neutral_result_file;
namespace rf = formats::restart_file;
namespace pf = formats::process_files;
namespace fs = std::filesystem;

namespace {

std::vector<float> narrow(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

// Takes only the last component of the stem path, so a stem inside folders gives a title without
// the folders.
std::string case_name(const RunInputs& in) { return fs::path(in.names.stem).filename().string(); }

// Element means of a nodal field of `components` component-major blocks, element-major out.
std::vector<float> element_means(const Geometry& g, const std::vector<double>& v, int components) {
  // Input is component-major: component c of node n (1-based) sits at c*N + n-1. With N = 100,
  // component 2 of node 5 is at 204.
  const std::size_t N = static_cast<std::size_t>(g.nodes), E = static_cast<std::size_t>(g.elements);
  std::vector<float> out(E * static_cast<std::size_t>(components));
  for (std::size_t e = 0; e < E; ++e)
    for (int c = 0; c < components; ++c) {
      double s = 0;
      // Each element has exactly 8 connectivity entries, which are 1-based node numbers; the mean
      // is their plain sum divided by 8, with no weighting.
      for (int k = 0; k < 8; ++k)
        s += v[static_cast<std::size_t>(c) * N + static_cast<std::size_t>(g.connectivity[8 * e + k] - 1)];
      out[e * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = static_cast<float>(s / 8.0);
    }
  return out;
}

// Builds a message such as "writing x.neu failed: detail" and drops the ": detail" part when the
// outcome carries no detail.
WriteResult failure(const fs::path& p, const formats::Outcome& o) {
  return {false, "writing " + p.filename().string() + " failed" + (o.detail.empty() ? "" : ": " + o.detail)};
}

// The error_code overload does not throw, so a file that is missing or cannot be removed is passed
// over silently.
void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// The tool surfaces of the step: counts, plate values and facets from the geometry, the points where
// the step has moved them. The step and neutral files hold the same tool records.
template <class Tool>
void put_tools(const Geometry& g, const StepFields& f, std::vector<Tool>& tools) {
  // `at` walks f.tool_nodes in steps of 3*node_count, in the geometry's tool order. Tools with 4
  // and 6 nodes therefore take the ranges [0,12) and [12,30).
  std::size_t at = 0;
  for (const auto& s : g.tools.tools) {
    Tool t;
    t.facet_count = s.facet_count;
    t.point_count = s.node_count;
    t.value = static_cast<float>(s.plate_value);
    const std::size_t n = 3 * static_cast<std::size_t>(s.node_count);
    t.points.assign(f.tool_nodes.begin() + static_cast<std::ptrdiff_t>(at),
                    f.tool_nodes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    t.facets = s.facets;
    tools.push_back(std::move(t));
  }
}

}  // namespace

// Resets c and fills it from the geometry and the step; `in` is not used. The double fields are
// narrowed to float. rsf::set_counts is called only after every member has been filled.
void step_content(const RunInputs& in, const Geometry& g, const StepFields& f, rsf::Content& c) {
  (void)in;
  const std::size_t N = static_cast<std::size_t>(g.nodes);
  c = rsf::Content{};
  rsf::Header& h = c.header;
  h.revision = 4.0;
  h.ints[2] = f.number;
  h.ints[4] = f.kind;
  h.ints[7] = f.number;
  h.reals[19] = f.time;
  h.reals[20] = f.time;
  h.ints[37] = 1;
  h.ints[42] = 1;
  h.ints[43] = 1;
  h.ints[53] = 1;
  h.ints[54] = 1;
  c.coordinates = narrow(f.coordinates);
  c.connectivity = g.connectivity;
  c.element_objects = g.element_objects;
  c.velocity = narrow(f.velocity);
  c.force = narrow(f.force);
  c.relative_density = narrow(f.relative_density);
  c.strain_rate = narrow(f.strain_rate);
  c.strain = narrow(f.strain);
  c.stress = narrow(f.stress);
  c.peak_temperature = narrow(f.peak_temperature);
  c.temperature = narrow(f.temperature);
  c.current_density = narrow(f.current_density);
  c.contact_count = static_cast<std::int32_t>(f.contact_nodes.size());
  // The array has five slots per node, all zero. A contact node k (1-based) writes k into its
  // first slot, so k = 3 sets index 10.
  c.node_groups.assign(5 * N, 0);
  for (std::int32_t k : f.contact_nodes) c.node_groups[5 * static_cast<std::size_t>(k - 1)] = k;
  c.node_pairs = g.node_kinds;
  c.node_integers = g.node_marks;
  c.node_positions.resize(N);
  // Node positions are simply 1..N in node order.
  for (std::size_t i = 0; i < N; ++i) c.node_positions[i] = static_cast<std::int32_t>(i + 1);
  // Each range adds its two ends to object_head in order, giving two floats per range.
  for (const auto& r : f.ranges) {
    c.object_head.push_back(static_cast<float>(r[0]));
    c.object_head.push_back(static_cast<float>(r[1]));
  }
  c.melting_temperatures = narrow(g.melting);
  put_tools(g, f, c.tools);
  c.room_temperature = static_cast<float>(g.room_c);
  c.extension.values[0] = 1;  // metallurgy
  c.extension.values[2] = 1;  // the undeformed coordinates
  c.extension.values[3] = 1;  // the tools' undeformed points
  c.metallurgy = narrow(f.metallurgy);
  c.second_coordinates = narrow(g.reference);
  c.second_tool_points = narrow(g.tool_reference);
  rsf::set_counts(c);
}

// Nodal fields that this file keeps per element are averaged with element_means, using 1, 1, 8, 7
// and 8 components. The temperatures, coordinates, velocity and force stay nodal.
void neutral_content(const RunInputs& in, const Geometry& g, const StepFields& f, neu::Content& c) {
  const std::size_t N = static_cast<std::size_t>(g.nodes), E = static_cast<std::size_t>(g.elements);
  c = neu::Content{};
  c.title = "4.00_" + case_name(in) + " step " + std::to_string(f.number);
  c.node_count = g.nodes;
  c.element_count = g.elements;
  c.coordinates = narrow(f.coordinates);
  c.velocity = narrow(f.velocity);
  c.force = narrow(f.force);
  c.element_objects = g.element_objects;
  c.connectivity = g.connectivity;
  c.element_code.assign(E, 0);
  // An element's code is 1 when it has melted and 0 otherwise.
  for (std::size_t e = 0; e < E; ++e) c.element_code[e] = f.melted[e] ? 1 : 0;
  c.current_density = element_means(g, f.current_density, 1);
  c.relative_density = element_means(g, f.relative_density, 1);
  c.element_extra.assign(E, 0.0f);
  c.strain_rate = element_means(g, f.strain_rate, 8);
  c.strain = element_means(g, f.strain, 7);
  c.stress = element_means(g, f.stress, 8);
  c.peak_temperature = narrow(f.peak_temperature);
  c.temperature = narrow(f.temperature);
  c.node_extra.assign(2 * N, 0.0f);
  put_tools(g, f, c.tools);
  c.closing_value = static_cast<float>(g.room_c);
  c.has_contacts = true;
  c.contact_nodes = f.contact_nodes;
  c.has_node_pairs = true;
  c.node_pairs = g.node_kinds;
  c.has_node_integers = true;
  c.node_integers = g.node_marks;
}

// Fills the workpiece and the tool set for restarting from this step. Both are reset first, so
// nothing from an earlier call survives.
void restart_content(const RunInputs& in, const Geometry& g, const StepFields& f, rf::Workpiece& w, rf::ToolSet& t) {
  const int N = g.nodes, E = g.elements;
  w = rf::Workpiece{};
  w.title = "4.00_" + case_name(in) + " step " + std::to_string(f.number);
  // The title is padded with spaces, or cut, to exactly rf::title_width characters.
  w.title.resize(rf::title_width, ' ');
  rf::Header& h = w.header;
  h.h1_int_2 = in.mesh.time_step_count;
  h.h1_real_1 = in.mesh.time_step;
  h.h1_real_2 = f.time;
  h.h2_real = {0.0, g.initial_k, 0.0, 0.0, g.room_c};
  h.nodes_per_element = 8;
  h.h5_int = {0, in.mesh.second_save_interval, in.mesh.save_interval};
  h.node_count = N;
  h.element_count = E;
  w.nodes.create({3, N}, 0.0);
  std::copy(f.coordinates.begin(), f.coordinates.end(), w.nodes.begin());
  w.element_group.create({E}, 0);
  std::copy(g.element_objects.begin(), g.element_objects.end(), w.element_group.begin());
  w.elements.create({8, E}, 0);
  std::copy(g.connectivity.begin(), g.connectivity.end(), w.elements.begin());
  // Surface nodes and boundary codes come from the input mesh only when its node count matches the
  // geometry's. Otherwise the list is empty and every code is 0.
  const bool same_mesh = in.mesh.node_count == N;
  const int listed = same_mesh ? static_cast<int>(in.mesh.node_list.size()) : 0;
  w.surface_nodes.create({listed}, 0);
  if (listed) std::copy(in.mesh.node_list.begin(), in.mesh.node_list.end(), w.surface_nodes.begin());
  h.surface_node_count = listed;
  w.boundary_code.create({N}, 0.0);
  int coded = 0;
  if (same_mesh)
    for (int k = 1; k <= N; ++k) {
      const double v = in.mesh.node_values[static_cast<std::size_t>(k - 1)];
      w.boundary_code(k) = v;
      // A value counts as coded when its truncation to an integer is nonzero: 0.5 is not counted,
      // while 2.0 and -1.0 are.
      coded += static_cast<long>(v) != 0;
    }
  h.coded_node_count = coded;
  w.node_vector_count = N;
  w.node_vectors.create({3, N}, 0.0);
  // The node vectors hold each node's displacement from its undeformed position.
  for (std::size_t i = 0; i < f.coordinates.size(); ++i)
    w.node_vectors.storage()[i] = f.coordinates[i] - g.reference[i];
  // Each element has nine values: row 1 is the mean relative density, row 2 the mean temperature,
  // and rows 3 to 9 the seven mean strain components.
  w.element_values.create({9, E}, 0.0);
  const std::vector<float> density = element_means(g, f.relative_density, 1);
  const std::vector<float> temp = element_means(g, f.temperature, 1);
  const std::vector<float> strain = element_means(g, f.strain, 7);
  for (int e = 1; e <= E; ++e) {
    const std::size_t i = static_cast<std::size_t>(e - 1);
    w.element_values(1, e) = density[i];
    w.element_values(2, e) = temp[i];
    for (int c = 0; c < 7; ++c) w.element_values(3 + c, e) = strain[7 * i + static_cast<std::size_t>(c)];
    // Row 9, the seventh strain component, is stored as its absolute value.
    w.element_values(9, e) = std::fabs(w.element_values(9, e));
  }
  w.node_scalars.create({N}, 0.0);
  std::copy(f.temperature.begin(), f.temperature.end(), w.node_scalars.begin());
  w.link_count = 0;
  w.link_kind = 0;
  // The remaining record arrays are created empty, with zero columns, alongside zero link and
  // tensor counts.
  w.vector_records.create({4, 0}, 0.0);
  w.scalar_record_reals.create({0}, 0.0);
  w.scalar_record_ints.create({0}, 0);
  w.point_record_ints.create({0}, 0);
  w.point_record_reals.create({5, 0}, 0.0);
  w.element_flags.create({0}, 0);
  w.gauss_values.create({8, 0}, 0.0);
  w.element_extra.create({0}, 0.0);
  w.tensor_count = 0;
  w.tensors_1.create({9, 0}, 0.0);
  w.tensors_2.create({9, 0}, 0.0);

  t = rf::ToolSet{};
  t.facet_max = g.tools.facet_maximum;
  t.node_max = g.tools.node_maximum;
  std::size_t at = 0;
  for (const auto& s : g.tools.tools) {
    rf::Tool tool;
    tool.facet_count = s.facet_count;
    tool.node_count = s.node_count;
    // Every tool gets the value 293.0, while the geometry's plate value goes into parameters[6].
    tool.value = 293.0;
    tool.parameters[6] = s.plate_value;
    // The first parameter holds how far the tool has moved along z from its undeformed position.
    if (s.node_count > 0) tool.parameters[0] = f.tool_nodes[at + 2] - g.tool_reference[at + 2];
    tool.nodes.create({3, s.node_count}, 0.0);
    std::copy(f.tool_nodes.begin() + static_cast<std::ptrdiff_t>(at),
              f.tool_nodes.begin() + static_cast<std::ptrdiff_t>(at + 3 * static_cast<std::size_t>(s.node_count)),
              tool.nodes.begin());
    // Advances by the same 3*node_count stride that put_tools uses, so both walk f.tool_nodes
    // identically.
    at += 3 * static_cast<std::size_t>(s.node_count);
    tool.facets.create({3, s.facet_count}, 0);
    std::copy(s.facets.begin(), s.facets.end(), tool.facets.begin());
    t.tools.push_back(std::move(tool));
  }
}

// Wraps rsf::write, turning a failed Outcome into a message that names the file.
WriteResult write_step_file(const fs::path& path, const rsf::Content& c) {
  if (formats::Outcome o = rsf::write(path, c); !o) return failure(path, o);
  return {};
}

// Returns empty rows when the weld file is absent, cannot be read or has no steps. Otherwise it
// splits the last step's nugget values into one line per weld.
WeldRows weld_rows_from_file(const RunInputs& in) {
  WeldRows rows;
  pf::WeldFile w;
  std::error_code ec;
  if (!fs::exists(in.names.beside("wld"), ec) || !pf::read_weld(in.names.beside("wld"), w) || w.steps.empty())
    return rows;
  const pf::WeldStep& last = w.steps.back();
  const std::size_t per = static_cast<std::size_t>(pf::nugget_values(w.header));
  std::size_t at = 0;
  for (std::int32_t c : last.nugget_counts) {
    // A negative count is read as zero values but is still kept as the row's count.
    const std::size_t count = static_cast<std::size_t>(std::max(c, 0));
    // If the nuggets run short, all rows are dropped. With counts {2,1} and per = 5, the lines are
    // [0,10) and [10,15), so at least 15 values are needed.
    if ((at + count) * per > last.nuggets.size()) return WeldRows{};
    rows.counts.push_back(c);
    rows.lines.emplace_back(last.nuggets.begin() + static_cast<std::ptrdiff_t>(at * per),
                            last.nuggets.begin() + static_cast<std::ptrdiff_t>((at + count) * per));
    at += count;
  }
  return rows;
}

namespace {

pf::StrengthTestRecord strength_test_record(const StepFields& f) {
  pf::StrengthTestRecord r;
  r.step = f.number;
  r.time = static_cast<float>(f.time);
  r.time_increment = static_cast<float>(f.record_dt);
  r.middle = {static_cast<float>(f.tool_displacement), static_cast<float>(f.largest_damage), 0.0f, 0.0f, 0.0f, 0.0f};
  r.last = {0.0f, static_cast<float>(f.test_speed), static_cast<float>(f.test_load)};
  return r;
}

// Only the moving tool reports displacement and velocity. Every tool gets the same force, time
// values, step and weld number.
pf::ToolRecord tool_record(const Geometry& g, const StepFields& f, int tool) {
  pf::ToolRecord r;
  const bool moving = tool == g.moving_tool;
  r.f1 = moving ? static_cast<float>(f.tool_displacement) : 0.0f;
  r.force = static_cast<float>(f.tool_force);
  r.velocity = moving ? static_cast<float>(f.tool_velocity) : 0.0f;
  r.time_increment = static_cast<float>(f.record_dt);
  r.process_time = static_cast<float>(f.time);
  r.step = f.number;
  r.weld = f.weld;
  return r;
}

pf::ElectricalRecord electrical_record(const StepFields& f) {
  pf::ElectricalRecord e;
  e.time = static_cast<float>(f.time);
  e.voltage = static_cast<float>(f.voltage);
  e.current = static_cast<float>(f.current);
  e.resistance = static_cast<float>(f.resistance * 1e6);
  e.power = static_cast<float>(f.power);
  e.step = f.number;
  return e;
}

pf::WeldHeader weld_header(const RunInputs& in, const Geometry& g) {
  pf::WeldHeader wh;
  // There is always at least one weld, even when the input lists none.
  wh.welds = std::max(1, static_cast<int>(in.data.welds.size()));
  wh.objects = g.objects;
  wh.interfaces = static_cast<std::int32_t>(interface_objects(g).size());
  // There is one entry per weld and object: 0 for an object of kind 1, and 1 for any other kind.
  for (int r = 0; r < wh.welds; ++r)
    for (int o = 0; o < g.objects; ++o) wh.rows.push_back(g.object_kind[static_cast<std::size_t>(o)] == 1 ? 0 : 1);
  return wh;
}

// The weld file's step block of a step: this weld's nuggets now, the welds before it keep theirs, the
// welds after it have none yet. `rows` becomes the step's rows.
pf::WeldStep weld_step(const pf::WeldHeader& wh, const StepFields& f, WeldRows& rows) {
  pf::WeldStep ws;
  ws.step = f.number;
  ws.time = static_cast<float>(f.time);
  ws.current = static_cast<float>(f.current);
  // Clamps the weld number into 1..welds, so 0 maps to the first weld and an overlarge number to
  // the last. It then makes it 0-based.
  const std::size_t weld = static_cast<std::size_t>(std::clamp(f.weld, 1, wh.welds) - 1);
  const std::size_t per = static_cast<std::size_t>(pf::nugget_values(wh));
  WeldRows next;
  next.counts.assign(static_cast<std::size_t>(wh.welds), 0);
  next.lines.resize(static_cast<std::size_t>(wh.welds));
  // An earlier weld keeps its rows only when their length equals count*per; a mismatched row
  // restarts at count 0. Later welds stay at 0.
  for (std::size_t r = 0; r < weld && r < rows.counts.size(); ++r)
    if (rows.lines[r].size() == static_cast<std::size_t>(std::max(rows.counts[r], 0)) * per) {
      next.counts[r] = rows.counts[r];
      next.lines[r] = rows.lines[r];
    }
  next.counts[weld] = static_cast<std::int32_t>(f.nuggets.size());
  // Each nugget adds its interface currents, interface areas and object volumes, then its own
  // volume, all in that order.
  for (const StepFields::Nugget& nu : f.nuggets) {
    std::vector<float>& l = next.lines[weld];
    for (double v : nu.interface_current) l.push_back(static_cast<float>(v));
    for (double v : nu.interface_area) l.push_back(static_cast<float>(v));
    for (double v : nu.object_volume) l.push_back(static_cast<float>(v));
    l.push_back(static_cast<float>(nu.volume));
  }
  ws.nugget_counts = next.counts;
  for (const std::vector<float>& l : next.lines) ws.nuggets.insert(ws.nuggets.end(), l.begin(), l.end());
  rows = std::move(next);
  return ws;
}

}  // namespace

// Writes the step file first and, for step 0, nothing else. Otherwise it writes the neutral file
// and both restart files, then appends process records for `before` followed by f.
WriteResult write_saved_step(const RunInputs& in, const Geometry& g, std::span<const StepFields> before,
                             const StepFields& f, const rsf::Content& step, WeldRows& rows) {
  const FamilyNames& n = in.names;
  const int k = f.number;
  if (WriteResult r = write_step_file(n.step(k), step); !r.ok) return r;
  if (k == 0) return {};
  // Undoes this step's result files when a later file of the step cannot be written.
  auto undo = [&](WriteResult r) {
    for (const fs::path& p : {n.step(k), n.neutral(k), n.restart(k), n.tool_restart(k)}) remove_quietly(p);
    return r;
  };
  neu::Content nc;
  neutral_content(in, g, f, nc);
  if (formats::Outcome o = neu::write(n.neutral(k), nc); !o) return undo(failure(n.neutral(k), o));
  rf::Workpiece w;
  rf::ToolSet t;
  restart_content(in, g, f, w, t);
  if (formats::Outcome o = rf::write_workpiece(n.restart(k), w, rf::Profile::rewriter); !o)
    return undo(failure(n.restart(k), o));
  if (formats::Outcome o = rf::write_tools(n.tool_restart(k), t); !o) return undo(failure(n.tool_restart(k), o));

  // One process record per calculated step since the last saved one: the steps between and this one.
  std::vector<const StepFields*> steps;
  for (const StepFields& b : before) steps.push_back(&b);
  steps.push_back(&f);
  std::vector<pf::StrengthTestRecord> test;
  std::vector<pf::ElectricalRecord> electrical;
  std::vector<pf::WeldStep> welds;
  // Tool process files are kept for at most 9 tools.
  const int tools = std::min(static_cast<int>(g.tools.tools.size()), 9);
  std::vector<std::vector<pf::ToolRecord>> tool(static_cast<std::size_t>(tools));
  const pf::WeldHeader wh = weld_header(in, g);
  // Works on a copy, so `rows` is left unchanged if any append fails.
  WeldRows next = rows;
  for (const StepFields* s : steps) {
    // A step of kind 6 yields only a strength-test record. It adds no tool, electrical or weld
    // entries.
    if (s->kind == 6) {
      test.push_back(strength_test_record(*s));
      continue;
    }
    for (int tt = 1; tt <= tools; ++tt) tool[static_cast<std::size_t>(tt - 1)].push_back(tool_record(g, *s, tt));
    // The electrical file starts at step 2: step 1 is the zero row of its readers.
    if (s->number >= 2) electrical.push_back(electrical_record(*s));
    welds.push_back(weld_step(wh, *s, next));
  }
  if (!test.empty()) {
    pf::StrengthTestHeader h;
    h.intermediate_lines = 1;
    if (formats::Outcome o = pf::append_strength_test(n.beside("wst"), h, test); !o)
      return undo(failure(n.beside("wst"), o));
  }
  // When every step was of kind 6, the tool, electrical and weld files are not touched.
  if (welds.empty()) return {};
  for (int tt = 1; tt <= tools; ++tt)
    if (formats::Outcome o = pf::append_tool(n.tool_process(tt), tool[static_cast<std::size_t>(tt - 1)]); !o)
      return undo(failure(n.tool_process(tt), o));
  if (!electrical.empty())
    if (formats::Outcome o = pf::append_electrical(n.beside("elc"), electrical); !o)
      return undo(failure(n.beside("elc"), o));
  if (formats::Outcome o = pf::append_weld(n.beside("wld"), wh, welds); !o) return undo(failure(n.beside("wld"), o));
  rows = std::move(next);
  return {};
}

// Removes the records of steps after `step` from the tool, electrical, weld and strength-test
// process files. A file that is missing or cannot be read is skipped.
WriteResult trim_process_files(const RunInputs& in, int step) {
  const FamilyNames& n = in.names;
  auto later = [step](const auto& r) { return r.step > step; };
  std::error_code ec;
  for (int t = 1; t <= 9; ++t) {
    const fs::path p = n.tool_process(t);
    pf::ToolFile f;
    if (!fs::exists(p, ec) || !pf::read_tool(p, f)) continue;
    // A file is rewritten only when erase_if actually removed something.
    if (std::erase_if(f.records, later) == 0) continue;
    // Returns at the first write failure, so the files after it are left as they were.
    if (formats::Outcome o = pf::write_tool(p, f); !o) return failure(p, o);
  }
  const fs::path elc = n.beside("elc"), wld = n.beside("wld"), wst = n.beside("wst");
  pf::ElectricalFile e;
  if (fs::exists(elc, ec) && pf::read_electrical(elc, e) && std::erase_if(e.records, later) > 0)
    if (formats::Outcome o = pf::write_electrical(elc, e); !o) return failure(elc, o);
  pf::WeldFile w;
  if (fs::exists(wld, ec) && pf::read_weld(wld, w) && std::erase_if(w.steps, later) > 0)
    if (formats::Outcome o = pf::write_weld(wld, w); !o) return failure(wld, o);
  pf::StrengthTestFile s;
  if (fs::exists(wst, ec) && pf::read_strength_test(wst, s) && std::erase_if(s.records, later) > 0)
    if (formats::Outcome o = pf::write_strength_test(wst, s); !o) return failure(wst, o);
  return {};
}

}  // namespace tamrek3
