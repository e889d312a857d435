#pragma once
// The entry routines of the subsystems as the main loop calls them: one slot per routine, filled when the
// program is wired together.
//
// Each slot holds one function taking the program's state aggregate, the action code and one further
// argument. Before each call the routing sets the state words the receiving routine reads (the wizard
// action, the sub-operation, the handler action, the run mode, ...), so the arguments the routines take by
// reference are all in the state. A slot that is empty does nothing.

#include <array>
#include <cstddef>

namespace core {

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
  model_editor,           // handle_model_action: action = the model editing operation; returns the status word
  count
};

constexpr std::size_t handler_slots = static_cast<std::size_t>(Handler::count);

constexpr bool handler_valid(Handler h) { return h > Handler::none && h < Handler::count; }

// `State` is the program's state aggregate, which the layer that wires the program together defines.
template <class State>
struct HandlerTable {
  using Fn = int (*)(State&, int action, int arg);
  std::array<Fn, handler_slots> fn{};
};

// Fills (or, with nullptr, empties) one slot.
template <class State>
void set_handler(HandlerTable<State>& t, Handler h, typename HandlerTable<State>::Fn f) {
  if (handler_valid(h)) t.fn[static_cast<std::size_t>(h)] = f;
}

// Fills the slot only when it is empty, so that a routine put there beforehand (e.g. by a test) stays.
template <class State>
void set_handler_if_free(HandlerTable<State>& t, Handler h, typename HandlerTable<State>::Fn f) {
  if (handler_valid(h) && !t.fn[static_cast<std::size_t>(h)]) t.fn[static_cast<std::size_t>(h)] = f;
}

template <class State>
bool has_handler(const HandlerTable<State>& t, Handler h) {
  return handler_valid(h) && t.fn[static_cast<std::size_t>(h)] != nullptr;
}

}  // namespace core
