// The input wizard: the buttons and fields of the step dialogs and of the wizard's side dialogs reach
// handle_wizard_action on the wizard's slot (so do the case commands of the File and Input menus, routed
// in casefiles.cpp); the counts of the step dialogs' spin fields come from the case; the repaints of the
// model view and of the movement preview. The model editor is reached through its own slot (an empty
// slot does nothing).
#include <string>

#include "../locals.hpp"
#include "casefiles/data_file_commands.hpp"
#include "editor/conflicts.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "shell/application.hpp"
#include "shell/case_sources.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "wiring.hpp"
#include "wizard/wizard.hpp"

namespace shell {

namespace {

casefiles::CaseWords words_of(const AppState& app) {
  casefiles::CaseWords w;
  w.data_file = app.paths.data_file;
  w.model_file = app.paths.model_file;
  w.title = app.paths.title;
  w.window_pair = app.window.graphics_windows;
  w.case_open = app.loop.case_open;
  w.result_loaded = app.process_curves.panel_on ? 1 : 0;
  w.result_shown = app.loop.scene_active;
  w.case_loaded = app.loop.case_loaded;
  w.view_mode = static_cast<int>(app.loop.view_mode);
  w.queued_action = app.loop.queued_command;
  w.selected_step = app.loop.selected_step;
  w.restart_step = app.case_data.restart_step;
  w.curve_first_placement = app.process_curves.first_placement;
  return w;
}

// The case's restart step is the wizard's own: it is not taken back from the words.
void take_words(AppState& app, const casefiles::CaseWords& w) {
  app.paths.data_file = w.data_file;
  app.paths.model_file = w.model_file;
  app.paths.title = w.title;
  app.window.graphics_windows = w.window_pair;
  app.loop.case_open = w.case_open;
  app.process_curves.panel_on = w.result_loaded != 0;
  app.loop.scene_active = w.result_shown;
  app.loop.case_loaded = w.case_loaded;
  app.loop.view_mode = static_cast<ViewMode>(w.view_mode);
  app.loop.queued_command = w.queued_action;
  app.loop.selected_step = w.selected_step;
  app.process_curves.first_placement = w.curve_first_placement;
}

// When the wizard gives the window back to the ordinary view (Finish, Cancel, New, Edit, Save as), that view
// shows the loaded result again, or nothing: the model the wizard drew does not stay behind as a picture
// that neither the mouse nor a repaint would answer.
void leave_wizard_view(AppState& app, ViewMode before) {
  if (before != ViewMode::wizard_model && before != ViewMode::movement_preview) return;
  if (app.loop.view_mode != ViewMode::main_view) return;
  if (app.loop.scene_active == 1) {
    repaint(app, false);
    return;
  }
  const int pane = app.window.graphics_windows[0];
  kit::select_gl_target(pane != 0 ? kit::Target{kit::Target::pane, pane, 0} : kit::Target{});
  kit::open_scene(0, 0, 0);
  kit::close_scene();
  kit::draw_scene(static_cast<int>(app.display.render_style));
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// "Save data file as..." has reset the result views and emptied the panes: the new name has no result
// on show. The main area goes back to the picture it shows at start-up, which a repaint draws again,
// instead of empty panes that nothing repaints and a status line offering a mouse that does nothing.
void leave_saved_case(AppState& app, const std::string& data_before) {
  if (trimmed(app.paths.data_file) == trimmed(data_before)) return;  // cancelled or refused
  if (app.window.graphics_windows[0] != 0) kit::close_pane(app.window.graphics_windows[0]);
  app.window.graphics_windows = {0, 0};
  kit::select_gl_target(kit::Target{});
  kit::open_scene(0, 0, 0);
  kit::close_scene();
  app.loop.view_mode = ViewMode::splash;
  app.loop.scene_active = 0;
  draw_splash(app.program.program_directory);
}

// Whether a case command took the main window from the case on show: New and Open once a file was
// taken, "Save data file as..." once the case has its new name, "Edit data file..." always.
bool case_left(const AppState& app, int action, const std::string& data_before) {
  switch (action) {
    case 1:
    case 23:
      return app.loop.case_open == 1;
    case 14:
      return true;
    case 26:
      return trimmed(app.paths.data_file) != trimmed(data_before);
    default:
      return false;
  }
}

int wizard_entry(AppState& app, int action, int sub_op) {
  casefiles::CaseWords w = words_of(app);
  wizard::WizardServices services;
  services.restore_default_view = [&app] { call_handler(app, Handler::restore_default_view, 0); };
  services.reload_databases = [&app] { reload_case_databases(app); };
  services.input_file_sources = [&app] { return input_file_sources(app); };
  services.reset_tool_connections = [&app] { editor::reset_tool_connections(app.case_data); };
  services.reset_existing_connections = [&app] {
    editor::reset_existing_connections(app.case_data, app.model_edit_words);
  };
  services.clear_gaps_closed = [&app] { app.model_edit_words.gaps_closed = 0; };
  services.reference_boxes = [&app] { return &app.model_edit_words.symmetric_object_boxes; };
  wizard::WizardContext ctx{w,
                            app.case_data,
                            app.model_editor.mesh,
                            app.program,
                            app.display,
                            app.settings.preferences,
                            app.settings.materials,
                            app.case_machines,
                            new_case_settings(app.settings.preferences),
                            app.wizard,
                            std::move(services)};
  ctx.services.model_action = [&app, &ctx](int op) {
    // The editor works on the program's state: the words go there for the call and come back after it.
    // Step 4's view marks the tool of the mechanical control the dialog shows.
    take_words(app, ctx.words);
    app.model_edit_words.mechanical_control_tool = app.wizard.active_tool;
    const int status = call_handler(app, Handler::model_editor, op, 0);
    ctx.words = words_of(app);
    return status;
  };
  const ViewMode before = app.loop.view_mode;
  const std::string data_before = app.paths.data_file;
  const int result = wizard::handle_wizard_action(ctx, action, sub_op);
  take_words(app, w);
  leave_wizard_view(app, before);
  if (action == 26) leave_saved_case(app, data_before);
  if (case_left(app, action, data_before)) close_case_dialogs(app);
  return result;
}

// While the wizard is open, the commands that would change or replace the open case are held greyed:
// the wizard writes only the case it was opened for.
constexpr int case_commands[] = {
    6149,   // New data file...
    6150,   // Open data file...
    40019,  // Save data file as...
    6013,   // Edit data file...
    6463,   // New batch file...
    6464,   // Open batch file...
    6465,   // Edit batch file...
    40021,  // Simulation
    6466,   // Batch Run
    40060,  // Electrode library...
    40002,  // Workpiece library...
};

void hold_case_commands(AppState&) {
  const bool open = wizard::wizard_open();
  for (int id : case_commands) kit::set_menu_held(id, open);
}

int case_count_entry(AppState& app, int field, int) { return wizard::case_count(app.case_data, app.wizard, field); }

// The model view of the steps drawn again; an expose also draws the curve previews of step 4 again.
void repaint_wizard_model(AppState& app, bool resized) {
  route_call(app, Handler::wizard, 25);
  if (!resized) route_call(app, Handler::wizard, 32);
}

void repaint_movement_preview(AppState& app, bool) { route_call(app, Handler::wizard, 52); }

using namespace steps;

// The step dialogs and the wizard's side dialogs.
void add_buttons(RouteTable& t) {
  t.buttons = {
      {6012, {W(2)}},
      {6014, {SEL(6001), W(16)}},
      {1343, {W(3, 3)}},
      {1548, {W(20)}},
      {6252, {W(36)}},
      {6016, {W(15)}},
      {1584, {W(3, 12)}},
      {6269, {W(3, 37)}},
      {6882, {W(3, 81)}},
      {6883, {W(3, 82)}},
      {6884, {W(3, 83)}},
      {1082, {W(3, 27)}},
      {1436, {W(3, 28)}},
      {1460, {W(3, 29)}},
      {1570, {W(3, 10), W(3, 14)}},
      {1571, {W(3, 11), W(3, 14)}},
      {6572, {W(79)}},
      {6573, {W(83)}},
      {6061, {SEL(111), W(16)}},
      {6062, {W(17)}},
      {1585, {W(4)}},
      {6044, {W(22)}},
      {6179, {W(3, 8)}},
      {6180, {W(3, 9)}},
      {6253, {W(39)}},
      {6254, {W(37)}},
      {6255, {W(38)}},
      {6874, {W(5, 76)}},
      {6875, {W(5, 77)}},
      {6876, {W(5, 78)}},
      {6877, {W(5, 79)}},
      {1598, {W(5, 20)}},
      {6878, {W(5, 80)}},
      {1601, {W(5, 26)}},
      {1621, {W(5, 25)}},
      {6273, {W(5, 51)}},
      {6274, {W(5, 53)}},
      {6275, {W(5, 54)}},
      {6276, {W(5, 55)}},
      {6277, {W(5, 56)}},
      {6187, {W(5, 38)}},
      {6188, {W(5, 39)}},
      {1631, {W(5, 24)}},
      {1630, {W(5, 22)}},
      {6055, {SEL(120), W(16)}},
      {1634, {W(6)}},
      {1636, {W(7)}},
      {6096, {W(73)}},
      {6066, {RUN(weld_program_delete_guard), W(74)}},
      {6326, {W(63)}},
      {6204, {RUN(weld_curve_toggle)}},
      {6052, {SEL(6051), W(16)}},
      {6053, {W(18)}},
      {6054, {W(12)}},
      {6041, {W(54)}},
      {6047, {W(56)}},
      {6286, {W(46)}},
      {6319, {W(47)}},
      {6301, {SEL(1666), W(49)}},
      {6302, {SEL(1666), W(50)}},
      {6303, {SEL(1666), W(51)}},
      {6732, {RUN(reference_pick_node)}},
      {6735, {RUN(reference_pick_object)}},
      {6733, {RUN(reference_clear), W(52)}},
      {6284, {SEL(1666), W(16)}},
      {6285, {W(19)}},
      {6282, {W(43)}},
      {6421, {W(64)}},
      {6422, {W(65)}},
      {6423, {W(66)}},
      {6424, {W(67)}},
      {6425, {W(68)}},
      {6426, {W(69)}},
      {6427, {W(41)}},
      {6199, {RUN(start_simulation_selected)}},
      {6113, {SEL(6112), W(16)}},
      {6114, {W(44)}},
      {6115, {W(13)}},
  };
}

void add_fields(RouteTable& t) {
  const Route none{};
  // Wizard step 2, dialog 111
  {
    const Route active{SEL(111), LIM(1356), W(3, 14)};
    field_rows(t, {1342}, active, active);
    const Route opposing{SEL(111), LIM(1356), W(42)};
    field_rows(t, {6049}, opposing, opposing);
    const Route connection{SEL(111), LIM(6574), W(81)};
    field_rows(t, {6575}, connection, connection);
  }
  field_rows(t, {6023}, {W(8)});
  field_rows(t, {6024}, {W(9)});
  field_rows(t, {6025}, {W(10)});
  field_rows(t, {6026}, {W(11)});
  field_rows(t, {6382, 6383}, {SEL(111), RUN(cooling_exclusive), W(3, 45), W(3, 14)});
  field_rows(t, {6146}, {W(75)});
  field_rows(t, {6037}, {W(3, 32)});
  field_rows(t, {6038}, {W(3, 33)});
  field_rows(t, {6116}, none, {W(3, 31)});
  field_rows(t, {6051}, {RUN(slider_value)});
  field_rows(t, {1572}, {RUN(layer_interval, 1564), W(90), W(89)});
  field_rows(t, {1573}, {RUN(layer_interval, 1566), W(90), W(89)});
  field_rows(t, {1574}, {RUN(layer_interval, 1568), W(90), W(89)});
  field_rows(t, {1590, 1591, 1592}, {W(34)});
  field_rows(t, {6570}, {W(78)});
  field_range_rows(t, 6588, 6595, none, {W(80)});
  field_rows(t, {6604}, none, {W(80)});
  field_rows(t, {6597, 6598}, {W(82)});
  field_rows(t, {6627, 6628}, {W(84)});
  // Wizard step 3, dialog 120
  field_rows(t, {1600}, {LIM(1595), W(5, 21)});
  field_rows(t, {6345, 6346, 6798}, {W(33)});
  field_rows(t, {6095, 6147, 6800}, {W(27)});
  // Wizard step 4, dialog 6051
  field_rows(t, {6097}, {SEL(6051), LIM(6099), W(72)});
  field_rows(t, {6231}, {W(35)});
  field_rows(t, {6208, 6209}, {W(57)});
  field_rows(t, {6104, 6105, 6106, 6107, 6219, 6220}, {W(30)}, {W(30)});
  field_rows(t, {6221, 6222}, {W(77)}, {W(77)});
  field_rows(t, {6223}, {W(31)}, {W(31)});
  field_rows(t, {6102}, {SEL(6051), RUN(electrical_input_unit), W(30)});
  field_rows(t, {6103}, {W(85)}, {W(85)});
  field_rows(t, {6094}, {SEL(6051), W(28)}, {SEL(6051), W(28)});
  field_rows(t, {6207}, {SEL(6051), LIM(6094), W(29)}, {SEL(6051), LIM(6094), W(29)});
  field_rows(t, {6335, 6336}, {W(61)});
  field_rows(t, {6337}, {W(62)});
  field_rows(t, {6329}, {W(59)}, {W(59)});
  field_rows(t, {6330}, {SEL(6051), LIMT(6329), W(60)}, {SEL(6051), LIMT(6329), W(60)});
  field_rows(t, {6342, 6343, 6344}, {W(58)}, {W(58)});
  // Wizard step 5, dialog 1666
  field_rows(t, {6293}, {SEL(1666), LIM(6292), W(55)}, {SEL(1666), LIM(6292), W(55)});
  field_rows(t, {6294}, {SEL(1666), RUN(available_programs), W(45)}, {SEL(1666), RUN(available_programs), W(45)});
  field_rows(t, {6299}, {SEL(1666), LIM(6298), W(48)}, {SEL(1666), LIM(6298)});
  field_rows(t, {6283}, {SEL(1666), W(45)});
  field_rows(t, {6736}, {SEL(1666), RUN(reference_manual), W(88), W(52)});
  // 6632 and 6633 also exist in the Preferences dialog; only the step-5 fields take this route.
  field_rows(t, {6632, 6633}, none, {W(52)}, 1666);
  field_rows(t, {6731, 6849}, none, {W(52)});
  field_rows(t, {6311, 6312, 6313}, {W(53)});
  // Wizard step 6, dialog 6112
  field_rows(t, {6132}, none, {RUN(save_interval_copy)});
  field_rows(t, {6155, 6156}, {W(24)});
  field_rows(t, {6462}, {SEL(6112), RUN(weld_strength_testing), W(71)});
  field_rows(t, {6446}, {SEL(6112), LIM(6445), W(40)}, {SEL(6112), LIM(6445), W(40)});
  field_range_rows(t, 6449, 6455, none, {W(70)});
  field_range_rows(t, 6456, 6460, none, {W(76)});
  field_rows(t, {6487}, none, {W(76)});
  // Wizard side dialogs
  field_rows(t, {6027, 6030}, {W(21)});
  field_rows(t, {6177}, {W(3, 40)});
  field_rows(t, {6178}, {W(3, 41)});
  field_rows(t, {6181, 6182}, {W(3, 42)});
  field_rows(t, {6194, 6195, 6196}, {W(3, 43)});
  {
    // The second object of a join counts the objects of step 2.
    const Route second{SEL(1664), LIM(1356, 111), W(3, 46)};
    field_rows(t, {6260}, second, second);
  }
  field_rows(t, {6481, 6482}, {SEL(1664), RUN(join_kind)});
}

}  // namespace

RouteTable wizard_routes() {
  RouteTable t;
  add_buttons(t);
  add_fields(t);
  return t;
}

void wire_wizard(AppState& app) {
  register_handler_if_free(app, Handler::wizard, &wizard_entry);
  register_handler_if_free(app, Handler::case_count, &case_count_entry);
  add_repaint_hook(app, ViewMode::wizard_model, &repaint_wizard_model);
  add_repaint_hook(app, ViewMode::movement_preview, &repaint_movement_preview);
  app.follow_ups.push_back(&hold_case_commands);
}

}  // namespace shell
