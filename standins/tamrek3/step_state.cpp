// The start state held by a saved step file.
#include "formats/result_step_file.hpp"
#include "run_inputs.hpp"

namespace tamrek3 {

// Reads a saved result step file into a StartState that a continued run can start from. On a
// failed read it returns exit_input with a message that names the file, says whether it was
// missing or damaged, and adds any detail. Otherwise `out` is reset but keeps its step number, and
// its temperature stays empty. Mesh, connectivity, element objects and tool surfaces are copied
// over. The reference positions and the tool references are taken only when their lengths match
// the coordinates, or three values for each tool node summed over all tools.
InputResult read_step_state(const std::filesystem::path& step_file, StartState& out) {
  formats::result_step_file::Content c;
  if (formats::Outcome o = formats::result_step_file::read(step_file, c); !o) {
    std::string m =
        step_file.filename().string() +
        (o.status == formats::Status::missing ? " was not found" : " is damaged or contains inappropriate data");
    if (!o.detail.empty()) m += " (" + o.detail + ")";
    return InputResult{exit_input, m};
  }
  const int step = out.step;
  out = StartState{};
  out.step = step;
  out.coordinates.assign(c.coordinates.begin(), c.coordinates.end());
  out.connectivity = c.connectivity;
  out.element_objects = c.element_objects;
  if (c.second_coordinates.size() == c.coordinates.size())
    out.reference.assign(c.second_coordinates.begin(), c.second_coordinates.end());
  out.tools.facet_maximum = c.header.ints[35];
  out.tools.node_maximum = c.header.ints[36];
  for (const formats::result_step_file::Tool& t : c.tools) {
    formats::solver_input::ToolSurface s;
    s.facet_count = t.facet_count;
    s.node_count = t.point_count;
    s.plate_value = t.value;
    s.nodes.assign(t.points.begin(), t.points.end());
    s.facets = t.facets;
    out.tools.tools.push_back(std::move(s));
  }
  std::size_t points = 0;
  for (const auto& t : out.tools.tools) points += 3 * static_cast<std::size_t>(t.node_count);
  if (c.second_tool_points.size() == points)
    out.tool_reference.assign(c.second_tool_points.begin(), c.second_tool_points.end());
  return {};
}

}  // namespace tamrek3
