// The neutral result file into the loaded step: element quantities stay per element, the reference
// coordinates and tool points are copies of the step's own, and there are no melting temperatures.
#include <algorithm>
#include <new>
#include <utility>

#include "formats/neutral_result_file.hpp"
#include "kit/box.hpp"
#include "results/result_step_read.hpp"
#include "step_fill.hpp"

namespace results {

namespace nrf = formats::neutral_result_file;
using namespace detail;

namespace {

// The parsed content is copied into the step in a fixed order: node vectors, connectivity, element
// values and tensors, nodal temperatures, tool tables, then the node tables that the contact and
// node copies write into, and last the numbering and faces.
void fill_from_neutral(nrf::Content& c, core::ResultStepFields& s, StepProgress* progress) {
  const int nn = c.node_count, ne = c.element_count;
  s.file_kind = core::result_file_neutral;
  s.node_count = nn;
  s.element_count = ne;
  vectors(s.node_coords, c.coordinates, nn, 3);
  vectors(s.velocity, c.velocity, nn, 3);
  vectors(s.force, c.force, nn, 3);
  // The connectivity has 8 rows and ne columns; if the storage cannot be swapped in, the table is
  // only refilled to that shape.
  if (!s.connectivity.swap_storage({8, ne}, c.connectivity)) s.connectivity.refill({8, ne});
  values(s.element_object, c.element_objects, ne);
  values(s.element_code, c.element_code, ne);
  values(s.current_density, c.current_density, ne);
  // The damage factor in single precision: 1 - v, and 0 below 0.015 (negative values included).
  s.damage.refill({ne});
  for (int e = 0; e < ne; ++e) {
    // A relative density of 0.8 gives 0.2, while 0.99 gives 0.01, which is below 0.015 and becomes
    // 0.
    const float d = 1.0f - c.relative_density[std::size_t(e)];
    s.damage.data()[e] = d < 0.015f ? 0.0f : d;
  }
  values(s.element_extra, c.element_extra, ne);
  if (progress) progress->put(25);
  vectors(s.strain_rate, c.strain_rate, ne, 8);
  vectors(s.strain, c.strain, ne, 7);
  vectors(s.stress, c.stress, ne, 8);
  values(s.peak_temperature, c.peak_temperature, nn);
  values(s.temperature, c.temperature, nn);
  // Temperatures below 293 K are raised to 293, so the Celsius display starts at 20.
  for (float& t : s.temperature) t = std::max(t, 293.0f);

  // Tool tables are sized by the largest point and facet counts over all tools, and tools are
  // numbered from 1.
  const int T = int(c.tools.size());
  int points = 0, facets = 0;
  for (const nrf::Tool& t : c.tools) {
    points = std::max(points, t.point_count);
    facets = std::max(facets, t.facet_count);
  }
  tool_tables(s, T, points, facets);
  for (int t = 1; t <= T; ++t) put_tool(s, t, c.tools[std::size_t(t - 1)]);

  // node_tables must run before the contact and node copies, which write into the arrays it sizes.
  node_tables(s);
  s.contact_point_count = 0;
  if (c.has_contacts) {
    s.contact_point_count = int(c.contact_nodes.size());
    std::copy(c.contact_nodes.begin(), c.contact_nodes.end(), s.contact_nodes.data());
  }
  if (c.has_node_pairs) std::copy(c.node_pairs.begin(), c.node_pairs.end(), s.node_kinds.data());
  if (c.has_node_integers) std::copy(c.node_integers.begin(), c.node_integers.end(), s.node_code.data());
  s.melting_point_max = 0.0f;
  // A room temperature of 20 matches the bottom of the scale that show_result_field_view uses for
  // neutral files.
  s.room_temperature = 20.0f;
  s.reference_coords = s.node_coords;
  s.reference_tool_points = s.tool_points;

  number_and_face(s, progress, true);
  object_tables(s, s.object_count);
}

}  // namespace

// Only trailing spaces are removed. With buffers, the parse reuses their content and scratch
// space; without them, a local content is used. A memory failure while parsing leaves out
// untouched, and one while filling clears the step so no partly filled step remains.
formats::Outcome load_neutral_result_file(const std::string& result_path, core::ResultStepFields& out,
                                          StepProgress* progress, StepReadBuffers* buffers) {
  std::string path = result_path;
  while (!path.empty() && path.back() == ' ') path.pop_back();
  nrf::Content local;
  nrf::Content& c = buffers ? buffers->neutral : local;
  try {
    if (formats::Outcome o = buffers ? nrf::read(path, c, buffers->neutral_scratch) : nrf::read(path, c); !o)
      return o;
  } catch (const std::bad_alloc&) {
    return formats::failed(formats::Status::damaged, "not enough memory for the step");
  }
  try {
    fill_from_neutral(c, out, progress);
  } catch (const std::bad_alloc&) {
    clear_step(out);
    return formats::failed(formats::Status::damaged, "not enough memory for the step");
  }
  return {};
}

// Returns 1 after enabling the result view items, or -1 after the damaged-file box; no buffers are
// passed, so each call parses into a local content.
int read_neutral_result_file(const std::string& result_path, core::ResultStepFields& out, StepProgress* progress) {
  if (!load_neutral_result_file(result_path, out, progress)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, "Open...");
    return -1;
  }
  enable_result_view_items();
  return 1;
}

}  // namespace results
