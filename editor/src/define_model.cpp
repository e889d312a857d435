// Dialog 111 "Define Model": filling it from the active object, reading it back, the reset to no
// active object, selecting an object, and the drawing of the wizard's model view.

#include "editor/define_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "core/boundary_faces.hpp"
#include "core/object_table.hpp"
#include "editor_texts.hpp"
#include "model_changes.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"
#include "view/wizard_scene.hpp"
#include "model_pane.hpp"

namespace editor {

namespace {

// Moves the active object's data between the case tables and the Define Model dialog and draws the
// wizard's model view. fill_define_model writes ObjectTable and ModelMesh values into the fields
// and enables, hides or makes read-only fields by object kind and origin; read_define_model reads
// them back and should follow a fill of the same object, because interval fields are read only
// under the layer-link flags the fill used. object_held guards the per-object accesses, so a table
// that is unsized or too short makes both skip the object's fields. draw_model_view builds the
// scene from highlights set by set_highlighted_objects, which redraw_step_2 and redraw_step_3
// suppress differently.
const kit::DialogRef dlg{define_model_dialog};

// Placement fields: dx, dy, dz, then the rotations about z, y and x.
constexpr int placement_fields[6] = {1357, 1358, 1359, 1360, 1361, 1562};
// The interval limit box per axis x, y, z, stored as layer_links rows 1 to 3 of the object.
constexpr int limit_boxes[3] = {1572, 1573, 1574};
// From and to fields per axis, matching layer_settings at layer_setting_x_from + 2 * axis + j.
constexpr int interval_fields[3][2] = {{1564, 1565}, {1566, 1567}, {1568, 1569}};
constexpr int kind_first = 6023;  // Electrode, Workpiece, Coating, Interface
constexpr int symmetry_boxes[3] = {1590, 1591, 1592};
// The nine values of one existing connection record, rows 1 to 9.
constexpr int connection_fields[9] = {6588, 6589, 6590, 6591, 6592, 6593, 6594, 6595, 6604};

void set_states(std::initializer_list<int> fields, int state) {
  for (int f : fields) dlg.set_field_state(f, state);
}

bool in_range(const core::OneBased<std::int32_t, 1>& a, int i) { return a.exists() && i >= 1 && i <= a.extent(); }

// Any other kind gives position 0.
int kind_position(std::int32_t kind) {
  switch (kind) {
    case core::object_kind_electrode:
      return 1;
    case core::object_kind_workpiece:
      return 2;
    case core::object_kind_coating:
      return 3;
    case core::object_kind_interface:
      return 4;
    default:
      return 0;
  }
}

void fill_materials(EditorContext& cx, std::int32_t material) {
  dlg.put_integer(6116, material);
  // Below 1 (interfaces hold 0) both lists get a single blank entry.
  if (material < 1) {
    const std::string blank[1] = {""};
    dlg.put_list(6037, blank, 1);
    dlg.put_list(6038, blank, 1);
    return;
  }
  const MaterialChoice m = material_choice(cx.materials, material);
  cx.state.current_material_group = m.group;
  // An empty list selects nothing.
  dlg.put_list(6037, m.group_names, m.group_names.empty() ? 0 : m.group);
  dlg.put_list(6038, m.material_names, m.material_names.empty() ? 0 : m.material_index);
}

void fill_connection_panel(const core::ConnectionTables& k) {
  dlg.put_integer(6574, k.existing_connection_count);
  dlg.put_integer(6575, k.active_existing_connection);
  const int a = k.active_existing_connection;
  if (in_range(k.existing_connection_type, a))
    dlg.put_radio(k.existing_connection_type(a) == core::connection_shunt ? 6628 : 6627);
  if (k.existing_connections.exists() && a >= 1 && a <= k.existing_connections.extent(2))
    for (int i = 0; i < 9; ++i) dlg.put_real(connection_fields[i], k.existing_connections(i + 1, a));
  // With no connections the fields are disabled but still show the active record.
  const int state = k.existing_connection_count < 1 ? kit::fs_disabled : kit::fs_enabled;
  dlg.set_field_state(6575, state);
  for (int f : connection_fields) dlg.set_field_state(f, state);
  dlg.set_field_state(6573, state);
}

// An unreadable field keeps the stored value instead of overwriting it.
float real_or(int field, float old) {
  const auto v = dlg.get_real(field);
  return v ? static_cast<float>(*v) : old;
}

// Node kinds of the nodes on an object's cooling faces.
void set_cooling_node_kinds(core::ModelMesh& m, std::int32_t object, std::int32_t kind) {
  // Row 2 of NodeKindPairs holds the object, row 1 the kind; only columns up to the node count are
  // changed. read_define_model passes 1 for a new electrode and -1 for a new workpiece.
  const int n = std::min(m.node_count, m.NodeKindPairs.exists() ? m.NodeKindPairs.extent(2) : 0);
  for (int k = 1; k <= n; ++k)
    if (m.NodeKindPairs(2, k) == object) m.NodeKindPairs(1, k) = kind;
}

std::vector<float> row(const core::OneBased<float, 2>& x, int c, int n) {
  // A negative count gives an empty row.
  std::vector<float> r(static_cast<std::size_t>(std::max(n, 0)));
  for (int k = 1; k <= n; ++k) r[static_cast<std::size_t>(k - 1)] = x(c, k);
  return r;
}

// Whether every per-object array op 1 and op 2 touch holds object v (a case whose tables were never
// sized holds none).
bool object_held(const core::ObjectTable& o, const core::ModelMesh& m, int v) {
  auto one = [v](const auto& a) { return a.exists() && v >= 1 && v <= a.extent(); };
  // A record array: `first` values per object in its first extent, the object last.
  auto records = [v](const auto& a, int first) {
    // The object index is the last extent of the array.
    return a.exists() && a.extent(1) >= first && v >= 1 && v <= a.extents().back();
  };
  // interface_objects is indexed (object, column) and ObjectBoxes (axis, from/to, object), hence
  // their separate extent checks.
  return one(o.object_kind) && one(o.object_origin) && one(o.category_name) && one(o.object_name) &&
         one(o.cooling_kind) && one(o.coating_parent) && one(o.material_number) && one(o.surface_condition) &&
         one(o.contact_mode) && one(o.layer_thickness) && o.interface_objects.exists() &&
         o.interface_objects.extent(1) >= v && o.interface_objects.extent(2) >= 2 && records(o.layer_links, 5) &&
         records(o.cooling_settings, 3) && records(m.layer_settings, 8) && records(m.ObjectBoxes, 3) &&
         m.ObjectBoxes.extent(2) >= 2;
}

}  // namespace

void set_layer_buttons(const core::ObjectTable& o, int v) {
  // An interface disables both layer buttons; otherwise each side that already has a link has its
  // button disabled (1571 below, 1570 above).
  if (o.object_kind(v) == core::object_kind_interface) {
    set_states({1570, 1571}, kit::fs_disabled);
    return;
  }
  dlg.set_field_state(1571, o.layer_links(core::layer_link_below, v) != 0 ? kit::fs_disabled : kit::fs_enabled);
  dlg.set_field_state(1570, o.layer_links(core::layer_link_above, v) != 0 ? kit::fs_disabled : kit::fs_enabled);
}

std::string cleanliness_factor_text(std::int32_t v) {
  const float factor = core::surface_condition_factor(v);
  // Values below 250 show two decimals, 250 and above one, in width 4 with leading blanks trimmed.
  return std::string(sysio::trim_left(v < 250 ? sysio::f(factor, 4, 2) : sysio::f(factor, 4, 1)));
}

MaterialChoice material_choice(const formats::MaterialTable& t, std::int32_t m) {
  MaterialChoice c;
  for (int g = 1; g <= t.group_count; ++g) c.group_names.push_back(t.group_names(g));
  // find_material gives the overall material index.
  int index = formats::find_material(t, m);
  if (index == 0) index = 1;  // a number the table does not hold: group 1, first material
  c.group = 1;
  // The group is the first whose last material reaches the index: with groups ending at 5 and 12,
  // index 8 gives group 2, the list 6 to 12 and material_index 3. With no groups all materials are
  // listed under group 1.
  for (int g = 1; g <= t.group_count; ++g) {
    if (t.group_last_material(g) >= index) {
      c.group = g;
      break;
    }
  }
  const int first = c.group > 1 ? t.group_last_material(c.group - 1) + 1 : 1;
  const int last = t.group_count >= 1 ? t.group_last_material(c.group) : t.material_count;
  for (int i = first; i <= std::min(last, t.material_count); ++i) c.material_names.push_back(t.material_names(i));
  // Kept at least 1, so something is always selected.
  c.material_index = std::max(index - first + 1, 1);
  return c;
}

void set_highlighted_objects(EditorContext& cx) {
  const core::ObjectTable& o = cx.case_data.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t a = m.active_object, n = o.case_object_count;
  m.highlight_object_1 = m.highlight_object_2 = m.highlight_partner = 0;
  // An active object outside the case or not held in every table gets no highlights.
  if (a < 1 || a > n || !object_held(o, m, a)) return;
  if (o.object_kind(a) == core::object_kind_interface) {
    // A negative column 1 gives no base; column 2 is taken by magnitude because its sign only
    // tells whether it was found automatically.
    std::int32_t base = std::max(o.interface_objects(a, 1), 0), opposing = std::abs(o.interface_objects(a, 2));
    // An interface pointing at itself or past the object count highlights nothing on that side.
    if (base == a || base > n) base = 0;
    if (opposing == a || opposing > n) opposing = 0;
    m.highlight_object_1 = base;
    m.highlight_object_2 = opposing;
  } else if (o.object_kind(a) == core::object_kind_coating) {
    m.highlight_partner = o.coating_parent(a);
  }
}

void draw_model_view(EditorContext& cx, const ViewSuppression& s, std::int32_t active_tool) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  // The node count is limited to the coordinate columns held.
  const int nodes = std::max(0, std::min(m.node_count, m.NodeCoordinates.exists() ? m.NodeCoordinates.extent(2) : 0));
  if (cx.fit_view_request) {
    const std::vector<float> x = row(m.NodeCoordinates, 1, nodes), y = row(m.NodeCoordinates, 2, nodes),
                             z = row(m.NodeCoordinates, 3, nodes);
    view::fit_if_requested(cx.fit_view_request, cx.camera, x, y, z);
  }
  // The boundary faces are made sure of before the scene is built from them.
  ensure_boundary_faces(m);
  // Suppressed highlights are passed negated; the editor's own words never change.
  auto sign = [](bool off, std::int32_t v) { return off ? -std::abs(v) : std::abs(v); };
  view::WizardSceneHighlights h;
  h.active_object = sign(s.objects, m.active_object);
  h.selected_objects = {sign(s.objects, m.highlight_object_1), sign(s.objects, m.highlight_object_2),
                        sign(s.objects, m.highlight_partner)};
  h.active_tool = sign(s.tools, active_tool);
  h.selected_tools = {sign(s.connected_tools, c.connections.first_connected_tool),
                      sign(s.connected_tools, c.connections.second_connected_tool)};
  h.active_connection = sign(s.active_connection, c.connections.active_existing_connection);
  // With tool_connection suppression the code marked is the one being edited; otherwise the active
  // tool connection by magnitude.
  h.marked_code = s.tool_connection ? cx.state.edited_tool_connection : std::abs(c.connections.active_tool_connection);
  h.switches = view::model_scene_switches(c, m);
  // Transparency suppression negates the face reversal switch like the highlights.
  if (s.transparency) h.switches.face_reversal = -std::abs(h.switches.face_reversal);
  view::build_wizard_model_scene(view::model_scene_mesh(m, c.objects.case_object_count, c.connections.node_codes),
                                 view::model_scene_connections(c.connections), view::model_scene_tools(m, c.tool_count),
                                 h, cx.scene_capacity);
  redraw_model_pane(cx);
  // Set only after the pane is redrawn.
  cx.view_mode = core::ViewMode::wizard_model;
}

