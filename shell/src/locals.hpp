#pragma once
// The pieces of logic the shell performs itself, run as route steps (StepFn of route_tables.hpp: `b` is
// the step's own argument). Each returns false when the route must stop after it.

#include <optional>

#include "kit/message.hpp"
#include "shell/handlers.hpp"
#include "shell/state.hpp"

namespace shell {

// Menu commands (menu_commands.cpp)
bool exit_program(AppState&, int b, const kit::Message&);
// curve_selection := 1 (before wizard 14)
bool edit_data_file(AppState&, int b, const kit::Message&);
// queued_command := 0 (before open_process_curves_view)
bool process_curves_command(AppState&, int b, const kit::Message&);
// the selection's command := id, colour_scale_mode := 1, show_result_field_view
bool result_distribution(AppState&, int b, const kit::Message&);
// the selection's command := 0 (before show_mesh_view)
bool deformation_only(AppState&, int b, const kit::Message&);
// by result_mode
bool nodal_result_curves(AppState&, int b, const kit::Message&);
bool animations(AppState&, int b, const kit::Message&);
bool remesh(AppState&, int b, const kit::Message&);
bool options_menu(AppState&, int b, const kit::Message&);
// b = library kind
bool library_menu(AppState&, int b, const kit::Message&);
bool about(AppState&, int b, const kit::Message&);
bool high_definition_command(AppState&, int b, const kit::Message&);
bool render_style(AppState&, int b, const kit::Message&);
bool view_preset(AppState&, int b, const kit::Message&);
bool save_graph_image(AppState&, int b, const kit::Message&);
// Push buttons (button_logic.cpp)
bool save_colorbar_image(AppState&, int b, const kit::Message&);
// melting-point cap, rebuild, hide 101 (after options 2)
bool options_ok(AppState&, int b, const kit::Message&);
bool options_cancel(AppState&, int b, const kit::Message&);
bool light_reset(AppState&, int b, const kit::Message&);
bool colour_range_reset(AppState&, int b, const kit::Message&);
bool cut_plane_flip(AppState&, int b, const kit::Message&);
bool nodal_node_pick(AppState&, int b, const kit::Message&);
bool nodal_diagram_toggle(AppState&, int b, const kit::Message&);
// scene_content -1 -> 0, rebuild_main_view
bool main_view_rebuild(AppState&, int b, const kit::Message&);
bool weld_program_delete_guard(AppState&, int b, const kit::Message&);
bool weld_curve_toggle(AppState&, int b, const kit::Message&);
bool reference_pick_node(AppState&, int b, const kit::Message&);
bool reference_pick_object(AppState&, int b, const kit::Message&);
bool reference_clear(AppState&, int b, const kit::Message&);
bool blocks_to_mesh_control(AppState&, int b, const kit::Message&);
bool blocks_to_geometry(AppState&, int b, const kit::Message&);
bool remesh_to_object_page(AppState&, int b, const kit::Message&);
bool remesh_to_model_page(AppState&, int b, const kit::Message&);
// Process curves, buttons and fields of dialog 103 (process_curves.cpp)
bool start_simulation_selected(AppState&, int b, const kit::Message&);
bool curve_apply(AppState&, int b, const kit::Message&);
bool curve_apply_close(AppState&, int b, const kit::Message&);
bool curve_marker_back(AppState&, int b, const kit::Message&);
bool curve_marker_forward(AppState&, int b, const kit::Message&);
bool curve_marker_toggle(AppState&, int b, const kit::Message&);
bool curve_saved_back(AppState&, int b, const kit::Message&);
bool curve_saved_forward(AppState&, int b, const kit::Message&);
bool curve_range_reset(AppState&, int b, const kit::Message&);
bool curve_show_result(AppState&, int b, const kit::Message&);
// after nodal 28: take over the step, show the result
bool nodal_show_result(AppState&, int b, const kit::Message&);
// marker shift, then refresh
bool curve_min_step(AppState&, int b, const kit::Message&);
bool curve_refresh(AppState&, int b, const kit::Message&);
bool curve_kind_change(AppState&, int b, const kit::Message&);
bool curve_absolute(AppState&, int b, const kit::Message&);
bool curve_auto(AppState&, int b, const kit::Message&);
bool curve_weld(AppState&, int b, const kit::Message&);
bool curve_letter(AppState&, int b, const kit::Message&);
// Field changes (field_logic.cpp)
bool curve_marker_track(AppState&, int b, const kit::Message&);
bool options_cut(AppState&, int b, const kit::Message&);
bool options_mirror(AppState&, int b, const kit::Message&);
bool options_max_melting(AppState&, int b, const kit::Message&);
bool options_contact_points(AppState&, int b, const kit::Message&);
bool block_count_changed(AppState&, int b, const kit::Message&);
bool block_coordinate_system(AppState&, int b, const kit::Message&);
bool block_range_check(AppState&, int b, const kit::Message&);
bool slider_value(AppState&, int b, const kit::Message&);
bool cooling_exclusive(AppState&, int b, const kit::Message&);
// b = first interval field
bool layer_interval(AppState&, int b, const kit::Message&);
bool electrical_input_unit(AppState&, int b, const kit::Message&);
bool available_programs(AppState&, int b, const kit::Message&);
bool reference_manual(AppState&, int b, const kit::Message&);
bool save_interval_copy(AppState&, int b, const kit::Message&);
bool weld_strength_testing(AppState&, int b, const kit::Message&);
bool join_kind(AppState&, int b, const kit::Message&);
bool cad_symmetry(AppState&, int b, const kit::Message&);
bool cad_box_field(AppState&, int b, const kit::Message&);
bool cad_refine_box(AppState&, int b, const kit::Message&);
bool remesh_angular_symmetry(AppState&, int b, const kit::Message&);
// Limits the spin `spin` of the current dialog to the count shown in `count_field` of `count_dialog` (0:
// the current dialog), or known to the case; returns true when the spin was above the count and was put
// back.
bool limit_spin(AppState&, int spin, int count_field, int count_dialog = 0);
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
// The dialogs that show the current case's curves and loaded result (process curves, nodal result curves,
// node distance, Options), each that is shown closed as its own closing button closes it, without redrawing
// the main view; for the roads that take the main window from the case. The current dialog stays current.
void close_case_dialogs(AppState&);
// The splash picture and the main view with its curve panel: the shell's own repaints.
void repaint_splash(AppState&, bool resized);
void repaint_main_view(AppState&, bool resized);

}  // namespace shell
