// Dialog 120 "Machine settings": filling and reading it, the tool panel, and the operations on the
// tools (add, select, resize, flip, move by steps, delete, move against the model), each ending
// with the step-3 view drawn again.

#include <algorithm>
#include <cmath>

#include "core/connections.hpp"
#include "core/object_boxes.hpp"
#include "editor/conflicts.hpp"
#include "editor_texts.hpp"
#include "editor/define_model.hpp"
#include "editor/machine_tools.hpp"
#include "editor/object_edits.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "model_changes.hpp"
#include "view/camera.hpp"
#include "view/wizard_scene.hpp"
#include "model_pane.hpp"

namespace editor {

namespace {

const kit::DialogRef d120{tool_dialog};

constexpr int placement_fields[6] = {1609, 1610, 1611, 1612, 1613, 1614};
constexpr int add_buttons[6] = {1598, 6874, 6875, 6876, 6877, 6878};
constexpr int move_to_buttons[6] = {6187, 6188, 6274, 6275, 6276, 6277};
// Buttons of the three radio groups by value 1, 2, 3.
constexpr int mechanical_connection_buttons[3] = {1632, 1633, 6799};
constexpr int mechanical_action_buttons[3] = {6345, 6346, 6798};
constexpr int electrical_buttons[3] = {6095, 6147, 6800};

bool valid_tool(const core::CaseData& c, std::int32_t t) {
  return t >= 1 && t <= std::min(c.tool_count, core::tool_slots);
}

std::int32_t setting(const core::OneBased<std::int32_t, 1>& a, std::int32_t t) {
  return a.exists() && t >= 1 && t <= a.extent() ? a(t) : 0;
}

// The tool the panel shows: the active tool, or tool 1 while there is none.
std::int32_t shown_tool(const EditorContext& cx) {
  return cx.case_data.tool_count < 1 ? 1 : std::clamp(cx.state.mesh.active_tool, 1, core::tool_slots);
}

void put_radio_value(const int (&buttons)[3], std::int32_t value) {
  if (value >= 1 && value <= 3)
    d120.put_radio(buttons[value - 1]);
  else
    d120.put_radio_index(buttons[0], 0);
}

void show_placement_values(const core::ModelMesh& m) {
  for (int k = 0; k < 6; ++k) d120.put_real(placement_fields[k], m.position_step(k + 1));
}

void clear_placement(core::ModelMesh& m) {
  for (int k = 1; k <= 6; ++k) m.position_step(k) = 0.0f;
  show_placement_values(m);
}

void show_radio_settings(const EditorContext& cx, std::int32_t t) {
  put_radio_value(mechanical_connection_buttons, setting(cx.state.mesh.tool_mechanical_connection, t));
  put_radio_value(mechanical_action_buttons, setting(cx.case_data.tool_mechanical_action, t));
}

// The electrical block: a connected tool may change freely; another tool may become connected only
// while the pair has room.
void show_electrical(const EditorContext& cx, std::int32_t t, bool enabling) {
  const core::ConnectionTables& k = cx.case_data.connections;
  const bool in_pair = t == k.first_connected_tool || t == k.second_connected_tool;
  if (in_pair) {
    if (enabling)
      for (int b : electrical_buttons) d120.set_field_state(b, kit::fs_enabled);
    d120.put_radio(electrical_buttons[0]);
    return;
  }
  if (enabling) {
    d120.set_field_state(6095, k.second_connected_tool > 0 ? kit::fs_disabled : kit::fs_enabled);
    d120.set_field_state(6147, kit::fs_enabled);
    d120.set_field_state(6800, kit::fs_enabled);
  }
  const std::int32_t v = setting(cx.case_data.tool_electrical_connection, t);
  if (v == core::tool_insulated || v == core::tool_shunt) d120.put_radio(electrical_buttons[v - 1]);
}

void show_label(EditorContext& cx) {
  const core::CaseData& c = cx.case_data;
  cx.state.connection_label = core::format_tool_connection_label(
      c.connections.first_connected_tool, c.connections.second_connected_tool, c.objects.symmetry_xy);
  d120.put_string(6056, cx.state.connection_label);
}

void set_add_buttons(const core::CaseData& c) {
  const int state = c.tool_count < core::tool_slots ? kit::fs_enabled : kit::fs_disabled;
  for (int b : add_buttons) d120.set_field_state(b, state);
}

void show_widths(const core::ModelMesh& m, std::int32_t t) {
  if (!m.tool_widths.exists() || t > m.tool_widths.count()) return;
  d120.put_real(1626, m.tool_widths(1, t));
  d120.put_real(1627, m.tool_widths(2, t));
}

// The step-3 scene just built, shown in the model pane.
void show_scene(EditorContext& cx) {
  redraw_model_pane(cx);
  cx.view_mode = core::ViewMode::wizard_model;
}

void enable_tool_controls() {
  for (int f : {1600, 1609, 1610, 1611, 1612, 1613, 1614, 1626, 1627, 1601, 1621, 1630, 1631, 6273, 6056, 1636})
    d120.set_field_state(f, kit::fs_enabled);
  for (const auto* group : {&mechanical_connection_buttons, &mechanical_action_buttons, &electrical_buttons})
    for (int b : *group) d120.set_field_state(b, kit::fs_enabled);
  for (int b : move_to_buttons) d120.set_field_state(b, kit::fs_enabled);
}

}  // namespace

int tool_direction_of_op(int op) {
  switch (op) {
    case op::add_tool_top:
    case op::move_tool_to_top:
      return 1;
    case op::add_tool_bottom:
    case op::move_tool_to_bottom:
      return 2;
    case op::add_tool_right:
    case op::move_tool_to_right:
      return 3;
    case op::add_tool_left:
    case op::move_tool_to_left:
      return 4;
    case op::add_tool_back:
    case op::move_tool_to_back:
      return 5;
    case op::add_tool_front:
    case op::move_tool_to_front:
      return 6;
    default:
      return 0;
  }
}

void refresh_tool_panel(EditorContext& cx) {
  const std::int32_t t = shown_tool(cx);
  show_widths(cx.state.mesh, t);
  show_radio_settings(cx, t);
  show_electrical(cx, t, true);
  show_label(cx);
  set_add_buttons(cx.case_data);
}

void fill_tool_dialog(EditorContext& cx) {
  const core::CaseData& c = cx.case_data;
  const std::int32_t t = shown_tool(cx);
  show_radio_settings(cx, t);
  show_placement_values(cx.state.mesh);
  show_widths(cx.state.mesh, t);
  show_electrical(cx, t, c.tool_count >= 1);
  show_label(cx);
  set_add_buttons(c);
  d120.set_field_state(1636, c.tool_count >= 1 ? kit::fs_enabled : kit::fs_disabled);
}

void read_tool_dialog(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  if (c.tool_count < 1) return;
  for (int k = 0; k < 6; ++k) {
    cx.state.placement_before_read[static_cast<std::size_t>(k)] = m.position_step(k + 1);
    const auto v = d120.get_real(placement_fields[k]);
    if (v) m.position_step(k + 1) = static_cast<float>(*v);
  }
  const std::int32_t t = m.active_tool;
  if (valid_tool(c, t)) {
    auto take = [t](core::OneBased<std::int32_t, 1>& a, int value) {
      if (value >= 1 && value <= 3 && a.exists() && t <= a.extent()) a(t) = value;
    };
    take(m.tool_mechanical_connection, d120.get_radio(1632).value_or(0));
    take(c.tool_mechanical_action, d120.get_radio(6345).value_or(0));
    const int electrical = d120.get_radio(6095).value_or(0);
    core::ConnectionTables& k = c.connections;
    const bool in_pair = t == k.first_connected_tool || t == k.second_connected_tool;
    if (electrical == core::tool_connected && !in_pair && k.first_connected_tool > 0 && k.second_connected_tool > 0) {
      // The pair is full: a third connected tool is never written; the tool stays unconnected.
    } else {
      take(c.tool_electrical_connection, electrical);
      if (electrical == core::tool_connected)
        core::mark_connected_tool(k, t);
      else if (electrical >= 2 && electrical <= 3)
        core::clear_connected_tool(k, t);
    }
  }
  show_label(cx);
  const int requested = d120.get_integer(1600).value_or(m.active_tool);
  if (requested >= 1 && requested <= c.tool_count) m.active_tool = requested;
}

void add_tool(EditorContext& cx, int op) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  const int direction = tool_direction_of_op(op);
  // Nine tools fill the tables; a model without nodes gives no place for a plate.
  if (direction == 0 || c.tool_count >= core::tool_slots || c.tool_count < 0 || m.node_count < 1) return;
  m.tool_add_direction = direction;
  const std::int32_t t = c.tool_count + 1;
  m.active_tool = t;
  add_tool_plate(cx, t, direction);
  c.tool_count = t;
  d120.put_integer(1595, c.tool_count);
  d120.put_integer(1600, t);
  set_add_buttons(c);
  refresh_tool_panel(cx);
  // The new tool's slot comes before the slot that followed the last tool.
  insert_tool_slot(c.movements.moved_object_flags, core::movement_tool_slot(c.objects.case_object_count, t));
  show_scene(cx);
  if (t == 1) enable_tool_controls();
}

