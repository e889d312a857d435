/*
 * Builds small cases in memory and writes them with the format writers. write_sample_case builds a
 * hexahedral mesh of two sheets and an interface layer with Mesh::grid, and one or two pairs of
 * triangulated plates with plate. It fills a model file content from them and writes the model
 * file and the two solver inputs. It then encodes a data file of three objects, one programme and
 * one material, and writes it, patching the revision text for any revision but 400.
 * write_start_file writes the start file naming the data file. Every writer failure surfaces as a
 * runtime_error through must.
 */
#include "sample_cases.hpp"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "formats/model_file.hpp"
#include "formats/run_data_file.hpp"
#include "formats/solver_input.hpp"
#include "formats/start_file.hpp"

namespace tamrek3_testing {

namespace fs = std::filesystem;
namespace rdf = formats::run_data_file;
using core::OneBased;

namespace {

// Turns a failed outcome into an exception that carries the writer's name and its detail.
void must(const formats::Outcome& o, const std::string& what) {
  if (!o) throw std::runtime_error(what + ": " + o.detail);
}

// One structured grid over [-5, 5]^2 with the given z levels; the elements between levels k and k + 1
// belong to objects[k]. Neighbouring objects of one grid share their nodes; a grid added after others
// numbers its nodes after theirs.
struct Mesh {
  // xyz holds 3 coordinates per node. conn holds 8 one-based node ids per element, and objects
  // holds one object per element.
  std::vector<float> xyz;
  std::vector<int> conn, objects;
  // Nodes are laid out level by level and row by row: n = 2 with two levels gives 9 nodes per
  // level, 18 in all. object_of_layer needs one entry per gap between levels.
  void grid(int n, const std::vector<double>& z, const std::vector<int>& object_of_layer) {
    const int levels = static_cast<int>(z.size());
    for (int k = 0; k < levels; ++k)
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
          xyz.push_back(static_cast<float>(-5.0 + 10.0 * i / n));
          xyz.push_back(static_cast<float>(-5.0 + 10.0 * j / n));
          xyz.push_back(static_cast<float>(z[static_cast<std::size_t>(k)]));
        }
    // The nodes that existed before this grid; ids are one-based. A 2-level grid with n = 6 added
    // after 98 nodes has first = 98, so id(0, 0, 0) = 99.
    const int first = static_cast<int>(xyz.size() / 3) - levels * (n + 1) * (n + 1);
    auto id = [&](int i, int j, int k) { return first + 1 + i + (n + 1) * (j + (n + 1) * k); };
    for (int k = 0; k + 1 < levels; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          // The four bottom corners in order around the face, then the same four one level up.
          const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
          conn.insert(conn.end(), c, c + 8);
          objects.push_back(object_of_layer[static_cast<std::size_t>(k)]);
        }
  }
};

struct Plate {
  std::vector<float> xyz;
  std::vector<int> facets;
};

// A square plate of 2 x 2 squares, 4 triangles each side pair, centred at (x, y) at height z.
Plate plate(double x, double y, double half, double z) {
  Plate p;
  // The 3 x 3 nodes are spaced half apart, so the plate spans 2 * half along each side. Node a = 1
  // + i + 3j is one-based. Each square splits into triangles (a, b, c) and (a, c, d); for i = j =
  // 0 that is (1, 2, 5) and (1, 5, 4).
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 2; ++i) {
      p.xyz.push_back(static_cast<float>(x - half + half * i));
      p.xyz.push_back(static_cast<float>(y - half + half * j));
      p.xyz.push_back(static_cast<float>(z));
    }
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int a = 1 + i + 3 * j, b = a + 1, c = a + 4, d = a + 3;
      p.facets.insert(p.facets.end(), {a, b, c, a, c, d});
    }
  return p;
}

}  // namespace

