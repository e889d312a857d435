// Routing of push buttons, menu commands and field changes, checked against recording handlers on the
// headless kit with the program's own dialogs.
#include <gtest/gtest.h>

#include <set>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "recording.hpp"
#include "shell/application.hpp"
#include "shell/route_tables.hpp"
#include "shell/routing.hpp"

using shell::Handler;
using shell_test::C;
using shell_test::Call;
using shell_test::calls;

namespace {

constexpr Handler WIZ = Handler::wizard, LIB = Handler::object_library, BLK = Handler::block_mesher,
                  RMS = Handler::remesh, SRF = Handler::cad_surface, NOD = Handler::nodal_curves,
                  PREF = Handler::preferences, DIST = Handler::node_distance, OPT = Handler::options,
                  BAT = Handler::batch, SIM = Handler::simulation;

class Routing : public ::testing::Test {
 protected:
  shell::AppState app;
  void SetUp() override {
    shell_test::start_kit();
    shell::load_all_dialogs();
    shell_test::register_recorders(app);
    shell::init_colour_scales(app.colour_scales);
    app.display.cut_plane.create(3, 3, 0.0f);
    for (int i = 1; i <= 3; ++i) app.display.cut_plane(i, i) = 1.0f;
    calls().clear();
    shell_test::answers().clear();
  }
  void TearDown() override { kit::stop(); }