void select_tool(EditorContext& cx) {
  redraw_step_3(cx);
  clear_placement(cx.state.mesh);
  refresh_tool_panel(cx);
}

namespace {

// The length of the plate side from point 1 to point `corner` (2: the side of width 1, 4: of width 2).
float plate_side(const core::ModelMesh& m, std::int32_t t, int corner) {
  if (!m.tool_surface_nodes.exists() || t > m.tool_surface_nodes.extent(1) || m.tool_surface_nodes.extent(2) < 4)
    return 0.0f;
  float q = 0.0f;
  for (int i = 1; i <= 3; ++i) {
    const float d = m.tool_surface_nodes(t, corner, i) - m.tool_surface_nodes(t, 1, i);
    q += d * d;
  }
  return std::sqrt(q);
}

bool plate_in_model_space(const core::ModelMesh& m, std::int32_t t) {
  if (!m.tool_surface_nodes.exists() || t > m.tool_surface_nodes.extent(1)) return true;
  const int points = std::min(m.tool_surface_node_counts(t), m.tool_surface_nodes.extent(2));
  for (int p = 1; p <= points; ++p)
    for (int i = 1; i <= 3; ++i)
      if (!core::in_model_space(m.tool_surface_nodes(t, p, i))) return false;
  return true;
}

}  // namespace

