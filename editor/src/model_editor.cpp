// The model editor's entry: the prologue every call runs, the dispatch of the operation codes, and the
// operations that connect the editor with the case files and with the wizard's model view.

#include "editor/model_editor.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "casefiles/casefiles.hpp"
#include "core/boundary_faces.hpp"
#include "core/object_boxes.hpp"
#include "core/object_groups.hpp"
#include "core/object_table.hpp"
#include "editor/add_object.hpp"
#include "editor/define_model.hpp"
#include "editor/existing_connections.hpp"
#include "editor/joining.hpp"
#include "editor/object_edits.hpp"
#include "editor/surface_codes.hpp"
#include "editor/layer_operations.hpp"
#include "editor/machine_tools.hpp"
#include "editor/movement_step.hpp"
#include "editor/tool_connections.hpp"
#include "editor/surface_layers.hpp"
#include "editor_texts.hpp"
#include "model_changes.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "view/camera.hpp"
#include "view/wizard_scene.hpp"

namespace editor {

namespace {

// Only the first read_model uses it, while graphics_windows[0] is still 0; later reads keep the
// split made then.
constexpr int pane_share = 90;  // percent of the main window's width for the model view

// The five case values the model file carries beside the mesh. read_model hands the reader a copy
// seeded from the case, and take_case_values writes it back only after a read without failure, so
// a failed read leaves CaseData as it was; the two functions must list the same fields.
casefiles::ModelCaseValues case_values(const core::CaseData& c) {
  casefiles::ModelCaseValues v;
  v.time_step_count = c.time_step_count;
  v.time_step = c.time_step;
  v.second_save_interval = c.second_save_interval;
  v.save_interval = c.save_interval;
  v.tool_count = c.tool_count;
  return v;
}

void take_case_values(core::CaseData& c, const casefiles::ModelCaseValues& v) {
  c.time_step_count = v.time_step_count;
  c.time_step = v.time_step;
  c.second_save_interval = v.second_save_interval;
  c.save_interval = v.save_interval;
  c.tool_count = v.tool_count;
}

// An empty model: the mesh and the editor's words of a new case.
void empty_model(EditorContext& cx) {
  // The mesh is set up from the case's time step count and second save interval as they stand at
  // this call; the add-object choice is reset and material group 1 becomes current.
  core::init_model_mesh(cx.state.mesh, cx.case_data.time_step_count, cx.case_data.second_save_interval);
  cx.state.add_object = AddObjectSelection{};
  cx.state.current_material_group = 1;
}

// Model file and initial result file. The status is not 0 when either could not be written; the
// wizard then stays on its step.
int save_model(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  // The model file is written first; if it fails, no result file is attempted and the status is 1.
  const formats::Outcome model =
      casefiles::write_model_file(cx.paths.model_file, m, c.objects, c.connections.node_codes, case_values(c));
  if (!model.ok()) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, text::model_save_failed, text::save_title);
    return 1;
  }
  // The initial result file is given the model file's path and the element table, connectivity and
  // coordinates; a failure here also gives 1, so the status alone does not tell which write
  // failed.
  const formats::Outcome result = casefiles::write_initial_result_file(
      cx.paths.model_file, m.element_count, m.node_count, m.ElementObjectIds, m.ElementConnectivity, m.NodeCoordinates);
  if (!result.ok()) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, text::result_save_failed, text::save_title);
    return 1;
  }
  return 0;
}