void show_placement(const core::ModelMesh& m) {
  // The six entries of position_step, in the field order above.
  for (int k = 0; k < 6; ++k) dlg.put_real(placement_fields[k], m.position_step(k + 1));
}

void restore_placement(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  // Puts back the values saved by the last read_define_model; does nothing when fewer than six
  // steps are held.
  if (!m.position_step.exists() || m.position_step.extent() < 6) return;
  for (int k = 0; k < 6; ++k) m.position_step(k + 1) = cx.state.placement_before_read[static_cast<std::size_t>(k)];
}

namespace {

// The symmetry planes, the existing connection panel and the transparencies.
void fill_case_switches(EditorContext& cx) {
  const core::ObjectTable& o = cx.case_data.objects;
  for (int a = 0; a < 3; ++a)
    dlg.put_check(symmetry_boxes[a], a == 0 ? o.symmetry_xy : a == 1 ? o.symmetry_yz : o.symmetry_zx);
  dlg.put_check(6570, cx.case_data.include_existing_connections);
  // The dialog is 376 wide with existing connections included, 232 otherwise.
  dlg.set_width(cx.case_data.include_existing_connections == 1 ? 376 : 232);
  fill_connection_panel(cx.case_data.connections);
  dlg.put_check(6597, cx.state.mesh.object_transparency);
  dlg.put_check(6598, cx.state.mesh.nugget_transparency);
}

}  // namespace