void change_tool(EditorContext& cx, int op) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t t = m.active_tool;
  if (!valid_tool(c, t)) return;
  int mode = 0;
  // The plate as it was: a change that would take one of its points out of the model space is undone.
  const core::OneBased<float, 3> points = m.tool_surface_nodes;
  const core::OneBased<float, 2> widths = m.tool_widths;
  if (op == op::update_tool_size) {
    if (!m.tool_widths.exists() || t > m.tool_widths.count()) return;
    // The resize scales the plate's sides: a side of length 0 has no direction left to grow along, and
    // a negative width would turn the plate over. Such a width is refused before anything changes.
    const float typed[2] = {static_cast<float>(d120.get_real(1626).value_or(m.tool_widths(1, t))),
                            static_cast<float>(d120.get_real(1627).value_or(m.tool_widths(2, t)))};
    for (int k = 0; k < 2; ++k)
      if (!(typed[k] > 0.0f)) {
        show_widths(m, t);
        refuse(text::tool_width_not_above_zero[k], text::update_size_title);
        return;
      }
    m.tool_widths(1, t) = typed[0];
    m.tool_widths(2, t) = typed[1];
    mode = 3;
  } else if (op == op::flip_tool) {
    mode = 4;
  } else {
    bool any = false;
    for (int i = 1; i <= 6; ++i) any = any || std::fabs(m.position_step(i)) > 1.0e-5f;
    if (!any) return;
    mode = op == op::move_tool_plus ? 2 : -2;
  }
  const float sides[2] = {plate_side(m, t, 2), plate_side(m, t, 4)};
  transform_active_object(cx, mode);
  if (mode == 3)
    for (int k = 0; k < 2; ++k)
      // A width so small beside the plate's coordinates that its side rounds to nothing: the plate
      // would collapse for good.
      if (sides[k] > 0.0f && !(plate_side(m, t, k == 0 ? 2 : 4) > 0.0f)) {
        m.tool_surface_nodes = points;
        m.tool_widths = widths;
        show_widths(m, t);
        refuse(text::tool_width_too_small[k], text::update_size_title);
        return;
      }
  if (!plate_in_model_space(m, t)) {
    m.tool_surface_nodes = points;
    m.tool_widths = widths;
    // No fill follows a tool action: a refused step or size leaves its fields now.
    if (mode == 2 || mode == -2) {
      restore_placement(cx);
      show_placement_values(m);
    }
    if (mode == 3) show_widths(m, t);
    refuse(text::tool_outside_model_space, text::move_tool_title);
    return;
  }
  redraw_step_3(cx);
}

void delete_tool(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  // The last tool stays: a case keeps at least one tool once it has one.
  if (c.tool_count < 2 || !valid_tool(c, m.active_tool)) return;
  delete_object_or_tool(cx, 2);
  show_scene(cx);
  d120.put_integer(1600, m.active_tool);
  d120.put_integer(1595, c.tool_count);
  clear_placement(m);
  refresh_tool_panel(cx);
}

void remove_active_tool(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  if (!valid_tool(c, m.active_tool)) return;
  remove_tool(c, m, m.active_tool);
  const std::int32_t tools = std::clamp(c.tool_count, 0, core::tool_slots);
  const std::array<std::uint32_t, 9> colours = view::wizard_tool_colours(
      m.active_tool, {c.connections.first_connected_tool, c.connections.second_connected_tool});
  build_tool_step_scene(
      cx, tools, colours,
      6 * (std::int64_t{std::max(m.element_count, 0)} +
           std::int64_t{m.tool_surface_facets.exists() ? m.tool_surface_facets.extent(2) : 0} * tools));
}

void move_tool_to_model(EditorContext& cx, int op) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  const int direction = tool_direction_of_op(op);
  if (direction == 0 || !valid_tool(c, m.active_tool) || m.node_count < 1) return;
  m.tool_add_direction = direction;
  move_tool_against_model(cx, direction);
  show_scene(cx);
}

}  // namespace editor