// Reads the model file of the case. The reader fills the model only after a complete read, so a
// failed read leaves the model as it was.
int read_model(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  casefiles::ModelCaseValues values = case_values(c);
  const casefiles::ModelFileRead r =
      casefiles::read_model_file(cx.paths.model_file, m, c.objects, c.connections.node_codes, values);
  // The reader's own failure code is returned, not 1 as in save_model, and the view falls back to
  // the splash mode.
  if (r.failure_code != 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, kit::with_cause(text::model_file_unreadable, r.cause),
                     text::open_data_file_title);
    cx.view_mode = core::ViewMode::splash;
    return r.failure_code;
  }
  // Only after a good read do the case values and the stored path line change.
  take_case_values(c, values);
  cx.state.model_file_path_line = r.stored_path;
  const std::int32_t objects = c.objects.case_object_count;
  // Centroids, and below them the boxes, are computed from the mesh only when the reader reports a
  // flag of 0 for them; otherwise what the read left in the model is kept.
  if (r.centroid_flag == 0)
    core::compute_object_centroids(m.element_count, objects, m.node_count, m.ElementObjectIds, m.ElementConnectivity,
                                   m.ObjectCentroids, m.NodeCoordinates);
  if (r.box_flag == 0)
    core::compute_object_boxes(m.element_count, objects, m.node_count, m.ElementObjectIds, m.ElementConnectivity,
                               m.NodeCoordinates, m.ObjectBoxes);
  // The per-object arrays are sized to the object count just read, including the movement
  // assignment table.
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  // The last tool and the last object become active; with no tools the active tool is 0.
  m.active_tool = c.tool_count;
  m.active_object = objects;
  // The boundary-face list of the previous model is marked stale, so the next
  // ensure_boundary_faces rebuilds it from this mesh.
  m.boundary_faces_valid = 0;
  if (cx.graphics_windows[0] == 0) cx.graphics_windows = kit::split_main_window(pane_share);
  // Pane 1 gets an empty scene, then GL drawing returns to pane 0, the pane redraw_model_pane
  // draws into.
  kit::select_gl_target(kit::Target{kit::Target::pane, cx.graphics_windows[1], 0});
  kit::open_scene(0, 0, 0);
  kit::close_scene();
  kit::select_gl_target(kit::Target{kit::Target::pane, cx.graphics_windows[0], 0});
  // The next scene build fits the camera to the new nodes; the placement steps are cleared so a
  // step typed for the previous model is not applied to this one.
  cx.fit_view_request = true;
  for (int k = 1; k <= 6; ++k) m.position_step(k) = 0.0f;
  show_placement(m);
  return 0;
}

// Leaving step 2: the boxes with symmetry, the electrode axes, the cooled diameters, the symmetry
// surface codes (after a change of the model) and the object groups.
void leave_step_2(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t objects = o.case_object_count;
  // Both tables here get at least one column, so a case with 0 objects still has arrays to fill.
  cx.words.symmetric_object_boxes = core::OneBased<float, 2>(9, std::max(objects, 1));
  core::compute_object_boxes_with_symmetry(m.element_count, objects, o.symmetry_xy, o.symmetry_yz, o.symmetry_zx,
                                           m.ElementObjectIds, m.ElementConnectivity, m.NodeCoordinates,
                                           cx.words.symmetric_object_boxes);
  o.electrode_centres = core::OneBased<float, 2>(2, std::max(objects, 1));
  // compute_object_extents sets centre_count and the centres that measure_object_diameters reads
  // next, so the two calls keep this order.
  core::compute_object_extents(o.object_kind, m.ElementObjectIds, m.ElementConnectivity, m.element_count, objects,
                               o.symmetry_yz, o.symmetry_zx, cx.words.centre_count, m.NodeCoordinates,
                               o.electrode_centres);
  core::measure_object_diameters(objects, m.node_count, cx.words.centre_count, o.cooling_kind, m.NodeKindPairs,
                                 m.NodeCoordinates, o.electrode_centres, o.cooling_settings);
  // The surface codes are made again only when the case marks its model changed (1); otherwise the
  // lists already in the mesh are kept.
  if (c.model_changed == 1) recompute_surface_codes(m, o);
  // One entry more than the objects, so the list has 1 entry when there are no objects.
  o.object_groups = core::OneBased<std::int32_t, 1>(objects + 1);
  core::number_object_groups(objects, o.interface_objects, o.object_kind, o.join_partner, o.object_groups,
                             o.coating_parent);
}