void fill_define_model(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  core::ModelMesh& m = cx.state.mesh;
  kit::select_dialog(define_model_dialog);
  const std::int32_t count = o.case_object_count;
  // With no objects, or no active object after a reset, object 1 is filled.
  std::int32_t v = count == 0 ? 1 : m.active_object;
  if (v < 1) v = 1;  // after a reset to no active object
  // When the object is not held in every table, only the case-wide switches are filled.
  if (!object_held(o, m, v)) {
    fill_case_switches(cx);
    return;
  }
  const std::int32_t kind = o.object_kind(v);
  const bool layer_object = o.object_origin(v) == core::object_origin_layer;
  // A layer object's name is overwritten with the text of its kind.
  if (layer_object) {
    if (kind == core::object_kind_interface) o.object_name(v) = text::kind_interface;
    if (kind == core::object_kind_electrode) o.object_name(v) = text::kind_electrode;
    if (kind == core::object_kind_workpiece) o.object_name(v) = text::kind_workpiece;
    if (kind == core::object_kind_coating) o.object_name(v) = text::kind_coating;
  }
  dlg.put_string(6267, o.category_name(v));
  dlg.put_string(6270, o.object_name(v));
  show_placement(m);
  for (int a = 0; a < 3; ++a) {
    const int flag = o.layer_links(a + 1, v);
    dlg.put_check(limit_boxes[a], flag);
    for (int j = 0; j < 2; ++j) {
      const int f = interval_fields[a][j];
      // Flag 1 shows the stored interval, editable; otherwise the object's box extent, read only.
      if (flag == 1) {
        dlg.put_real(f, m.layer_settings(core::layer_setting_x_from + 2 * a + j, v));
        dlg.set_field_state(f, kit::fs_enabled);
      } else {
        dlg.put_real(f, m.ObjectBoxes(a + 1, j + 1, v));
        dlg.set_field_state(f, kit::fs_disabled);
      }
    }
  }
  dlg.put_real(1563, m.layer_settings(core::layer_setting_face_range, v));
  // A layer object's thickness is copied from layer_thickness before it is shown.
  if (layer_object) m.layer_settings(core::layer_setting_thickness, v) = o.layer_thickness(v);
  dlg.put_real(1588, m.layer_settings(core::layer_setting_thickness, v));

  if (count >= 1) {
    set_layer_buttons(o, v);
    const bool below = o.layer_links(core::layer_link_below, v) != 0,
               above = o.layer_links(core::layer_link_above, v) != 0;
    // With kind_first at 6023, 6025 and 6026 are the Coating and Interface radios: solid objects
    // can take neither, and a layer object linked on both sides cannot become an interface.
    if (o.object_origin(v) == core::object_origin_solid) {
      set_states({6025, 6026}, kit::fs_disabled);
    } else if (layer_object) {
      dlg.set_field_state(6025, kit::fs_enabled);
      dlg.set_field_state(6026, below && above ? kit::fs_disabled : kit::fs_enabled);
    }
    const bool interface = kind == core::object_kind_interface, coating = kind == core::object_kind_coating;
    if (interface || coating) {
      dlg.set_field_state(6483, kit::fs_enabled);
      dlg.set_field_state(6484, kit::fs_disabled);
    } else {
      set_states({6483, 6484}, kit::fs_hidden);
    }
    if (interface) {
      set_states({6037, 6038, 6116}, kit::fs_hidden);
      dlg.put_string(6035, text::interface_conditions);
      set_states({6146, 6380, 6042, 6045, 6046, 6264, 6265, 6051}, kit::fs_enabled);
      dlg.set_field_state(6050, kit::fs_read_only);
      dlg.put_integer(6484, o.interface_objects(v, 1));
      // An interface holds no material number.
      o.material_number(v) = 0;
      const std::int32_t opposing = o.interface_objects(v, 2);
      // A column 2 below 1 was set by hand: the automatic box is unchecked and the field editable
      // with its magnitude; a positive value checks the box and locks the field.
      if (opposing < 1) {
        dlg.put_check(6146, 0);
        dlg.set_field_state(6049, kit::fs_enabled);
        dlg.put_integer(6049, std::abs(opposing));
      } else {
        dlg.put_check(6146, 1);
        dlg.set_field_state(6049, kit::fs_disabled);
        dlg.put_integer(6049, opposing);
      }
    } else {
      set_states({6037, 6038, 6116}, kit::fs_enabled);
      dlg.put_string(6035, text::category_and_material);
      set_states({6146, 6380, 6049, 6042, 6045, 6046, 6264, 6265, 6050, 6051}, kit::fs_hidden);
    }
    if (kind != core::object_kind_electrode) {
      set_states({6382, 6383, 6384, 6385, 6386, 6387}, kit::fs_hidden);
    } else {
      const std::int32_t cooling = o.cooling_kind(v);
      set_states({6382, 6383}, cooling != 0 ? kit::fs_enabled : kit::fs_disabled);
      // Cooling 1 checks 6383 and 2 checks 6382; any other nonzero kind enables both boxes
      // unchecked with the settings disabled.
      if (cooling == 1 || cooling == 2) {
        dlg.put_check(6383, cooling == 1 ? 1 : 0);
        dlg.put_check(6382, cooling == 2 ? 1 : 0);
        set_states({6384, 6385, 6386, 6387}, kit::fs_enabled);
      } else {
        dlg.put_check(6382, 0);
        dlg.put_check(6383, 0);
        set_states({6384, 6385, 6386, 6387}, kit::fs_disabled);
      }
      dlg.put_real(6386, o.cooling_settings(core::cooling_flow_rate, v));
      dlg.put_real(6387, o.cooling_settings(core::cooling_temperature, v));
    }
    if (coating) {
      dlg.set_field_state(6016, kit::fs_enabled);
      dlg.put_integer(6484, o.coating_parent(v));
    } else {
      dlg.set_field_state(6016, kit::fs_hidden);
    }
    dlg.put_radio_index(kind_first, kind_position(kind));
    // Remembers the material number shown by this fill.
    cx.state.material_at_last_fill = o.material_number(v);
    fill_materials(cx, o.material_number(v));
    dlg.put_trackbar(6051, o.surface_condition(v));
    dlg.put_string(6050, cleanliness_factor_text(o.surface_condition(v)));
    const std::int32_t contact = o.contact_mode(v);
    // contact_mode 0 to 3: bit value 1 selects the 6265 radio, bit value 2 checks 6380.
    dlg.put_radio(contact == 1 || contact == 3 ? 6265 : 6264);
    dlg.put_check(6380, contact == 2 || contact == 3 ? 1 : 0);
  }
  fill_case_switches(cx);
}