  void button(int dialog, int id) {
    kit::message m;
    m.type = kit::msg_button;
    m.id = id;
    m.dialog = dialog;
    kit::select_dialog(dialog);  // as the kit does for the dialog that sent the event
    shell::route_push_button(app, m);
  }
  void field(int dialog, int id, int entered) {
    kit::message m;
    m.type = kit::msg_field;
    m.id = id;
    m.entered = entered;
    m.dialog = dialog;
    kit::select_dialog(dialog);
    shell::route_field_change(app, m);
  }
  void inside(int dialog, int id) { field(dialog, id, id); }
  void leaving(int dialog, int id) { field(dialog, id, id + 100000); }
  void menu(int id) {
    kit::message m;
    m.type = kit::msg_menu;
    m.id = id;
    shell::route_menu_command(app, m);
  }
};

TEST(RouteTables, EveryIdentifierHasOneRouteAndKnownHandlers) {
  std::set<int> buttons;
  for (const auto& r : shell::button_routes()) {
    EXPECT_TRUE(buttons.insert(r.id).second) << r.id;
    EXPECT_NE(r.route[0].op, shell::Op::end) << r.id;
  }
  EXPECT_EQ(buttons.size(), 191u);
  // Unrouted on purpose: the hidden default button of 1665 and the disabled "Delete selected block" of 114.
  EXPECT_EQ(shell::find_button_route(6373), nullptr);
  EXPECT_EQ(shell::find_button_route(1418), nullptr);

  std::set<std::pair<int, int>> fields;
  for (const auto& r : shell::field_routes())
    EXPECT_TRUE(fields.insert({r.field, r.only_dialog}).second) << r.field;
  EXPECT_EQ(shell::find_field_route(1503, 112), nullptr);

  int distributions = 0;
  std::set<int> menus;
  for (const auto& r : shell::menu_routes()) {
    EXPECT_TRUE(menus.insert(r.id).second) << r.id;
    if (r.route[0].op == shell::Op::local && r.route[0].a == static_cast<int>(shell::Local::result_distribution))
      ++distributions;
  }
  EXPECT_EQ(distributions, 40);
  EXPECT_EQ(shell::find_menu_route(40000), nullptr);  // removed at start-up, never received

  auto check_steps = [](const shell::Route& route) {
    for (const auto& s : route)
      if (s.op == shell::Op::call) {
        EXPECT_GT(s.a, 0);
        EXPECT_LT(s.a, static_cast<int>(Handler::count));
      }
  };
  for (const auto& r : shell::button_routes()) check_steps(r.route);
  for (const auto& r : shell::menu_routes()) check_steps(r.route);
  for (const auto& r : shell::field_routes()) check_steps(r.inside), check_steps(r.leaving);
}

TEST_F(Routing, ButtonsCallTheirHandlersInOrder) {
  struct Case {
    int dialog, id;
    std::vector<Call> expected;
  };
  const std::vector<Case> cases = {
      {6001, 6012, {C(WIZ, 2)}},
      {111, 1343, {C(WIZ, 3, 3)}},
      {111, 1570, {C(WIZ, 3, 10), C(WIZ, 3, 14)}},
      {111, 1571, {C(WIZ, 3, 11), C(WIZ, 3, 14)}},
      {120, 6878, {C(WIZ, 5, 80)}},
      {120, 1634, {C(WIZ, 6)}},
      {1666, 6282, {C(WIZ, 43)}},
      {6112, 6115, {C(WIZ, 13)}},
      {6112, 6199, {C(WIZ, 13), C(SIM, 3)}},
      {1658, 6890, {C(LIB, 52)}},
      {1675, 6762, {C(LIB, 50)}},
      {1676, 6795, {C(LIB, 51)}},
      {112, 1368, {C(LIB, 19)}},
      {110, 1394, {C(BLK, 2), C(BLK, 12), C(BLK, 1), C(BLK, 4)}},
      {110, 1334, {C(BLK, 2), C(BLK, 3), C(BLK, 8), C(LIB, 11)}},
      {114, 1422, {C(BLK, 14), C(BLK, 3), C(BLK, 8), C(LIB, 12)}},
      {112, 1372, {C(SRF, 2), C(SRF, 4)}},
      {116, 1457, {C(RMS, 14), C(RMS, 21), C(RMS, 15)}},
      {101, 6566, {C(OPT, 5, 101)}},
      {1665, 6866, {C(NOD, 24)}},
      {1665, 6868, {C(NOD, 24)}},
      {1665, 6870, {C(NOD, 25)}},
      {1674, 6656, {C(PREF, 2), C(PREF, 16)}},
      {1679, 6927, {C(Handler::library_paths, 8)}},
      {1669, 6477, {C(BAT, 7)}},
      {103, 6480, {C(Handler::curves_csv_export, 0)}},
  };
  for (const auto& c : cases) {
    calls().clear();
    button(c.dialog, c.id);
    EXPECT_EQ(calls(), c.expected) << "button " << c.id;
  }
}

TEST_F(Routing, ButtonRoutesSetTheWordsTheirHandlersRead) {
  button(111, 1570);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].wizard_action, 3);
  EXPECT_EQ(calls()[0].model_sub_op, 10);
  EXPECT_EQ(calls()[1].model_sub_op, 14);
  // Other wizard actions leave the sub-operation as it was.
  calls().clear();
  button(111, 6062);
  EXPECT_EQ(calls().at(0).wizard_action, 17);
  EXPECT_EQ(calls().at(0).model_sub_op, 14);

  calls().clear();
  button(1669, 6475);
  EXPECT_EQ(calls().at(0).handler_action, 5);

  // A wizard "Cancel" makes its own dialog current first.
  kit::select_dialog(111);
  calls().clear();
  button(1666, 6284);
  EXPECT_EQ(calls().at(0).dialog, 1666);

  // The surface loads run with the fit request raised, and clear it afterwards.
  calls().clear();
  button(112, 1371);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].fit_view_request, 1);
  EXPECT_EQ(calls()[1].fit_view_request, 1);
  EXPECT_EQ(app.program.fit_view_request, 0);

  // "Start simulation..." hands over the step selected last, 0 since start-up.
  calls().clear();
  button(6112, 6199);
  EXPECT_EQ(app.loop.run_mode, 3);
  EXPECT_EQ(app.loop.selected_step, 0);
}

