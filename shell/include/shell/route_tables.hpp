#pragma once
// The routing of menu commands, push buttons and field changes as data: every identifier maps to a short
// list of steps (handler calls with their action codes, dialog selections, hides, count limits and the few
// pieces of field logic the main routine performs itself).

#include <array>
#include <cstdint>
#include <span>

#include "shell/handlers.hpp"

namespace shell {

enum class Op : std::uint8_t {
  end = 0,      // end of the route
  call,         // a = Handler, b = action, c = argument (sub-operation, library kind, block argument, dialog)
  select,       // a = dialog made current
  hide,         // hide the current dialog
  hide_sender,  // make the sending dialog current, then hide it
  fit_on,       // fit_view_request := 1
  fit_off,      // fit_view_request := 0
  limit_else,   // a = count field: a spin above the count is put back and the route ends there
  limit_then,   // a = count field: a spin above the count is put back; the route goes on in every case
  local,        // a = Local: a piece of logic of the main routine itself
};

// Pieces of logic performed by the main routine itself.
enum class Local : int {
  none = 0,
  // menu commands
  exit_program,
  edit_data_file,       // curve_selection := 1, wizard 14
  process_curves,       // queued_command := 0, open_process_curves_view
  result_distribution,  // shown_distribution := id, colour_scale_mode := 1, show_result_field_view
  deformation_only,     // shown_distribution := 0, show_mesh_view
  nodal_result_curves,  // by result_mode
  animations,
  remesh,
  options_menu,
  library_menu,  // b = library kind
  about_box,
  high_definition,
  render_style,
  view_preset,
  save_graph_image,
  save_colorbar_image,
  // push buttons
  options_ok,  // melting-point cap, rebuild, hide 101 (after options 2)
  options_cancel,
  light_reset,
  colour_range_reset,
  cut_plane_flip,
  nodal_node_pick,
  nodal_diagram_toggle,
  main_view_rebuild,  // redraw_request := 1, scene_content -1 -> 0, rebuild_main_view
  weld_program_delete_guard,
  weld_curve_toggle,
  reference_pick_node,
  reference_pick_object,
  reference_clear,
  blocks_to_mesh_control,
  blocks_to_geometry,
  remesh_to_object_page,
  remesh_to_model_page,
  start_simulation_selected,
  curve_apply,
  curve_apply_close,
  curve_marker_back,
  curve_marker_forward,
  curve_marker_toggle,
  curve_saved_back,
  curve_saved_forward,
  curve_range_reset,
  curve_show_result,
  nodal_show_result,  // after nodal 28: take over the step, show the result
  // field changes
  options_cut,
  options_mirror,
  options_max_melting,
  options_contact_points,
  block_count_changed,
  block_coordinate_system,
  block_range_check,
  slider_value,
  cooling_exclusive,
  layer_interval,  // b = first interval field
  electrical_input_unit,
  available_programs,
  reference_manual,
  save_interval_copy,
  weld_strength_testing,
  join_second_object,
  join_kind,
  cad_symmetry,
  cad_box_field,
  cad_refine_box,
  remesh_angular_symmetry,
  curve_min_step,  // marker shift, then refresh
  curve_refresh,
  curve_kind_change,
  curve_absolute,
  curve_auto,
  curve_weld,
  curve_letter,
  curve_marker_track,
};

struct Step {
  Op op = Op::end;
  int a = 0, b = 0, c = 0;
};

constexpr int max_route_steps = 8;
using Route = std::array<Step, max_route_steps>;

struct MenuRoute {
  int id;
  Route route;
};

struct ButtonRoute {
  int id;
  Route route;
};

struct FieldRoute {
  int field;
  int only_dialog;  // 0: any dialog; else the route applies only to events of this dialog
  Route inside;     // change inside the field
  Route leaving;    // the focus left the field
};

std::span<const MenuRoute> menu_routes();
std::span<const ButtonRoute> button_routes();
std::span<const FieldRoute> field_routes();

const MenuRoute* find_menu_route(int id);
const ButtonRoute* find_button_route(int id);
// The route of a field for events of the given dialog (a few field numbers occur in two dialogs).
const FieldRoute* find_field_route(int field, int dialog);

}  // namespace shell