void read_define_model(EditorContext& cx) {
  core::ObjectTable& o = cx.case_data.objects;
  core::ModelMesh& m = cx.state.mesh;
  kit::select_dialog(define_model_dialog);
  const std::int32_t a = m.active_object;
  // An object's fields are read only while one is active (none after a reset to no active object).
  if (o.case_object_count >= 1 && a >= 1 && a <= o.case_object_count && object_held(o, m, a)) {
    for (int k = 0; k < 6; ++k) {
      // The previous placement is saved first, so restore_placement can undo this read.
      cx.state.placement_before_read[static_cast<std::size_t>(k)] = m.position_step(k + 1);
      m.position_step(k + 1) = real_or(placement_fields[k], m.position_step(k + 1));
    }
    for (int ax = 0; ax < 3; ++ax) {
      // The intervals are read under the flag of the last fill: only then were their fields enabled.
      if (o.layer_links(ax + 1, a) == 1)
        for (int j = 0; j < 2; ++j) {
          float& value = m.layer_settings(core::layer_setting_x_from + 2 * ax + j, a);
          value = real_or(interval_fields[ax][j], value);
        }
      // Read after the intervals, so changing the box takes effect only at the next fill.
      o.layer_links(ax + 1, a) = dlg.get_check(limit_boxes[ax]).value_or(o.layer_links(ax + 1, a));
    }
    float& range = m.layer_settings(core::layer_setting_face_range, a);
    range = real_or(1563, range);
    float& thickness = m.layer_settings(core::layer_setting_thickness, a);
    thickness = real_or(1588, thickness);
    const int kind = dlg.get_radio(kind_first).value_or(0);
    // Electrode and workpiece are set only on a change of kind, then the cooling nodes' kinds
    // follow (1 or -1); coating and interface are set every time.
    if (kind == 1 && o.object_kind(a) != core::object_kind_electrode) {
      o.object_kind(a) = core::object_kind_electrode;
      if (o.cooling_kind(a) >= 1) set_cooling_node_kinds(m, a, 1);
    } else if (kind == 2 && o.object_kind(a) != core::object_kind_workpiece) {
      o.object_kind(a) = core::object_kind_workpiece;
      if (o.cooling_kind(a) >= 1) set_cooling_node_kinds(m, a, -1);
    } else if (kind == 3) {
      o.object_kind(a) = core::object_kind_coating;
    } else if (kind == 4) {
      o.object_kind(a) = core::object_kind_interface;
    }
    o.material_number(a) = dlg.get_integer(6116).value_or(o.material_number(a));
    if (o.object_kind(a) == core::object_kind_interface) {
      // An unreadable field keeps the stored magnitude.
      const std::int32_t opposing = dlg.get_integer(6049).value_or(std::abs(o.interface_objects(a, 2)));
      // Stored positive when the automatic box is checked, negative otherwise.
      o.interface_objects(a, 2) = dlg.get_check(6146).value_or(0) == 1 ? opposing : -opposing;
    } else {
      // A non-interface keeps no base or opposing object.
      o.interface_objects(a, 1) = 0;
      o.interface_objects(a, 2) = 0;
    }
    float& flow = o.cooling_settings(core::cooling_flow_rate, a);
    flow = real_or(6386, flow);
    float& temperature = o.cooling_settings(core::cooling_temperature, a);
    temperature = real_or(6387, temperature);
    o.surface_condition(a) = dlg.get_trackbar(6051).value_or(o.surface_condition(a));
    const bool sticking = dlg.get_radio(6264).value_or(1) == 2;
    const bool prevent = dlg.get_check(6380).value_or(0) == 1;
    // Radio value 2 means sticking; the sum matches the coding the fill reads.
    o.contact_mode(a) = (sticking ? 1 : 0) + (prevent ? 2 : 0);
    // Read last, so every field above is stored under the previously active object.
    m.active_object = dlg.get_integer(1342).value_or(m.active_object);
  } else if (o.case_object_count >= 1) {
    // Without a valid active object only the active object number is read.
    m.active_object = dlg.get_integer(1342).value_or(m.active_object);
  }
  // The symmetry planes are read whether or not an object is active.
  o.symmetry_xy = dlg.get_check(1590).value_or(o.symmetry_xy);
  o.symmetry_yz = dlg.get_check(1591).value_or(o.symmetry_yz);
  o.symmetry_zx = dlg.get_check(1592).value_or(o.symmetry_zx);
}