TEST_F(Routing, UnregisteredHandlersAndUnknownIdsDoNothing) {
  shell::AppState bare;
  kit::message m;
  m.type = kit::msg_button;
  m.id = 6012;
  shell::route_push_button(bare, m);  // no handler registered: nothing happens
  m.id = 6373;
  shell::route_push_button(app, m);
  const auto before = app.loop.handler_action;
  field(1665, 99999, 99999);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(app.loop.handler_action, before);

  // A routine registered beforehand is kept by the start-up registration; a free slot takes it.
  static int replaced = 0;
  shell::register_handler_if_free(app, WIZ, [](shell::AppState&, int, int) { return ++replaced; });
  EXPECT_EQ(shell::call_handler(app, WIZ, 2), 0);
  EXPECT_EQ(replaced, 0);
  shell::register_handler(app, WIZ, nullptr);
  EXPECT_FALSE(shell::handler_registered(app, WIZ));
  shell::register_handler_if_free(app, WIZ, [](shell::AppState&, int, int) { return ++replaced; });
  EXPECT_EQ(shell::call_handler(app, WIZ, 2), 1);
}

TEST_F(Routing, NameDialogCancelsHideTheirDialogAndReturnToTheLibrary) {
  kit::dialog_ref{1659}.show();
  button(1659, 6162);
  EXPECT_FALSE(kit::dialog_ref{1659}.shown());
  EXPECT_EQ(kit::current_dialog(), 1658);
  EXPECT_TRUE(calls().empty());

  // Hide-only buttons hide the dialog that holds them, whatever was current.
  kit::dialog_ref{104}.show();
  kit::message m;
  m.type = kit::msg_button;
  m.id = 1075;
  m.dialog = 104;
  kit::select_dialog(111);
  shell::route_push_button(app, m);
  EXPECT_FALSE(kit::dialog_ref{104}.shown());
}

TEST_F(Routing, WeldProgramDeleteGuard) {
  kit::dialog_ref{6051}.put_integer(6099, 1);
  button(6051, 6066);
  EXPECT_TRUE(calls().empty());
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "At least one weld program has to be kept");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Cannot delete weld program");

  kit::dialog_ref{6051}.put_integer(6099, 2);
  button(6051, 6066);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 74)});
}

TEST_F(Routing, WeldCurvePanelToggle) {
  button(6051, 6204);
  EXPECT_EQ(kit::model::find_dialog(6051)->width, 232);
  EXPECT_EQ(kit::dialog_ref{6051}.get_string(6204), "Show curves >>");
  EXPECT_TRUE(calls().empty());
  button(6051, 6204);
  EXPECT_EQ(kit::model::find_dialog(6051)->width, 730);
  EXPECT_EQ(kit::dialog_ref{6051}.get_string(6204), "Hide curves <<");
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 32)});
}

TEST_F(Routing, ReferencePickAndClear) {
  const kit::dialog_ref d{1666};
  button(1666, 6732);
  button(1666, 6735);
  EXPECT_EQ(app.program.pick_state, 2);
  EXPECT_EQ(d.get_string(6732), "Node >>");
  EXPECT_EQ(d.get_string(6735), "Object <<");
  EXPECT_EQ(kit::model::main_window().cursor, kit::cursor_up_arrow);

  d.put_real(6632, 4.5);
  button(1666, 6733);
  EXPECT_EQ(app.program.pick_state, 0);
  EXPECT_EQ(d.get_string(6732), "Node >>");
  EXPECT_EQ(d.get_string(6735), "Object >>");
  EXPECT_EQ(d.get_real(6632), 0.0);
  EXPECT_EQ(d.get_radio(6737).value_or(-1), d.get_radio(6739).value_or(-2));
  EXPECT_EQ(d.field_state(6632), kit::fs_read_only);
  EXPECT_EQ(d.field_state(6849), kit::fs_disabled);
  EXPECT_EQ(kit::model::main_window().cursor, kit::cursor_arrow);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 52)});
}

