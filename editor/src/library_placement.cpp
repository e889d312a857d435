// "Add object": a library object read and checked whole, then placed and appended to the model as a
// new object with its entries, the model view and dialog 111 brought in step. Nothing in the model
// changes until the files have been read completely.

#include <string>

#include "casefiles/library_object.hpp"
#include "core/object_colours.hpp"
#include "editor/add_object.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/surface_layers.hpp"
#include "core/object_boxes.hpp"
#include "editor_texts.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace editor {

namespace {

const kit::DialogRef d111{define_model_dialog};
constexpr int pane_share = 90;  // percent of the main window's width for the model view

void set_states(std::initializer_list<int> fields, int state) {
  for (int f : fields) d111.set_field_state(f, state);
}

bool mesh_type_known(std::int32_t t) { return t >= 1 && t <= 8 && t != 7; }

}  // namespace

void add_library_object(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  AddObjectSelection& s = cx.state.add_object;
  const kit::DialogRef d{add_object_dialog};
  kit::select_dialog(add_object_dialog);
  s.library = d.get_radio(6181).value_or(s.library) == 1 ? 1 : 2;
  s.placement = std::clamp(d.get_radio(6184).value_or(1), 1, 4);
  constexpr int flip_boxes[3] = {6194, 6195, 6196};
  for (int k = 0; k < 3; ++k) s.flip[static_cast<std::size_t>(k)] = d.get_check(flip_boxes[k]).value_or(0);
  d.hide();
  kit::select_dialog(define_model_dialog);
  if (cx.program == nullptr || s.object_path.empty()) return;

  // The files first, whole: on any fault the model, the counts, the names and dialog 111 stay.
  if (o.case_object_count >= max_model_objects) {
    refuse(text::too_many_objects, text::add_object_title);
    return;
  }
  formats::library_object::LibraryObject head;
  if (!casefiles::read_library_object_head(s.object_path, head) || !mesh_type_known(head.mesh_type)) {
    refuse(text::damaged_object, text::open_title);
    return;
  }
  const std::int32_t type = head.mesh_type;
  casefiles::LibraryMesh object;
  const casefiles::MeshSource source =
      type == 1 ? casefiles::MeshSource::building_blocks : casefiles::MeshSource::generated_mesh;
  if (!casefiles::read_library_mesh(s.object_path, source, head, object)) {
    refuse(text::damaged_object, text::add_object_title);
    return;
  }
  if (type == 2) {
    if (head.surface.state[1] != 1) {
      refuse(text::not_meshed, text::add_object_title);
      return;
    }
    if (head.surface.result[0] != 1) refuse(text::edges_not_satisfied, text::add_object_title);
    if (head.surface.result[1] != 1) refuse(text::element_test_failed, text::add_object_title);
  }
  if (static_cast<long long>(m.node_count) + object.node_count() > max_model_nodes ||
      static_cast<long long>(m.element_count) + object.element_count() > max_model_elements) {
    refuse(text::too_many_nodes, text::add_object_title);
    return;
  }
  // Placed at the model's edge, an object whose own coordinates leave the model space would too.
  for (int k = 1; k <= object.node_count(); ++k)
    for (int i = 1; i <= 3; ++i)
      if (!core::in_model_space(object.coordinates(i, k))) {
        refuse(text::outside_model_space, text::add_object_title);
        return;
      }
  const std::int32_t cooling_flag = head.cooling_count();

  // The new object.
  m.boundary_faces_valid = 0;
  c.model_changed = 1;
  const std::int32_t previous = m.active_object;
  const std::int32_t k = o.case_object_count + 1;
  o.case_object_count = k;
  m.active_object = k;
  d111.put_integer(1356, k);
  d111.put_integer(1342, k);
  core::resize_object_name_arrays(o, m);
  if (k == 1)
    set_states({1342, 1357, 1358, 1359, 1360, 1361, 1562, 1563, 1588, 1548, 1570,
                1571, 1584, 1585, 1082, 1436, 1460, 6269, 1572, 1573, 1574},
               kit::fs_enabled);

  cx.fit_view_request = true;
  casefiles::AddObjectRequest request;
  request.flips = {s.flip[0] == 1, s.flip[1] == 1, s.flip[2] == 1};
  request.new_object = k;
  request.selected_object = previous;
  request.mode = static_cast<casefiles::PlacementMode>(s.placement);
  // A building-block mesh from the companion file has one node per block corner and is merged; the
  // other meshes are taken as they stand.
  if (type != 1) object.from_generated_mesh = false;
  casefiles::place_library_object(object, request, m, o);
  casefiles::append_library_object(object, k, m, c.connections.node_codes);

  // The view.
  if (cx.graphics_windows[0] == 0) cx.graphics_windows = kit::split_main_window(pane_share);
  for (int pane : {cx.graphics_windows[1], cx.graphics_windows[0]}) {
    const kit::Target t{kit::Target::pane, pane, 0};
    kit::select_target(t);
    kit::clear_area();
    kit::select_gl_target(t);
  }
  casefiles::AddObjectContext scene{m,
                                    o,
                                    c.connections.node_codes,
                                    *cx.program,
                                    cx.camera,
                                    c.tool_count,
                                    c.simulation_type,
                                    c.include_strength_testing == 1};
  casefiles::show_model_after_add(k, scene);
  kit::set_lights(cx.display.light_1, cx.display.light_2);
  view::redraw_view(cx.camera, cx.display);
  cx.view_mode = core::ViewMode::wizard_model;

  // Dialog 111.
  for (int i = 1; i <= 6; ++i) m.position_step(i) = 0.0f;
  show_placement(m);
  set_states({1570, 1571, 6116, 6037, 6038, 6023, 6024}, kit::fs_enabled);
  d111.put_string(6035, text::category_and_material);
  set_states({6146, 6380, 6049, 6042, 6045, 6046, 6264, 6265, 6050, 6051, 6016}, kit::fs_hidden);
  set_states({6025, 6026}, kit::fs_disabled);

  // The object's entries.
  core::resize_all_object_arrays(o, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  insert_object_slot(c.movements, k);
  const bool electrode = s.library == 1;
  o.object_kind(k) = electrode ? core::object_kind_electrode : core::object_kind_workpiece;
  if (cx.preferences != nullptr)
    o.material_number(k) = electrode ? cx.preferences->electrode_material : cx.preferences->workpiece_material;
  o.cooling_kind(k) = cooling_flag >= 1 ? (electrode ? 2 : -1) : 0;
  o.interface_objects(k, 1) = 0;
  o.interface_objects(k, 2) = 0;
  o.coating_parent(k) = 0;
  o.squeeze_out_temperatures(1, k) = 0.0f;
  o.squeeze_out_temperatures(2, k) = 0.0f;
  o.layer_thickness(k) = core::default_layer_thickness;
  o.surface_condition(k) = core::default_surface_condition;
  o.object_origin(k) = core::object_origin_solid;
  set_states({6382, 6383, 6384, 6385, 6386, 6387},
             electrode ? (cooling_flag >= 1 ? kit::fs_enabled : kit::fs_disabled) : kit::fs_hidden);

  // The names as the lists show them, from the folders and the file the path names.
  std::string category = sysio::name_of(s.category_folder), name = sysio::name_of(s.object_path);
  name = name.substr(0, name.size() > 4 ? name.size() - 4 : 0);
  core::uppercase_letter(category);
  core::uppercase_letter(name);
  o.category_name(k) = library_category_text(s.library_folder, category);
  o.object_name(k) = name;
  d111.put_string(6267, o.category_name(k));
  d111.put_string(6270, o.object_name(k));
  attach_layers_to_surfaces(o, m);
}

}  // namespace editor