void reset_define_model(EditorContext& cx) {
  cx.fit_view_request = true;
  kit::select_dialog(define_model_dialog);
  dlg.put_integer(1356, cx.case_data.objects.case_object_count);
  dlg.put_integer(1342, 1);
  // Active object 0 makes fill_define_model fall back to object 1 and read_define_model skip the
  // object fields.
  cx.state.mesh.active_object = 0;
  set_states({1342, 1357, 1358, 1359, 1360, 1361, 1562, 1563, 1564, 1565, 1566, 1567, 1568, 1569, 1588, 1548, 1570,
              1571, 1584, 1585, 1082, 1436, 1460, 6269, 1572, 1573, 1574, 6116, 6037, 6038, 6023, 6024, 6025, 6026},
             kit::fs_disabled);
  set_states({6382, 6383, 6384, 6385, 6386, 6387, 6016, 6483, 6484, 6146, 6380, 6049, 6042, 6045, 6046, 6264, 6265,
              6050, 6051},
             kit::fs_hidden);
  dlg.put_string(6035, text::category_and_material);
  const kit::DialogRef tools{tool_dialog};
  tools.put_integer(1595, cx.case_data.tool_count);
  // The tool dialog gets the tool count and the active tool.
  tools.put_integer(1600, cx.state.mesh.active_tool);
}

void redraw_step_2(EditorContext& cx) {
  set_highlighted_objects(cx);
  ViewSuppression s;
  // Step 2 hides tool highlights and shows object highlights.
  s.tools = s.connected_tools = true;
  draw_model_view(cx, s, cx.state.mesh.active_tool);
}

void select_object(EditorContext& cx) {
  redraw_step_2(cx);
  core::ModelMesh& m = cx.state.mesh;
  // The placement steps are zeroed after the redraw, so the fields start from zero for the newly
  // selected object.
  for (int k = 1; k <= 6; ++k) m.position_step(k) = 0.0f;
  show_placement(m);
  const std::int32_t a = m.active_object;
  if (a >= 1 && a <= cx.case_data.objects.case_object_count && object_held(cx.case_data.objects, m, a))
    set_layer_buttons(cx.case_data.objects, a);
}

void redraw_step_3(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  // Step 3 clears the object highlights and hides objects, transparency and the active connection,
  // keeping the tools shown.
  m.highlight_object_1 = m.highlight_object_2 = m.highlight_partner = 0;
  ViewSuppression s;
  s.objects = s.transparency = s.active_connection = true;
  draw_model_view(cx, s, m.active_tool);
}

}  // namespace editor