TEST_F(Routing, OptionsButtons) {
  // OK: the melting point lowers the maximum only when offered, ticked and above 20 degrees.
  struct Case {
    int offered, ticked;
    float melting, max, expected;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 20.0f, 1600.0f, 1600.0f},
                                         {1, 1, 1400.0f, 1600.0f, 1400.0f},
                                         {1, 1, 1400.0f, 1000.0f, 1000.0f},
                                         {0, 1, 1400.0f, 1600.0f, 1600.0f},
                                         {1, 0, 1400.0f, 1600.0f, 1600.0f}}) {
    app.loop.melting_limit_offered = c.offered;
    app.loop.max_melting_point_on = c.ticked;
    app.loop.melting_point = c.melting;
    app.loop.colour_max = c.max;
    kit::dialog_ref{101}.show();
    calls().clear();
    button(101, 1037);
    EXPECT_EQ(app.loop.colour_max, c.expected);
    EXPECT_EQ(calls(), (std::vector<Call>{C(OPT, 2, 101), C(Handler::rebuild_main_view, 0)}));
    EXPECT_FALSE(kit::dialog_ref{101}.shown());
  }

  // Cancel refills the dialog from the options in force (discarding the edits) and hides it.
  app.loop.handler_action = 5;
  kit::dialog_ref{101}.show();
  calls().clear();
  button(101, 1038);
  EXPECT_EQ(calls(), std::vector<Call>{C(OPT, 1, 101)});
  EXPECT_FALSE(kit::dialog_ref{101}.shown());

  // Flip normal twice gives the stored points and the six fields back.
  const auto before = app.display.cut_plane;
  button(101, 1032);
  EXPECT_EQ(app.display.cut_plane(2, 3), 1.0f);
  EXPECT_EQ(kit::dialog_ref{101}.get_real(1057), 0.0);
  EXPECT_EQ(kit::dialog_ref{101}.get_real(1071), 0.0);
  button(101, 1032);
  EXPECT_EQ(app.display.cut_plane, before);
  EXPECT_EQ(kit::dialog_ref{101}.get_real(1057), 1.0);
  EXPECT_EQ(kit::dialog_ref{101}.get_real(1071), 1.0);

  button(101, 1041);
  EXPECT_EQ(kit::dialog_ref{101}.get_real(1019), 10000.0);
  EXPECT_EQ(kit::dialog_ref{101}.get_real(1022), -10000.0);
}

TEST_F(Routing, PageSwitches) {
  kit::dialog_ref{110}.put_integer(1087, 3);
  kit::dialog_ref{110}.show(15, 70);
  button(110, 1395);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 2), C(BLK, 1), C(BLK, 4), C(BLK, 13), C(BLK, 15)}));
  EXPECT_EQ(kit::dialog_ref{114}.get_integer(1407), 3);
  EXPECT_TRUE(kit::dialog_ref{114}.shown());
  EXPECT_FALSE(kit::dialog_ref{110}.shown());

  kit::dialog_ref{113}.show();
  kit::dialog_ref{116}.put_radio(1509);
  calls().clear();
  button(113, 1466);
  EXPECT_EQ(calls(), (std::vector<Call>{C(RMS, 2), C(RMS, 13), C(RMS, 15)}));

  kit::dialog_ref{113}.put_radio(1480);
  calls().clear();
  button(116, 1510);
  EXPECT_EQ(calls(), (std::vector<Call>{C(RMS, 14), C(RMS, 1), C(RMS, 10)}));
}

TEST_F(Routing, NodalDialogButtons) {
  button(1665, 6261);
  EXPECT_EQ(app.program.pick_state, 3);
  EXPECT_EQ(kit::dialog_ref{1665}.get_string(6261), "Pick node <<");

  app.loop.nodal_graph_shown = 0;
  button(1665, 6550);
  button(1665, 6550);
  EXPECT_EQ(calls(), (std::vector<Call>{C(NOD, 6), C(NOD, 7)}));
  EXPECT_EQ(kit::dialog_ref{1665}.get_string(6550), "Generate nodal result curve >>");
  EXPECT_EQ(app.loop.nodal_graph_shown, 0);

  // The distance tool's "Clear" still redraws, and turns "nothing" into the model mesh.
  app.loop.scene_content = -1;
  calls().clear();
  button(1677, 6847);
  EXPECT_EQ(calls(), (std::vector<Call>{C(DIST, 3), C(Handler::rebuild_main_view, 0)}));
  EXPECT_EQ(app.loop.scene_content, 0);
  EXPECT_EQ(app.loop.redraw_request, 1);
}

