// Adding layers from dialog 111 and attaching them to their surfaces.

#include "editor/layer_operations.hpp"

#include "core/boundary_faces.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/surface_layers.hpp"
#include "editor_texts.hpp"
#include "model_changes.hpp"
#include "kit/dialog.hpp"

namespace editor {

namespace {

const kit::DialogRef dlg{define_model_dialog};

void set_states(std::initializer_list<int> fields, int state) {
  for (int f : fields) dlg.set_field_state(f, state);
}

}  // namespace

// Returns the negated property value of the layer material, and the same value times 1.8f,
// negated. Example: a value of 500 gives a start of -500 and a completion of about -900.
std::pair<float, float> layer_squeeze_out(const formats::MaterialTable& table) {
  const int i = formats::find_material(table, layer_squeeze_out_material);
  if (i < 1) return {0.0f, 0.0f};  // no melting point to start from: automatic, at 0
  const double t = table.property_record_1(2, i);
  // The completion temperature takes the single-precision 1.8 of the squeeze-out settings.
  return {static_cast<float>(-t), static_cast<float>(-(static_cast<double>(1.8f) * t))};
}

void add_layer(EditorContext& cx, int side) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  // b is the active object. The new layer is appended as the last object, l, and takes b as its
  // parent.
  const std::int32_t b = m.active_object;
  if (b < 1 || b > o.case_object_count) return;
  if (!confirm_connection_resets(cx, text::add_layer_title, text::layer_reset_question, {})) return;
  if (add_surface_layer(o, m, c.connections.node_codes, side) != LayerStatus::added) return;
  const std::int32_t l = o.case_object_count;

  m.boundary_faces_valid = 0;
  c.model_changed = 1;
  dlg.put_integer(1356, l);
  dlg.put_integer(1342, l);
  for (int k = 1; k <= 6; ++k) m.position_step(k) = 0.0f;
  show_placement(m);
  // The interface panel.
  set_states({6023, 6024, 6025, 6026}, kit::fs_enabled);
  set_states({6116, 6037, 6038, 6382, 6383, 6384, 6385, 6386, 6387, 6016}, kit::fs_hidden);
  set_states({1570, 1571}, kit::fs_disabled);
  dlg.put_string(6035, text::interface_conditions);
  set_states({6146, 6380, 6042, 6045, 6046, 6264, 6265, 6051}, kit::fs_enabled);
  dlg.set_field_state(6049, kit::fs_disabled);
  dlg.set_field_state(6050, kit::fs_read_only);

  // The arrays are grown to the new count and a movement slot is inserted at l. The layer then
  // takes b's movement flags.
  core::resize_all_object_arrays(o, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  insert_object_slot(c.movements, l);
  core::OneBased<std::int32_t, 3>& f = c.movements.moved_object_flags;
  if (f.exists() && l <= f.extent(3))
    for (int w = 1; w <= f.extent(1); ++w)
      for (int mv = 1; mv <= f.extent(2); ++mv) f(w, mv, l) = f(w, mv, b);

  // Both interface partners and the coating parent are b. The thickness comes from b's layer
  // settings.
  o.object_kind(l) = core::object_kind_interface;
  o.material_number(l) = 0;
  o.interface_objects(l, 1) = b;
  o.interface_objects(l, 2) = b;
  o.coating_parent(l) = b;
  o.layer_thickness(l) = m.layer_settings(core::layer_setting_thickness, b);
  o.surface_condition(l) = core::default_surface_condition;
  // The face list is still the one from before the layer: the new layer finds its opposing object by
  // the centroids until the list is next rebuilt.
  attach_layers_to_surfaces(o, m);
  const auto [start, complete] = layer_squeeze_out(cx.materials);
  o.squeeze_out_temperatures(1, l) = start;
  o.squeeze_out_temperatures(2, l) = complete;
  // The category text depends on the side, lower or upper, and is shown in fields 6267 and 6270
  // with the name.
  o.category_name(l) = side == layer_side_lower ? text::added_lower_layer : text::added_upper_layer;
  o.object_name(l) = text::kind_interface;
  dlg.put_string(6267, o.category_name(l));
  dlg.put_string(6270, o.object_name(l));
}

void attach_layers(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  ensure_boundary_faces(m);
  attach_layers_to_surfaces(cx.case_data.objects, m);
}

}  // namespace editor