fs::path write_sample_case(const fs::path& folder, const std::string& name, const SampleSpec& s) {
  fs::create_directories(folder);
  const fs::path data = folder / (name + ".i3d");
  const std::string stem = (folder / name).string();
  const int O = 3;
  // Mesh: lower sheet (object 2), the interface layer (3), upper sheet (1).
  Mesh mesh;
  std::vector<double> z;
  std::vector<int> layer_objects;
  // The lower sheet spans -1 to -0.05 and the upper one 0.05 to 1. The interface is the single
  // element layer between -0.05 and 0.05. With layers = 1, z is {-1, -0.05, 0.05, 1} and the layer
  // objects are {2, 3, 1}.
  for (int k = 0; k <= s.layers; ++k) z.push_back(-1.0 + 0.95 * k / s.layers);
  for (int k = 0; k < s.layers; ++k) layer_objects.push_back(2);
  layer_objects.push_back(3);
  for (int k = 0; k <= s.layers; ++k) z.push_back(0.05 + 0.95 * k / s.layers);
  for (int k = 0; k < s.layers; ++k) layer_objects.push_back(1);
  // Each run of equal objects takes levels k to end, so neighbouring grids repeat their shared
  // level as coincident nodes. With layers = 1 the grids cover {-1, -0.05}, {-0.05, 0.05} and
  // {0.05, 1}.
  if (s.separate_objects) {
    // One grid per object: the levels of its layers alone.
    std::size_t k = 0;
    while (k < layer_objects.size()) {
      std::size_t end = k;
      while (end < layer_objects.size() && layer_objects[end] == layer_objects[k]) ++end;
      const std::vector<double> levels(z.begin() + static_cast<std::ptrdiff_t>(k),
                                       z.begin() + static_cast<std::ptrdiff_t>(end + 1));
      mesh.grid(s.divisions, levels, std::vector<int>(end - k, layer_objects[k]));
      k = end;
    }
  } else {
    mesh.grid(s.divisions, z, layer_objects);
  }
  std::vector<Plate> tools;
  // One spot uses plates of half 2 at x = 0; two spots use half 1 at x = -2.5 and 2.5. Each spot
  // adds its upper plate (z = 1) before its lower one (z = -1).
  const double half = s.spots == 1 ? 2.0 : 1.0;
  for (int spot = 0; spot < s.spots; ++spot) {
    const double x = s.spots == 1 ? 0.0 : (spot == 0 ? -2.5 : 2.5);
    tools.push_back(plate(x, 0.0, half, 1.0));
    tools.push_back(plate(x, 0.0, half, -1.0));
  }
  const int T = static_cast<int>(tools.size());
  const int N = static_cast<int>(mesh.xyz.size() / 3), E = static_cast<int>(mesh.objects.size());

  formats::ModelFileContent m;
  m.path = stem + ".dat";
  m.header.time_step = static_cast<float>(s.step_s);
  m.header.save_interval = s.save_interval;
  m.header.second_save_interval = s.save_interval;
  m.node_count = N;
  m.element_count = E;
  m.coordinates.create({3, N}, 0.0f);
  std::copy(mesh.xyz.begin(), mesh.xyz.end(), m.coordinates.begin());
  m.element_objects.create({E}, 0);
  std::copy(mesh.objects.begin(), mesh.objects.end(), m.element_objects.begin());
  m.connectivity.create({8, E}, 0);
  std::copy(mesh.conn.begin(), mesh.conn.end(), m.connectivity.begin());
  m.surface_nodes.create({0}, 0);
  m.surface_codes.create({N}, 0.0f);
  m.node_kinds.create({2, N}, 0);
  m.node_connections.create({N}, 0);
  // The accessors are one-based. A node shared by several elements ends up with the object of the
  // last element visited, so nodes at the interface take the later element's object.
  for (int e = 1; e <= E; ++e)
    for (int k = 1; k <= 8; ++k) {
      const int n = m.connectivity(k, e);
      m.node_kinds(1, n) = 1;
      m.node_kinds(2, n) = m.element_objects(e);
    }
  m.object_count = O;
  m.layer_links.create({5, O}, 0);
  m.layer_settings.create({8, O}, 0.0f);
  m.naming_codes.create({O}, 0);
  m.join_partners.create({O}, 0);
  m.centroids.create({3, O}, 0.0f);
  m.category_names.create({O}, std::string("Workpieces\\Sheets"));
  m.object_names.create({O}, std::string("Sheet"));
  m.boxes.create({3, 2, O}, 0.0f);
  m.tool_count = T;
  // The tool arrays take the writer's fixed slot count; capacities of 8 facets and 9 nodes fit
  // each plate exactly.
  const int slots = formats::model_file_tool_slots;
  m.tool_mechanical_connection.create({slots}, 1);
  m.tool_widths.create({2, slots}, 0.0f);
  m.tool_facet_counts.create({slots}, 0);
  m.tool_node_counts.create({slots}, 0);
  m.tool_plate_values.create({slots}, 0.0f);
  m.facet_capacity = 8;
  m.node_capacity = 9;
  m.tool_nodes.create({slots, 9, 3}, 0.0f);
  m.tool_facets.create({slots, 8, 3}, 0);
  for (int t = 1; t <= T; ++t) {
    const Plate& p = tools[static_cast<std::size_t>(t - 1)];
    m.tool_facet_counts(t) = 8;
    m.tool_node_counts(t) = 9;
    for (int l = 1; l <= 9; ++l)
      for (int a = 1; a <= 3; ++a) m.tool_nodes(t, l, a) = p.xyz[static_cast<std::size_t>(3 * (l - 1) + a - 1)];
    for (int l = 1; l <= 8; ++l)
      for (int a = 1; a <= 3; ++a) m.tool_facets(t, l, a) = p.facets[static_cast<std::size_t>(3 * (l - 1) + a - 1)];
  }
  must(formats::model_file::write(stem + ".dat", m), "model file");
  must(formats::solver_input::write(stem + "_fem.dat", stem + "_tool.dat", m), "solver input");

  // The data file, in the layout of the current revision.
  rdf::Content d;
  d.revision = static_cast<float>(s.revision_hundredths) / 100.0f;
  d.simulation_type = s.type;
  d.path = data.string();
  // The counts as the program's writer derives them: the whole model without symmetry planes
  // (multiplicity 1), one tool step (a profile of 2 x 1 + 1 points), one material of no tables
  // (longest table 1); no tabulated files (no curves, no points).
  d.third = {0, 1, O, T, 1, T > 0 ? 3 : 0, 4, 1, 1};
  d.nine = {0, 0, 0, 1, 1, 0, 1, 1, 0};
  d.four = {1.0, 10.0, 20.0, 20.0};
  d.fourth = {1, 2, 0, 0, 0, 0, 1};
  d.weld_line = {1, s.welds, 1, 1, 1, 1};
  d.step_control_integer = 0;
  d.step_control = {s.step_s, s.step_s, 2 * s.step_s, 0.01, 0.01};
  // Every object of material 25, the case's one material; the interface between the sheets with the
  // contact factor of a clean surface (track bar at 250) and its first base object as coating parent.
  const float clean_factor = static_cast<float>(static_cast<double>(0.036f) * 250.0 - static_cast<double>(8.0f));
  for (int i = 1; i <= O; ++i) {
    rdf::ObjectLine o;
    o.kind = i == 3 ? -1 : 2;
    o.second = 1;
    if (i == 3) o.reals[0] = clean_factor;
    o.integers = {i == 3 ? 1 : 0, i == 3 ? 2 : 0, i == 3 ? 1 : 0};
    o.tenth = 25;
    d.objects.push_back(o);
    d.object_extras.push_back({});
    d.contact_modes.push_back(1);
  }
  // O + 1 entries, all set to 1.
  d.object_groups.assign(O + 1, 1);
  rdf::Weld w;
  w.program = 1;
  // Every weld is a copy of one Weld that uses programme 1.
  d.welds.assign(static_cast<std::size_t>(s.welds), w);
  rdf::Program p;
  p.head = {1, 1, 1};
  p.machine_type = 1;
  p.tool_steps.resize(static_cast<std::size_t>(T));
  p.tool_entries.resize(static_cast<std::size_t>(T));
  p.tool_steps[0].steps.push_back({1.0, 10.0, s.weld_ms, 3.5});
  p.line_integer = s.input_kind;
  p.line_third = 50.0;
  rdf::Pulse u;
  u.values = {s.weld_ms, 0.0, 80.0, s.current_ka};
  p.pulses.push_back(u);
  p.closing = {s.squeeze_ms, s.weld_ms, s.hold_ms, 0.0, 0.0};
  d.programs.push_back(p);
  rdf::Material mat;
  mat.head = {s.melting_c, 1510.0, 0.0};
  d.materials.push_back(mat);
  d.material_rows.push_back({0.0, 0.0, 1.0, 0.0});  // a rate below 0.1 would be written as 1.0
  // Both testing flags are 0 for a welding-only case and 1 for the other types.
  d.testing_integers = {s.type == 1 ? 0 : 1, s.type == 1 ? 0 : 1};
  d.testing_reals = {s.test_ms, s.test_step_s};
  // Types 2 and 3 get one tool connection moving at test_speed in the third velocity component.
  if (s.type != 1) {
    rdf::ToolConnection c;
    c.code = 1;
    c.velocity = {0.0, 0.0, s.test_speed};
    d.tool_connections.push_back(c);
  }
  d.existing.resize(1);
  std::string bytes;
  must(rdf::encode(d, data.string(), bytes), "data file");
  // The encoder writes the layout of the current revision. For any other revision, only the first
  // six characters are overwritten with the "%6.2f" text, so 350 becomes "  3.50".
  if (s.revision_hundredths != 400) {
    char rev[16];
    std::snprintf(rev, sizeof rev, "%6.2f", s.revision_hundredths / 100.0);
    bytes.replace(0, 6, rev);
  }
  std::ofstream(data, std::ios::binary) << bytes;
  return data;
}

// The start file goes into the program folder under the format's file name and names the data file
// by its full path string.
void write_start_file(const fs::path& folder, const fs::path& data) {
  must(formats::start_file::write(folder / formats::start_file::file_name, data.string()), "start file");
}

}  // namespace tamrek3_testing