TEST_F(Routing, MenuCommands) {
  menu(6013);
  EXPECT_EQ(app.loop.curve_selection, 1);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 14)});

  calls().clear();
  menu(40072);
  EXPECT_EQ(app.loop.shown_distribution, 40072);
  EXPECT_EQ(app.loop.colour_scale_mode, 1);
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::result_field_view, 0)});

  calls().clear();
  menu(40012);
  EXPECT_EQ(calls(), std::vector<Call>{C(SIM, 2)});
  EXPECT_EQ(app.loop.run_mode, 2);

  // Nodal result curves: refused for weld-strength-testing results, nothing else changes.
  calls().clear();
  app.loop.result_mode = 2;
  app.loop.shown_distribution = 40069;
  menu(6268);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(app.loop.shown_distribution, 40069);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Nodal result curves...");
  app.loop.result_mode = 1;
  menu(6268);
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::mesh_view, 0), C(NOD, 1)}));
  EXPECT_EQ(app.loop.shown_distribution, 0);

  // Render styles: the check mark follows the style.
  menu(40043);
  menu(40043);
  EXPECT_TRUE(kit::model::find_menu_node(40043)->checked);
  menu(40042);
  EXPECT_FALSE(kit::model::find_menu_node(40043)->checked);
  EXPECT_TRUE(kit::model::find_menu_node(40042)->checked);
  EXPECT_EQ(app.display.render_style, 2);
  EXPECT_EQ(app.display.automatic_style, 0);

  // A view preset keeps the distance and puts the target back to the view centre.
  app.camera.distance = 12.0f;
  app.camera.view_centre = {1, 2, 3};
  app.camera.target = {5, 5, 5};
  menu(40048);
  EXPECT_EQ(app.camera.distance, 12.0f);
  EXPECT_EQ(app.camera.target, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(app.camera.orientation[(3 - 1) * 4 + (2 - 1)], -1.0f);  // (2,3)
  EXPECT_EQ(app.camera.orientation[(2 - 1) * 4 + (3 - 1)], 1.0f);   // (3,2)

  // "Remesh..." greys the view items and closes the second window even without a result.
  kit::open_main_window("t", 30001);
  app.window.graphics_windows = kit::split_main_window(90);
  calls().clear();
  menu(40054);
  EXPECT_FALSE(kit::model::find_menu_node(40004)->enabled);
  EXPECT_FALSE(kit::model::find_menu_node(6650)->enabled);
  EXPECT_EQ(app.window.graphics_windows, (std::array<int, 2>{0, 0}));
  EXPECT_FALSE(kit::model::main_window().split);
  EXPECT_EQ(calls().back(), C(RMS, 7));
  EXPECT_TRUE(kit::dialog_ref{113}.shown());

  // The About box shows the data version and its picture.
  menu(40018);
  EXPECT_TRUE(kit::dialog_ref{104}.shown());
  EXPECT_EQ(kit::dialog_ref{104}.get_real(1018), 4.0);
  EXPECT_EQ(kit::model::find_field(104, 1112)->value, 2001);

  // High definition is refused above 35000 facets.
  app.program.scene_capacity = 35001;
  calls().clear();
  menu(40055);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(kit::headless::boxes().back().text, "Too many elements to show in high definition!   ");
  app.program.scene_capacity = 35000;
  menu(40055);
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::redraw_view, 0)});
  EXPECT_EQ(app.display.high_definition, 1);
}

