#pragma once
// The pieces of logic the shell performs itself, run as route steps (see route_tables.hpp: StepFn). Each
// returns false when the route must stop after it.

#include <optional>

#include "kit/message.hpp"
#include "shell/handlers.hpp"
#include "shell/state.hpp"

namespace shell {

#define KALVEN_STEP(name) bool name(AppState&, int b, const kit::message&)

// Menu commands (menu_commands.cpp)
KALVEN_STEP(exit_program);
KALVEN_STEP(edit_data_file);          // curve_selection := 1 (before wizard 14)
KALVEN_STEP(process_curves_command);  // queued_command := 0 (before open_process_curves_view)
KALVEN_STEP(result_distribution);     // shown_distribution := id, colour_scale_mode := 1, show_result_field_view
KALVEN_STEP(deformation_only);        // shown_distribution := 0 (before show_mesh_view)
KALVEN_STEP(nodal_result_curves);     // by result_mode
KALVEN_STEP(animations);
KALVEN_STEP(remesh);
KALVEN_STEP(options_menu);
KALVEN_STEP(library_menu);  // b = library kind
KALVEN_STEP(about);
KALVEN_STEP(high_definition_command);
KALVEN_STEP(render_style);
KALVEN_STEP(view_preset);
KALVEN_STEP(save_graph_image);
KALVEN_STEP(save_colorbar_image);

// Push buttons (button_logic.cpp)
KALVEN_STEP(options_ok);  // melting-point cap, rebuild, hide 101 (after options 2)
KALVEN_STEP(options_cancel);
KALVEN_STEP(light_reset);
KALVEN_STEP(colour_range_reset);
KALVEN_STEP(cut_plane_flip);
KALVEN_STEP(nodal_node_pick);
KALVEN_STEP(nodal_diagram_toggle);
KALVEN_STEP(main_view_rebuild);  // scene_content -1 -> 0, rebuild_main_view
KALVEN_STEP(weld_program_delete_guard);
KALVEN_STEP(weld_curve_toggle);
KALVEN_STEP(reference_pick_node);
KALVEN_STEP(reference_pick_object);
KALVEN_STEP(reference_clear);
KALVEN_STEP(blocks_to_mesh_control);
KALVEN_STEP(blocks_to_geometry);
KALVEN_STEP(remesh_to_object_page);
KALVEN_STEP(remesh_to_model_page);
KALVEN_STEP(start_simulation_selected);

// Process curves, buttons and fields of dialog 103 (process_curves.cpp)
KALVEN_STEP(curve_apply);
KALVEN_STEP(curve_apply_close);
KALVEN_STEP(curve_marker_back);
KALVEN_STEP(curve_marker_forward);
KALVEN_STEP(curve_marker_toggle);
KALVEN_STEP(curve_saved_back);
KALVEN_STEP(curve_saved_forward);
KALVEN_STEP(curve_range_reset);
KALVEN_STEP(curve_show_result);
KALVEN_STEP(nodal_show_result);  // after nodal 28: take over the step, show the result
KALVEN_STEP(curve_min_step);     // marker shift, then refresh
KALVEN_STEP(curve_refresh);
KALVEN_STEP(curve_kind_change);
KALVEN_STEP(curve_absolute);
KALVEN_STEP(curve_auto);
KALVEN_STEP(curve_weld);
KALVEN_STEP(curve_letter);
KALVEN_STEP(curve_marker_track);

// Field changes (field_logic.cpp)
KALVEN_STEP(options_cut);
KALVEN_STEP(options_mirror);
KALVEN_STEP(options_max_melting);
KALVEN_STEP(options_contact_points);
KALVEN_STEP(block_count_changed);
KALVEN_STEP(block_coordinate_system);
KALVEN_STEP(block_range_check);
KALVEN_STEP(slider_value);
KALVEN_STEP(cooling_exclusive);
KALVEN_STEP(layer_interval);  // b = first interval field
KALVEN_STEP(electrical_input_unit);
KALVEN_STEP(available_programs);
KALVEN_STEP(reference_manual);
KALVEN_STEP(save_interval_copy);
KALVEN_STEP(weld_strength_testing);
KALVEN_STEP(join_second_object);
KALVEN_STEP(join_kind);
KALVEN_STEP(cad_symmetry);
KALVEN_STEP(cad_box_field);
KALVEN_STEP(cad_refine_box);
KALVEN_STEP(remesh_angular_symmetry);

#undef KALVEN_STEP

// Limits the spin `spin` of the current dialog to the count shown in `count_field` (or known to the
// case); returns true when the spin was above the count and was put back.
bool limit_spin(AppState&, int spin, int count_field);
// The count of a read-only count field: from the case when its owner knows it, else read from the
// current dialog; nullopt when neither gives a number.
std::optional<int> count_of(AppState&, int count_field);

// The three step-5 reset of a pending pick: arrow cursor, pick state 0, labels "Node >>", "Object >>".
void reset_reference_pick(AppState&);
// The high-definition redraw, refused for a scene above 35000 facets.
void high_definition(AppState&);
// Close request and "Exit": the main window goes, the loop ends; nothing is asked, nothing is saved.
void end_program(AppState&);
// Destroys and creates again the off-screen bitmap with the client-area size (skipped for a zero size).
void recreate_offscreen_bitmap(AppState&);
// The image exports of the View menu (command 40024 or 40023).
void export_view_image(AppState&, int command);
// The splash picture and the main view with its curve panel: the shell's own repaints.
void repaint_splash(AppState&, bool resized);
void repaint_main_view(AppState&, bool resized);

}  // namespace shell