// The wizard's model view for the dialog that is current: what it highlights depends on the step.
void draw_for_current_dialog(EditorContext& cx) {
  const int d = kit::current_dialog();
  ViewSuppression s;
  // On the model-definition step the highlighted objects are chosen and objects stay visible; on
  // every other dialog objects, transparency and the active connection are suppressed.
  if (d == define_model_dialog) {
    set_highlighted_objects(cx);
  } else {
    s.objects = true;
    s.transparency = true;
    s.active_connection = true;
  }
  // Tools and connected tools are drawn only on the tool dialog. Example: on the mechanical
  // control dialog with tool 3 chosen there, tool 3 is passed instead of the active tool and tools
  // are drawn after all.
  s.tools = s.connected_tools = d != tool_dialog;
  std::int32_t tool = cx.state.mesh.active_tool;
  if (d == mechanical_control_dialog && cx.words.mechanical_control_tool >= 1) {
    tool = cx.words.mechanical_control_tool;
    s.tools = false;
  }
  // The tool connection is drawn only on the strength testing dialog.
  s.tool_connection = d != strength_testing_dialog;
  draw_model_view(cx, s, tool);
}

}  // namespace

int handle_model_action(int op, EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  // Reset at every call, before any operation runs.
  cx.state.edited_tool_connection = -1;
  // The empty model is made before the guards below, so they see its active object and tool.
  if (op == op::empty_model) empty_model(cx);
  // A mesh that did not come through the empty model (one handed over whole) may lack its placement.
  if (!m.position_step.exists() || m.position_step.extent() < 6) m.position_step = core::OneBased<float, 1>(6);

  const std::int32_t objects = c.objects.case_object_count;
  // An active object beyond the object count stops the call with status 0 and no operation, except
  // object 1 with no objects: 1 > 0 but 1 + 0 is not above 1. Object 4 with 3 objects stops it.
  if (m.active_object > objects && m.active_object + objects > 1) return 0;
  // The name arrays and per-object arrays are resized only when there is an object.
  if (objects >= 1) {
    core::resize_object_name_arrays(c.objects, m);
    core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count,
                                   c.movements.moved_object_flags);
  }
  // The same rule for tools: active tool 1 with no tools passes, active tool 2 with 1 tool stops
  // the call.
  if (m.active_tool > c.tool_count && m.active_tool + c.tool_count > 1) return 0;

  // Only save_model and read_model set a status; every other operation returns 0.
  int status = 0;
  switch (op) {
    case op::fill_define_model:
      fill_define_model(cx);
      break;
    case op::read_define_model:
      read_define_model(cx);
      break;
    case op::redraw_step_2:
      redraw_step_2(cx);
      break;
    case op::save_model:
      status = save_model(cx);
      break;
    case op::reset_define_model:
      reset_define_model(cx);
      break;
    case op::add_object:
      open_add_object(cx);
      break;
    case op::cancel_add_object:
      cancel_add_object(cx);
      break;
    case op::place_object:
      add_library_object(cx);
      break;
    case op::add_upper_layer:
      add_layer(cx, layer_side_upper);
      break;
    case op::add_lower_layer:
      add_layer(cx, layer_side_lower);
      break;
    case op::select_object:
      select_object(cx);
      break;
    case op::redraw_step_3:
      redraw_step_3(cx);
      break;
    case op::fill_tool_dialog:
      fill_tool_dialog(cx);
      break;
    case op::read_tool_dialog:
      read_tool_dialog(cx);
      break;
    case op::add_tool_top:
    case op::add_tool_right:
    case op::add_tool_left:
    case op::add_tool_back:
    case op::add_tool_front:
    case op::add_tool_bottom:
      add_tool(cx, op);
      break;
    case op::select_tool:
      select_tool(cx);
      break;
    case op::update_tool_size:
    case op::flip_tool:
    case op::move_tool_plus:
    case op::move_tool_minus:
      change_tool(cx, op);
      break;
    case op::delete_tool:
      delete_tool(cx);
      break;
    case op::move_tool_to_top:
    case op::move_tool_to_bottom:
    case op::move_tool_to_right:
    case op::move_tool_to_left:
    case op::move_tool_to_back:
    case op::move_tool_to_front:
      move_tool_to_model(cx, op);
      break;
    case op::remove_tool_connection:
      remove_tool_connection(cx);
      break;
    case op::select_tool_connection:
      select_tool_connection(cx);
      break;
    // Six connection codes: the right code, the four codes after it, and the bottom code, each
    // passed on to add_tool_connection with its code.
    case op::add_tool_connection_right:
    case op::add_tool_connection_right + 1:
    case op::add_tool_connection_right + 2:
    case op::add_tool_connection_right + 3:
    case op::add_tool_connection_right + 4:
    case op::add_tool_connection_bottom:
      add_tool_connection(cx, op);
      break;
    case op::modify_tool_connection:
      modify_tool_connection(cx);
      break;
    case op::strength_testing_switch:
      switch_strength_testing(cx);
      break;
    case op::movement_preview:
      movement_preview(cx);
      break;
    case op::prepare_picks:
      prepare_picks(cx);
      break;
    case op::pick_reference_node:
      pick_reference_node(cx);
      break;
    case op::pick_reference_object:
      pick_reference_object(cx);
      break;
    case op::reference_object_centre:
      reference_object_centre(cx);
      break;
    case op::attach_layers:
      attach_layers(cx);
      break;
    case op::read_model:
      status = read_model(cx);
      break;
    case op::leave_step_2:
      leave_step_2(cx);
      break;
    case op::draw_wizard_view:
      draw_for_current_dialog(cx);
      break;
    case op::move_plus:
    case op::move_minus:
    case op::lowest_x_to_zero:
    case op::lowest_y_to_zero:
    case op::lowest_z_to_zero:
      // The two steps and the three lowest-to-zero codes share one handler that tells them apart
      // by the code.
      move_active_object(cx, op);
      break;
    case op::delete_object:
      delete_active_object(cx);
      break;
    case op::mirror_xy:
    case op::mirror_yz:
    case op::mirror_zx:
      // The plane number is the code's distance from mirror_xy plus 1, so mirror_xy gives 1; yz
      // and zx give 2 and 3 only while their codes follow mirror_xy in that order.
      mirror_object(cx, op - op::mirror_xy + 1);
      break;
    case op::material_typed:
      material_typed(cx);
      break;
    case op::material_group_chosen:
      material_group_chosen(cx);
      break;
    case op::material_chosen:
      material_chosen(cx);
      break;
    case op::fill_squeeze_out:
      fill_squeeze_out(cx);
      break;
    case op::squeeze_out_ok:
      squeeze_out_ok(cx);
      break;
    case op::squeeze_out_mode:
      squeeze_out_mode(cx);
      break;
    case op::mechanical_action:
      mechanical_action(cx);
      break;
    case op::electrode_cooling:
      electrode_cooling(cx);
      break;
    case op::category_changed:
      change_category(cx);
      break;
    case op::object_changed:
      change_object(cx);
      break;
    case op::library_changed:
      change_library(cx);
      break;
    case op::flip_changed:
      change_flip(cx);
      break;
    case op::join_preview:
      join_preview(cx);
      break;
    case op::join_evaluate:
      join_evaluate(cx);
      break;
    case op::join_and_close:
      join_and_close(cx);
      break;
    case op::join_merge_numbers:
      join_merge_numbers(cx);
      break;
    case op::include_connections:
      include_connections_changed(cx);
      break;
    case op::add_connection:
      add_connection(cx);
      break;
    case op::connection_values:
      connection_values_changed(cx);
      break;
    case op::choose_connection:
      connection_chosen(cx);
      break;
    case op::connection_transparency:
      transparencies_changed(cx);
      break;
    case op::remove_connection:
      remove_connection(cx);
      break;
    default:
      break;  // codes whose operations are not built yet, and unknown codes
  }
  return status;
}

}  // namespace editor