TEST_F(Routing, SpinsAreLimitedToTheirCount) {
  const kit::dialog_ref d{111};
  d.put_integer(1356, 2);
  d.put_integer(1342, 3);
  inside(111, 1342);
  EXPECT_EQ(d.get_integer(1342), 2);
  EXPECT_TRUE(calls().empty());
  inside(111, 1342);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 3, 14)});

  // The count known to the case holds over the field.
  calls().clear();
  shell_test::answers().push_back({Handler::case_count, 5});
  d.put_integer(1342, 4);
  inside(111, 1342);
  EXPECT_EQ(d.get_integer(1342), 4);
  EXPECT_EQ(calls().back(), C(WIZ, 3, 14));

  // "Limit, then": the route goes on after the value is put back.
  const kit::dialog_ref b{110};
  b.put_integer(1086, 3);
  b.put_integer(1087, 4);
  calls().clear();
  inside(110, 1087);
  EXPECT_EQ(b.get_integer(1087), 3);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 5), C(BLK, 1), C(BLK, 2), C(BLK, 4)}));

  // A handler that makes another dialog current does not redirect the limit that follows it.
  shell::register_handler(app, BLK, [](shell::AppState&, int action, int) {
    calls().push_back({BLK, action, 0});
    kit::select_dialog(114);
    return 0;
  });
  b.put_integer(1087, 9);
  calls().clear();
  inside(110, 1087);
  EXPECT_EQ(b.get_integer(1087), 3);
  EXPECT_TRUE(kit::model::misses().empty());

  // "Active movement:": leaving only limits, a spin within range calls wizard 48.
  const kit::dialog_ref w{1666};
  w.put_integer(6298, 2);
  w.put_integer(6299, 5);
  calls().clear();
  leaving(1666, 6299);
  EXPECT_EQ(w.get_integer(6299), 2);
  EXPECT_TRUE(calls().empty());
  inside(1666, 6299);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 48)});

  // "Weld program:": the count comes from the label; wizard 45 follows in every case.
  w.put_string(6318, "(3 available)");
  w.put_integer(6294, 4);
  calls().clear();
  inside(1666, 6294);
  EXPECT_EQ(w.get_integer(6294), 3);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 45)});
  w.put_string(6318, "(x available)");
  w.put_integer(6294, 7);
  inside(1666, 6294);
  EXPECT_EQ(w.get_integer(6294), 7);

  // "Active step:" above "No. of steps:" is put back and wizard 60 still follows.
  kit::dialog_ref{6051}.put_integer(6329, 2);
  kit::dialog_ref{6051}.put_integer(6330, 3);
  calls().clear();
  inside(6051, 6330);
  EXPECT_EQ(kit::dialog_ref{6051}.get_integer(6330), 2);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 60)});
}

TEST_F(Routing, FieldChangeKindsAndDialogs) {
  // A click inside "Include damage criterion" routes nothing; leaving it calls wizard 76.
  inside(6112, 6487);
  EXPECT_TRUE(calls().empty());
  leaving(6112, 6487);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 76)});

  // 6632 is routed from wizard step 5 only, not from the Preferences.
  calls().clear();
  leaving(1674, 6632);
  EXPECT_TRUE(calls().empty());
  leaving(1666, 6632);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 52)});

  // Leaving z takes the route of x and y.
  calls().clear();
  leaving(1665, 6370);
  leaving(1665, 6655);
  EXPECT_EQ(calls(), (std::vector<Call>{C(NOD, 13), C(NOD, 14)}));

  // The block count: newest block edited, with the fit request raised around the calls.
  kit::dialog_ref{110}.put_integer(1086, 4);
  calls().clear();
  inside(110, 1086);
  EXPECT_EQ(kit::dialog_ref{110}.get_integer(1087), 4);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 2), C(BLK, 1), C(BLK, 2), C(BLK, 4)}));
  EXPECT_EQ(calls()[0].fit_view_request, 1);
  EXPECT_EQ(app.program.fit_view_request, 0);

  // The coordinate system goes to the fill as its second argument.
  kit::dialog_ref{110}.put_radio(1311);
  calls().clear();
  inside(110, 1311);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 2), C(BLK, 1, 2)}));
}

TEST_F(Routing, BlockCoordinateRangeCheck) {
  const kit::dialog_ref d{110};
  struct Case {
    const char* typed;
    double shown;
  };
  for (const Case& c : std::vector<Case>{{"12000", 9999.0}, {"-12000", -9999.0}, {"9999.5", 9999.5},
                                         {"9999.99", 9999.99}, {"x", 0.0}, {"5", 5.0}}) {
    kit::select_dialog(110);
    d.put_string(1315, c.typed);
    leaving(110, 1315);
    EXPECT_NEAR(d.get_real(1315).value_or(-1), c.shown, 0.001) << c.typed;
  }
  EXPECT_TRUE(calls().empty());
}

