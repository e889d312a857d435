#pragma once
// Entry routines of the other subsystems, as the shell calls them.
//
// Each subsystem registers its entry routines with the shell when it is built: one function per
// `Handler`, taking the application state, the action code and one further argument. Before each call
// the routing sets the state words the receiving routine reads (`wizard_action`, `model_sub_op`,
// `handler_action`, `run_mode`, ...), so the arguments the handlers take by reference are all in the
// state. A route whose handler is not registered does nothing.

#include <array>
#include <cstddef>

namespace shell {

struct AppState;

enum class Handler : int {
  none = 0,
  wizard,                 // handle_wizard_action: action = wizard_action; arg = the sub-operation for 3 and 5, else 0
  batch,                  // handle_batch_command: action = handler_action
  simulation,             // start_simulation: action = run mode 1, 2, 3
  process_curves_view,    // open_process_curves_view
  process_curves_dialog,  // update_process_curves_dialog: action 1 fill / 2 read back; arg = sending dialog
  process_curves_update,  // update_process_curves (curve_update_reason in the state)
  draw_process_curve,     // draw_process_curve into the curve area
  curves_csv_export,      // export_process_curves_csv
  gid_export,             // export_gid_results
  nodal_curves,           // run_nodal_result_curves_dialog: action = handler_action
  result_field_view,      // show_result_field_view
  mesh_view,              // show_mesh_view
  open_result_file,       // open_result_file with result_open_mode
  animation,              // run_animation_dialog
  rebuild_main_view,      // rebuild_main_view (after redraw_request := 1)
  redraw_view,            // redraw_view with loop.redraw_positions
  pick_node,              // pick_node_at_cursor: returns the node under the cursor or 0; arg = object limit
  restore_default_view,   // restore_default_view
  options,                // run_options_dialog: action = handler_action; arg = dialog id
  node_distance,          // run_node_distance_dialog: action = handler_action
  view_frame,             // save_or_load_view_frame: action = handler_action
  preferences,            // run_preferences_dialog: action = handler_action
  library_paths,          // run_library_path_dialog: action = handler_action
  object_library,         // run_object_library_dialog: action = operation; arg = library kind
  remesh,                 // run_remesh_wizard: action
  cad_surface,            // run_cad_surface_mesh_dialog: action
  block_mesher,           // run_block_mesher_dialog: action; arg = the second argument
  database_editor,        // the outside database editor: action 1 material, 2 machine database
  case_count,             // the count of the case that a read-only count field shows: action = that field's
                          // id; returns the count, or -1 when the owner does not know it (the field is read)
  count
};

using HandlerFn = int (*)(AppState&, int action, int arg);

struct HandlerTable {
  std::array<HandlerFn, static_cast<std::size_t>(Handler::count)> fn{};
};

// Registers (or replaces) the routine of one handler; nullptr unregisters it.
void register_handler(AppState&, Handler, HandlerFn);
bool handler_registered(const AppState&, Handler);
// Calls the handler; returns its result, or 0 when it is not registered.
int call_handler(AppState&, Handler, int action, int arg = 0);

// Registers the routine only when the handler has none yet (start-up uses it for the shell's own
// handlers, so that a routine registered beforehand, e.g. by a test, stays).
void register_handler_if_free(AppState&, Handler, HandlerFn);

// The shell's own handlers (preferences, library paths, the database editor, ...), registered with
// register_handler_if_free at the start of start-up. The settings and database files of the shell add
// their registrations to this routine.
void register_shell_handlers(AppState&);

}  // namespace shell