TEST(SliderText, ShowsTheSurfaceCondition) {
  struct Case {
    int t;
    const char* text;
  };
  for (const Case& c : std::vector<Case>{
           {0, "0.10"}, {100, "0.46"}, {249, "1.00"}, {250, "1.0"}, {300, "2.8"}, {500, "10.0"}})
    EXPECT_EQ(shell::slider_text(c.t), c.text) << c.t;
}

TEST_F(Routing, DialogFieldLogic) {
  const kit::dialog_ref o{101};
  // "Cut" enables the nine points and "Flip normal", and clears the mirrors.
  o.put_check(1060, 1);
  app.loop.mirror_xy = 1;
  o.put_check(1035, 1);
  inside(101, 1035);
  EXPECT_EQ(o.field_state(1046), kit::fs_enabled);
  EXPECT_EQ(o.field_state(1032), kit::fs_enabled);
  EXPECT_EQ(o.get_check(1060), 0);
  EXPECT_EQ(app.loop.mirror_xy, 0);
  // A mirror clears "Cut" and disables the ten controls.
  o.put_check(1061, 1);
  inside(101, 1061);
  EXPECT_EQ(app.loop.mirror_yz, 1);
  EXPECT_EQ(o.get_check(1035), 0);
  EXPECT_EQ(o.field_state(1071), kit::fs_disabled);
  // Clearing the last mirror leaves "Cut" as it is.
  o.put_check(1035, 1);
  o.put_check(1061, 0);
  inside(101, 1061);
  EXPECT_EQ(o.get_check(1035), 1);

  // Exclusive cooling boxes.
  const kit::dialog_ref s{111};
  s.put_check(6383, 1);
  s.put_check(6382, 1);
  inside(111, 6382);
  EXPECT_EQ(s.get_check(6383), 0);
  EXPECT_EQ(calls(), (std::vector<Call>{C(WIZ, 3, 45), C(WIZ, 3, 14)}));
  s.put_check(6382, 0);
  s.put_check(6383, 1);
  inside(111, 6382);
  EXPECT_EQ(s.get_check(6383), 1);

  // Weld strength testing widens and retitles wizard step 6.
  kit::dialog_ref{6112}.put_check(6462, 1);
  calls().clear();
  inside(6112, 6462);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 376);
  EXPECT_EQ(kit::model::find_dialog(6112)->title,
            "Input Wizard Step 6:  Define Simulation Parameters - and Weld Strength Testing");
  EXPECT_EQ(app.loop.weld_strength_testing_on, 1);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 71)});
  kit::dialog_ref{6112}.put_check(6462, 0);
  inside(6112, 6462);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 232);

  // The weld-phase save interval is copied into the other phases.
  kit::dialog_ref{6112}.put_real(6132, 7.0);
  leaving(6112, 6132);
  EXPECT_EQ(kit::dialog_ref{6112}.get_real(6135), 7.0);

  // Symmetry of the surface page redraws only a shown, non-rectangular box.
  const kit::dialog_ref c{112};
  c.put_radio(1545);
  c.put_check(6084, 1);
  calls().clear();
  inside(112, 1504);
  EXPECT_TRUE(calls().empty());
  c.put_radio(1546);
  inside(112, 1504);
  EXPECT_EQ(calls(), std::vector<Call>{C(SRF, 10)});

  // "Manual" reference point: checked enables the fields, cleared makes them read-only and redraws.
  const kit::dialog_ref r{1666};
  r.put_check(6736, 1);
  calls().clear();
  inside(1666, 6736);
  EXPECT_EQ(r.field_state(6731), kit::fs_enabled);
  EXPECT_TRUE(calls().empty());
  r.put_check(6736, 0);
  inside(1666, 6736);
  EXPECT_EQ(r.field_state(6731), kit::fs_read_only);
  EXPECT_EQ(calls(), (std::vector<Call>{C(WIZ, 88), C(WIZ, 52)}));
}

}  // namespace
