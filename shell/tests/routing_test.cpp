// Routing of push buttons, menu commands and field changes, checked against recording handlers on the
// headless kit with the program's own dialogs.
#include <gtest/gtest.h>

#include <new>
#include <set>
#include <utility>
#include <vector>

#include "kit/backend.hpp"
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

// One-to-four-letter aliases for the handler enumerators keep each row of the case tables below on
// one line; a recorded call is always compared by handler, so these stand for exactly the
// enumerators named here.
constexpr Handler WIZ = Handler::wizard, LIB = Handler::object_library, BLK = Handler::block_mesher,
                  RMS = Handler::remesh, SRF = Handler::cad_surface, NOD = Handler::nodal_curves,
                  PREF = Handler::preferences, DIST = Handler::node_distance, OPT = Handler::options,
                  BAT = Handler::batch, SIM = Handler::simulation;

// Fixture for every routed-message test: each test gets a fresh AppState whose handler slots hold
// the recording handlers, and the helpers below build a kit::Message the way the kit would before
// handing it to the matching shell router.
class Routing : public ::testing::Test {
 protected:
  // Application state passed to every router; the recorders registered into it append to calls(),
  // which is what the tests compare against.
  shell::AppState app;
  // Set-up order matters: the kit must run before dialogs load, recorders must be in place before
  // any message is sent, and calls() and answers() are emptied last so nothing done during set-up
  // reaches a test's first expectation.
  void SetUp() override {
    shell_test::start_kit();
    shell::load_all_dialogs();
    shell_test::register_recorders(app);
    shell::init_colour_scales(app.colour_scales);
    // The cut plane is a 3 by 3 matrix of zeros indexed from 1, as the loop below shows; after the
    // diagonal is set it is the identity, so element (2,3) is 0 until "Flip normal" changes it in
    // OptionsButtons.
    app.display.cut_plane.create(3, 3, 0.0f);
    for (int i = 1; i <= 3; ++i) app.display.cut_plane(i, i) = 1.0f;
    calls().clear();
    shell_test::answers().clear();
  }
  // Stopping the kit after every test lets the next SetUp start it again from nothing, so dialog
  // contents, boxes and shown states never leak between tests.
  void TearDown() override { kit::stop(); }

  // Sends one push-button message from the given dialog, tagged with that dialog; the router reads
  // both the id and the dialog, as NameDialogCancelsHideTheirDialogAndReturnToTheLibrary shows by
  // sending a hand-built message.
  void button(int dialog, int id) {
    kit::Message m;
    m.type = kit::msg_button;
    m.id = id;
    m.dialog = dialog;
    kit::select_dialog(dialog);  // as the kit does for the dialog that sent the event
    shell::route_push_button(app, m);
  }
  // Sends one field-change message; entered tells the router which kind of change it is, and typed
  // marks a number typed by the user rather than moved by the spin arrows.
  void field(int dialog, int id, int entered, bool typed = false) {
    kit::Message m;
    m.type = kit::msg_field;
    m.id = id;
    m.entered = entered;
    m.dialog = dialog;
    m.typed = typed;
    kit::select_dialog(dialog);
    shell::route_field_change(app, m);
  }
  // The three wrappers encode the kind of change in entered: equal to the field id is a change
  // inside the field, the id plus 100000 is focus leaving it; for example leaving(1666, 6299)
  // sends entered 106299, and typed_and_left sends the same with typed raised.
  void inside(int dialog, int id) { field(dialog, id, id); }
  void leaving(int dialog, int id) { field(dialog, id, id + 100000); }
  void typed_and_left(int dialog, int id) { field(dialog, id, id + 100000, true); }
  // Menu messages carry only the command id; no dialog is selected and m.dialog is left as the
  // default, so menu routes cannot depend on a current dialog set here.
  void menu(int id) {
    kit::Message m;
    m.type = kit::msg_menu;
    m.id = id;
    shell::route_menu_command(app, m);
  }
};

// Checks the three route tables as a whole: every button, field and menu identifier is routed
// once, routes are not empty, their call steps name real handlers, and the counts here must change
// with any route that is added or removed.
TEST(RouteTables, EveryIdentifierHasOneRouteAndKnownHandlers) {
  std::set<int> buttons;
  for (const auto& r : shell::button_routes()) {
    // insert().second is false when the id was already in the set, so a button routed twice fails
    // here and the streamed id names it.
    EXPECT_TRUE(buttons.insert(r.id).second) << r.id;
    // A route whose first step is Op::end would do nothing, so every listed button must have at
    // least one real step.
    EXPECT_NE(r.route[0].op, shell::Op::end) << r.id;
  }
  // 191 distinct routed buttons; adding or removing a button route means changing this number.
  EXPECT_EQ(buttons.size(), 191u);
  // Unrouted on purpose: the hidden default button of 1665 and the disabled "Delete selected block" of 114.
  EXPECT_EQ(shell::find_button_route(6373), nullptr);
  EXPECT_EQ(shell::find_button_route(1418), nullptr);

  std::set<std::pair<int, int>> fields;
  // Fields are keyed by the pair (field, only_dialog), so one field may appear once for each
  // dialog it is limited to, as field 8 does with 111 and 120 in the merge test below.
  for (const auto& r : shell::field_routes()) EXPECT_TRUE(fields.insert({r.field, r.only_dialog}).second) << r.field;
  // Field 1503 has no route when limited to dialog 112, so a change there reaches no handler.
  EXPECT_EQ(shell::find_field_route(1503, 112), nullptr);

  int distributions = 0;
  std::set<int> menus;
  for (const auto& r : shell::menu_routes()) {
    EXPECT_TRUE(menus.insert(r.id).second) << r.id;
    // Counts menu routes whose first step runs result_distribution; the 40 here must match the 40
    // ids collected at the end of EveryPlainMenuCommandReachesItsHandler.
    if (r.route[0].op == shell::Op::run && r.route[0].fn == &shell::result_distribution) ++distributions;
  }
  EXPECT_EQ(distributions, 40);
  // Removed from the menu at start-up, still routed: the file chooser of open_result_file.
  const shell::MenuRoute* open_result = shell::find_menu_route(40000);
  ASSERT_NE(open_result, nullptr);
  // The route's first step is a call whose a is the handler's enumerator value and whose b is the
  // action passed to it, here 1.
  EXPECT_EQ(open_result->route[0].op, shell::Op::call);
  EXPECT_EQ(open_result->route[0].a, static_cast<int>(Handler::open_result_file));
  EXPECT_EQ(open_result->route[0].b, 1);

  // Every call step must name a handler strictly between 0 and Handler::count, so a step can name
  // neither enumerator value 0 nor count itself.
  auto check_steps = [](const shell::Route& route) {
    for (const auto& s : route)
      if (s.op == shell::Op::call) {
        EXPECT_GT(s.a, 0);
        EXPECT_LT(s.a, static_cast<int>(Handler::count));
      }
  };
  for (const auto& r : shell::button_routes()) check_steps(r.route);
  for (const auto& r : shell::menu_routes()) check_steps(r.route);
  // Field rows carry two routes, one for a change inside and one for focus leaving; the comma
  // operator checks both in the same loop body.
  for (const auto& r : shell::field_routes()) check_steps(r.inside), check_steps(r.leaving);
  // The wiring files' fragments do not overlap.
  EXPECT_TRUE(shell::routes().duplicates.empty());
}

// Fragments merge into tables sorted by identifier; an identifier routed twice, within a fragment or
// across two, is reported, while one field limited to two different dialogs is not.
TEST(RouteTables, MergeSortsAndReportsIdentifiersRoutedTwice) {
  // The same one-step route, a call of the wizard with action 1, goes in every row, so only the
  // identifiers and the order matter to this test.
  const shell::Route r{shell::call_step(Handler::wizard, 1)};
  std::vector<shell::RouteTable> fragments(2);
  // Fragment 0 holds menus 30 and 10 out of order, button 5 twice (a duplicate inside one
  // fragment), field 7 with no dialog limit and field 8 limited to dialog 111.
  fragments[0].menus = {{30, r}, {10, r}};
  fragments[0].buttons = {{5, r}, {5, r}};
  shell::field_rows(fragments[0], {7}, r, {}, 0);
  shell::field_rows(fragments[0], {8}, r, {}, 111);
  // Fragment 1 repeats menu 10 (a duplicate across fragments), adds field 8 limited to dialog 120
  // (not a duplicate, since the dialog differs) and fields 6 and 7 as a range, whose 7 repeats
  // fragment 0's field 7.
  fragments[1].menus = {{20, r}, {10, r}};
  shell::field_rows(fragments[1], {8}, r, {}, 120);
  shell::field_range_rows(fragments[1], 6, 7, r);
  const shell::RouteTable m = shell::merge_routes(fragments);
  // Tracing the rows above gives duplicates 5 (within fragment 0), 7 and 10 (across fragments),
  // reported once each in ascending order; field 8 is absent because its two rows differ in
  // only_dialog.
  EXPECT_EQ(m.duplicates, (std::vector<int>{5, 7, 10}));
  std::vector<int> menus, fields;
  for (const auto& x : m.menus) menus.push_back(x.id);
  for (const auto& x : m.fields) fields.push_back(x.field);
  // Duplicates are reported but kept: menu 10 appears twice in the merged table, and fields 7 and
  // 8 each twice, everything sorted by identifier.
  EXPECT_EQ(menus, (std::vector<int>{10, 10, 20, 30}));
  EXPECT_EQ(fields, (std::vector<int>{6, 7, 7, 8, 8}));
  // Sorting is stable for equal fields, so the fourth field row is fragment 0's field 8 limited to
  // 111, ahead of fragment 1's 120.
  EXPECT_EQ(m.fields[3].only_dialog, 111);  // equal fields keep their fragment order
  // Merging no fragments gives an empty table with nothing reported.
  EXPECT_TRUE(shell::merge_routes({}).duplicates.empty());
}

// Spot checks of button routes: each case is the dialog, the button and the calls expected in
// order; C(h, a, b) is a recorded call of handler h with action a and, where given, second
// argument b.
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
      {6112, 6199, {C(WIZ, 13), C(SIM, 3, 1)}},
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
  // calls() is cleared per case so each expectation sees only the calls made by that one button.
  for (const auto& c : cases) {
    calls().clear();
    button(c.dialog, c.id);
    EXPECT_EQ(calls(), c.expected) << "button " << c.id;
  }
}

// Routes write state words into app before calling a handler, and the recorders copy those words
// into each Call, so a test can see what each handler read at the moment it ran.
TEST_F(Routing, ButtonRoutesSetTheWordsTheirHandlersRead) {
  // Button 1570 calls the wizard twice with action 3; the first call sees sub-operation 10 and the
  // second 14, so the route sets the word before each call, not once.
  button(111, 1570);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].wizard_action, 3);
  EXPECT_EQ(calls()[0].model_sub_op, 10);
  EXPECT_EQ(calls()[1].model_sub_op, 14);
  // Other wizard actions leave the sub-operation as it was.
  calls().clear();
  // Action 17 leaves model_sub_op untouched, so it still holds the 14 written by the second call
  // of the previous button.
  button(111, 6062);
  EXPECT_EQ(calls().at(0).wizard_action, 17);
  EXPECT_EQ(calls().at(0).model_sub_op, 14);

  calls().clear();
  // For handlers other than the wizard the route writes handler_action; button 6475 of dialog 1669
  // writes 5, the action of its BAT call.
  button(1669, 6475);
  EXPECT_EQ(calls().at(0).handler_action, 5);

  // A wizard "Cancel" makes its own dialog current first.
  kit::select_dialog(111);
  calls().clear();
  // The recorder stores the current dialog at the time of the call, so the recorded 1666 is the
  // dialog holding "Cancel", not 111, which was made current just above.
  button(1666, 6284);
  EXPECT_EQ(calls().at(0).dialog, 1666);

  // The surface loads run with the fit request raised, and clear it afterwards.
  calls().clear();
  // Button 1371 of dialog 112 calls SRF 2 then SRF 9; both calls see fit_view_request at 1, and
  // the route lowers it to 0 once they have run.
  button(112, 1371);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].fit_view_request, 1);
  EXPECT_EQ(calls()[1].fit_view_request, 1);
  EXPECT_EQ(app.program.fit_view_request, 0);

  // "Start simulation..." hands over the step selected last, 0 since start-up.
  calls().clear();
  // The route hands selected_step over from app state, which no earlier step of this test has set.
  button(6112, 6199);
  EXPECT_EQ(app.loop.run_mode, 3);
  EXPECT_EQ(app.loop.selected_step, 0);
}

// Routing must do nothing when there is nothing to do: a state with no handlers registered, a
// button id without a route, and a field id without a route.
TEST_F(Routing, UnregisteredHandlersAndUnknownIdsDoNothing) {
  shell::AppState bare;
  kit::Message m;
  m.type = kit::msg_button;
  m.id = 6012;
  // 6012 routes to the wizard in app, but bare has no handler in that slot, so the route runs
  // without calling anything.
  shell::route_push_button(bare, m);  // no handler registered: nothing happens
  m.id = 6373;
  shell::route_push_button(app, m);
  // handler_action is sampled first to show that an unrouted field writes no state word either.
  const auto before = app.loop.handler_action;
  field(1665, 99999, 99999);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(app.loop.handler_action, before);

  // A routine registered beforehand is kept by the start-up registration; a free slot takes it.
  static int replaced = 0;
  // The wizard slot already holds the recorder, so register_handler_if_free leaves it there;
  // call_handler then runs the recorder and replaced stays 0.
  shell::register_handler_if_free(app, WIZ, [](shell::AppState&, int, int) { return ++replaced; });
  EXPECT_EQ(shell::call_handler(app, WIZ, 2), 0);
  EXPECT_EQ(replaced, 0);
  // Registering nullptr empties the slot, which handler_registered reports, and only then does
  // register_handler_if_free take the new routine, whose first call returns 1.
  shell::register_handler(app, WIZ, nullptr);
  EXPECT_FALSE(shell::handler_registered(app, WIZ));
  shell::register_handler_if_free(app, WIZ, [](shell::AppState&, int, int) { return ++replaced; });
  EXPECT_EQ(shell::call_handler(app, WIZ, 2), 1);
}

// "Cancel" of name dialog 1659 needs no handler: the route hides the dialog and makes 1658
// current.
TEST_F(Routing, NameDialogCancelsHideTheirDialogAndReturnToTheLibrary) {
  kit::DialogRef{1659}.show();
  button(1659, 6162);
  EXPECT_FALSE(kit::DialogRef{1659}.shown());
  EXPECT_EQ(kit::current_dialog(), 1658);
  EXPECT_TRUE(calls().empty());

  // Hide-only buttons hide the dialog that holds them, whatever was current.
  kit::DialogRef{104}.show();
  // Built by hand rather than through button(), which would make 104 current; with 111 current the
  // hide can only have found dialog 104 through m.dialog.
  kit::Message m;
  m.type = kit::msg_button;
  m.id = 1075;
  m.dialog = 104;
  kit::select_dialog(111);
  shell::route_push_button(app, m);
  EXPECT_FALSE(kit::DialogRef{104}.shown());
}

// Field 6099 of dialog 6051 holds the number of weld programs; with 1 the delete button shows one
// box and calls nothing, with 2 it calls wizard action 74.
TEST_F(Routing, WeldProgramDeleteGuard) {
  kit::DialogRef{6051}.put_integer(6099, 1);
  button(6051, 6066);
  EXPECT_TRUE(calls().empty());
  // The headless kit records each message box instead of showing it, so its title and text can be
  // compared.
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "At least one weld program has to be kept");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Cannot delete weld program");

  kit::DialogRef{6051}.put_integer(6099, 2);
  button(6051, 6066);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 74)});
}

// Button 6204 toggles the dialog's width and its own label: the first press after loading narrows
// 6051 to 232 with no call, the second widens it to 730 and calls wizard action 32.
TEST_F(Routing, WeldCurvePanelToggle) {
  button(6051, 6204);
  EXPECT_EQ(kit::model::find_dialog(6051)->width, 232);
  EXPECT_EQ(kit::DialogRef{6051}.get_string(6204), "Show curves >>");
  EXPECT_TRUE(calls().empty());
  button(6051, 6204);
  EXPECT_EQ(kit::model::find_dialog(6051)->width, 730);
  EXPECT_EQ(kit::DialogRef{6051}.get_string(6204), "Hide curves <<");
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 32)});
}

// "Object" pressed after "Node" wins: the pick state becomes reference_object, the node button's
// label goes back to ">>" and the object button's turns to "<<".
TEST_F(Routing, ReferencePickAndClear) {
  const kit::DialogRef d{1666};
  button(1666, 6732);
  button(1666, 6735);
  EXPECT_EQ(app.program.pick_state, shell::PickState::reference_object);
  EXPECT_EQ(d.get_string(6732), "Node >>");
  EXPECT_EQ(d.get_string(6735), "Object <<");
  EXPECT_EQ(kit::model::main_window().cursor, kit::cursor_up_arrow);

  // 6632 is given a non-zero value so that "Clear" can be seen resetting it to 0.
  d.put_real(6632, 4.5);
  button(1666, 6733);
  EXPECT_EQ(app.program.pick_state, shell::PickState::point_info);
  EXPECT_EQ(d.get_string(6732), "Node >>");
  EXPECT_EQ(d.get_string(6735), "Object >>");
  EXPECT_EQ(d.get_real(6632), 0.0);
  // The two fallbacks differ, so two radio groups that both have no selection fail this check
  // instead of comparing equal.
  EXPECT_EQ(d.get_radio(6737).value_or(-1), d.get_radio(6739).value_or(-2));
  EXPECT_EQ(d.field_state(6632), kit::fs_read_only);
  EXPECT_EQ(d.field_state(6849), kit::fs_disabled);
  EXPECT_EQ(kit::model::main_window().cursor, kit::cursor_arrow);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 52)});
}

// OK and Cancel of the options dialog, "Flip normal", and button 1041.
TEST_F(Routing, OptionsButtons) {
  // OK: the melting point lowers the maximum only when offered, ticked and above 20 degrees.
  struct Case {
    // offered and ticked stand for result_field.melting_marking and display.max_melting_point_on;
    // melting, max and expected are the melting point, the colour maximum before OK and the
    // maximum expected after.
    int offered, ticked;
    float melting, max, expected;
  };
  // Tracing the cases: 20 is not above 20, so 1600 stays; 1400 below 1600 lowers it to 1400; 1400
  // above 1000 leaves 1000, since the maximum is only ever lowered; with the option not offered or
  // not ticked 1600 stays.
  for (const Case& c : std::vector<Case>{{1, 1, 20.0f, 1600.0f, 1600.0f},
                                         {1, 1, 1400.0f, 1600.0f, 1400.0f},
                                         {1, 1, 1400.0f, 1000.0f, 1000.0f},
                                         {0, 1, 1400.0f, 1600.0f, 1600.0f},
                                         {1, 0, 1400.0f, 1600.0f, 1600.0f}}) {
    app.result_field.melting_marking = c.offered;
    app.display.max_melting_point_on = c.ticked;
    app.result_step.melting_point_max = c.melting;
    app.display.colour_max = c.max;
    // Each case shows the dialog first, so the hide checked after OK is this case's own.
    kit::DialogRef{101}.show();
    calls().clear();
    button(101, 1037);
    EXPECT_EQ(app.display.colour_max, c.expected);
    // OK calls the options handler with action 2 and the dialog id 101, then rebuilds the main
    // view.
    EXPECT_EQ(calls(), (std::vector<Call>{C(OPT, 2, 101), C(Handler::rebuild_main_view, 0)}));
    EXPECT_FALSE(kit::DialogRef{101}.shown());
  }

  // Cancel refills the dialog from the options in force (discarding the edits) and hides it.
  app.loop.handler_action = 5;
  // Shown again so the hide by Cancel can be observed.
  kit::DialogRef{101}.show();
  calls().clear();
  button(101, 1038);
  EXPECT_EQ(calls(), std::vector<Call>{C(OPT, 1, 101)});
  EXPECT_FALSE(kit::DialogRef{101}.shown());

  // Flip normal twice gives the stored points and the six fields back.
  const auto before = app.display.cut_plane;
  button(101, 1032);
  EXPECT_EQ(app.display.cut_plane(2, 3), 1.0f);
  EXPECT_EQ(kit::DialogRef{101}.get_real(1057), 0.0);
  EXPECT_EQ(kit::DialogRef{101}.get_real(1071), 0.0);
  button(101, 1032);
  EXPECT_EQ(app.display.cut_plane, before);
  EXPECT_EQ(kit::DialogRef{101}.get_real(1057), 1.0);
  EXPECT_EQ(kit::DialogRef{101}.get_real(1071), 1.0);

  // Button 1041 fills field 1019 with 10000 and field 1022 with -10000.
  button(101, 1041);
  EXPECT_EQ(kit::DialogRef{101}.get_real(1019), 10000.0);
  EXPECT_EQ(kit::DialogRef{101}.get_real(1022), -10000.0);
}

// Page buttons switch between dialogs: the value of field 1087 on dialog 110 is carried into field
// 1407 of dialog 114, which is shown while 110 is hidden.
TEST_F(Routing, PageSwitches) {
  kit::DialogRef{110}.put_integer(1087, 3);
  kit::DialogRef{110}.show(15, 70);
  button(110, 1395);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 2), C(BLK, 1), C(BLK, 4), C(BLK, 13), C(BLK, 15)}));
  EXPECT_EQ(kit::DialogRef{114}.get_integer(1407), 3);
  EXPECT_TRUE(kit::DialogRef{114}.shown());
  EXPECT_FALSE(kit::DialogRef{110}.shown());

  // The next two buttons move between dialogs 113 and 116, and the call each route ends with
  // follows the radio chosen on the page being opened: 1509's own field route ends with RMS 15,
  // and 1480's with RMS 10, matching the last calls expected.
  kit::DialogRef{113}.show();
  kit::DialogRef{116}.put_radio(1509);
  calls().clear();
  button(113, 1466);
  EXPECT_EQ(calls(), (std::vector<Call>{C(RMS, 2), C(RMS, 13), C(RMS, 15)}));

  kit::DialogRef{113}.put_radio(1480);
  calls().clear();
  button(116, 1510);
  EXPECT_EQ(calls(), (std::vector<Call>{C(RMS, 14), C(RMS, 1), C(RMS, 10)}));
}

// Button 6261 puts the program into picking a nodal-curve node and relabels itself to "<<" while
// the pick is on.
TEST_F(Routing, NodalDialogButtons) {
  button(1665, 6261);
  EXPECT_EQ(app.program.pick_state, shell::PickState::nodal_curve_node);
  EXPECT_EQ(kit::DialogRef{1665}.get_string(6261), "Pick node <<");

  // Button 6550 toggles the nodal graph: from 0 the first press calls NOD 6 and the second NOD 7,
  // after which the label and nodal_graph_shown are back where they started.
  app.loop.nodal_graph_shown = 0;
  button(1665, 6550);
  button(1665, 6550);
  EXPECT_EQ(calls(), (std::vector<Call>{C(NOD, 6), C(NOD, 7)}));
  EXPECT_EQ(kit::DialogRef{1665}.get_string(6550), "Generate nodal result curve >>");
  EXPECT_EQ(app.loop.nodal_graph_shown, 0);

  // The distance tool's "Clear" still redraws, and turns "nothing" into the model mesh.
  app.loop.scene_content = -1;
  // scene_content starts at -1 so the change to 0 can only come from this button's route.
  calls().clear();
  button(1677, 6847);
  EXPECT_EQ(calls(), (std::vector<Call>{C(DIST, 3), C(Handler::rebuild_main_view, 0)}));
  EXPECT_EQ(app.loop.scene_content, 0);
  EXPECT_EQ(app.loop.redraw_request, 1);
}

// A command that runs out of memory (a file too large for what is left) gives the damaged-file box and
// the program goes on.
TEST_F(Routing, RunningOutOfMemoryInACommandIsADamagedFile) {
  // The wizard slot gets a routine that throws std::bad_alloc on every call; menu 6013, routed to
  // the wizard in MenuCommands, triggers it.
  shell::register_handler(app, WIZ, [](shell::AppState&, int, int) -> int { throw std::bad_alloc(); });
  // running is raised so that loop_once handles the queued message; its true return shows the loop
  // goes on after the exception has become a message box.
  app.window.running = true;
  kit::Message m;
  m.type = kit::msg_menu;
  m.id = 6013;
  kit::user::queue(m);
  EXPECT_TRUE(shell::loop_once(app));
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Open...");
}

// Menu routes that set state as well as calling handlers; each block clears calls() before the
// command it checks.
TEST_F(Routing, MenuCommands) {
  // 6013 sets curve_selection to 1 besides calling wizard action 14.
  menu(6013);
  EXPECT_EQ(app.loop.curve_selection, 1);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 14)});

  calls().clear();
  // 40072 is one of the 40 result distributions: its id is stored in result_field.command, the
  // colour-scale mode is set to 1 and the result view handler runs.
  menu(40072);
  EXPECT_EQ(app.result_field.command, 40072);
  EXPECT_EQ(app.loop.colour_scale_mode, 1);
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::result_field_view, 0)});

  calls().clear();
  // 40012 calls the simulation handler with action 2 and sets run_mode to the same 2.
  menu(40012);
  EXPECT_EQ(calls(), std::vector<Call>{C(SIM, 2)});
  EXPECT_EQ(app.loop.run_mode, 2);

  // Nodal result curves: refused for weld-strength-testing results, nothing else changes.
  calls().clear();
  // With result_mode 2 the command is refused with a box before anything changes, so the 40069
  // stored beforehand stays.
  app.loop.result_mode = 2;
  app.result_field.command = 40069;
  menu(6268);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(app.result_field.command, 40069);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Nodal result curves...");
  // With result_mode 1 the mesh view runs first, then NOD 1, and the stored result command is
  // cleared to 0.
  app.loop.result_mode = 1;
  menu(6268);
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::mesh_view, 0), C(NOD, 1)}));
  EXPECT_EQ(app.result_field.command, 0);

  // Render styles: the check mark follows the style.
  menu(40043);
  menu(40043);
  EXPECT_TRUE(kit::model::find_menu_node(40043)->checked);
  menu(40042);
  EXPECT_FALSE(kit::model::find_menu_node(40043)->checked);
  EXPECT_TRUE(kit::model::find_menu_node(40042)->checked);
  EXPECT_EQ(app.display.render_style, shell::RenderStyle::unlit);
  EXPECT_EQ(app.display.automatic_style, 0);

  // A view preset keeps the distance and puts the target back to the view centre.
  app.camera.distance = 12.0f;
  app.camera.view_centre = {1, 2, 3};
  app.camera.target = {5, 5, 5};
  menu(40048);
  EXPECT_EQ(app.camera.distance, 12.0f);
  EXPECT_EQ(app.camera.target, (std::array<float, 3>{1, 2, 3}));
  // orientation is a flat array of 16 read with index (column-1)*4+(row-1): element (2,3) is index
  // 9 and (3,2) index 6, so after preset 40048 the view has -1 at (2,3) and 1 at (3,2).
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
  // Only the last call is checked: the remesh route ends with RMS 7 and shows dialog 113.
  EXPECT_EQ(calls().back(), C(RMS, 7));
  EXPECT_TRUE(kit::DialogRef{113}.shown());

  // The About box shows the data version and its picture.
  menu(40018);
  // About shows dialog 104 and fills two of its fields; the values checked are those in fields
  // 1018 and 1112 after the command.
  EXPECT_TRUE(kit::DialogRef{104}.shown());
  EXPECT_EQ(kit::DialogRef{104}.get_real(1018), 4.0);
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

// Spin fields whose route puts the value back within a count: field 1356 of dialog 111 holds the
// count 2, so 3 in field 1342 is put back to 2 with no call, and a second change, now within
// range, calls wizard 3 with 14.
TEST_F(Routing, SpinsAreLimitedToTheirCount) {
  const kit::DialogRef d{111};
  d.put_integer(1356, 2);
  d.put_integer(1342, 3);
  inside(111, 1342);
  EXPECT_EQ(d.get_integer(1342), 2);
  EXPECT_TRUE(calls().empty());
  inside(111, 1342);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 3, 14)});

  // The count known to the case holds over the field.
  calls().clear();
  // Queues the answer 5 for the case_count handler; the count of 5 wins over the 2 in field 1356,
  // so 4 is within range and stays, and only the last call is compared.
  shell_test::answers().push_back({Handler::case_count, 5});
  d.put_integer(1342, 4);
  inside(111, 1342);
  EXPECT_EQ(d.get_integer(1342), 4);
  EXPECT_EQ(calls().back(), C(WIZ, 3, 14));

  // "Limit, then": the route goes on after the value is put back.
  const kit::DialogRef b{110};
  // Field 1086 holds the count 3; 4 in field 1087 is put back to 3 and, unlike field 1342 above,
  // the route still goes on to its four BLK calls.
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

  // "Active movement:": leaving only limits, a spin within range calls wizard 48; a number typed within
  // range and left calls it as well.
  const kit::DialogRef w{1666};
  // Count 2 in field 6298; 5 in field 6299 is put back to 2 on leaving with no call, the arrows
  // within range call wizard 48, a plain leave then adds nothing, and a typed number left within
  // range adds a second wizard 48.
  w.put_integer(6298, 2);
  w.put_integer(6299, 5);
  calls().clear();
  leaving(1666, 6299);
  EXPECT_EQ(w.get_integer(6299), 2);
  EXPECT_TRUE(calls().empty());
  inside(1666, 6299);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 48)});
  leaving(1666, 6299);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 48)});
  typed_and_left(1666, 6299);
  EXPECT_EQ(calls(), (std::vector<Call>{C(WIZ, 48), C(WIZ, 48)}));

  // "Second object:" of the join counts the objects of step 2, whatever dialog is current.
  d.put_integer(1356, 2);
  kit::DialogRef{1664}.put_integer(6260, 3);
  calls().clear();
  leaving(1664, 6260);
  EXPECT_EQ(kit::DialogRef{1664}.get_integer(6260), 2);
  EXPECT_TRUE(calls().empty());
  inside(1664, 6260);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 3, 46)});
  EXPECT_EQ(kit::current_dialog(), 1664);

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
  kit::DialogRef{6051}.put_integer(6329, 2);
  kit::DialogRef{6051}.put_integer(6330, 3);
  calls().clear();
  inside(6051, 6330);
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6330), 2);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 60)});
}

// A spin whose own leaving route calls nothing (none, or a limit only) takes its arrows' route when a
// number typed into it is left, so that it acts as the arrows moving the spin there; leaving it after the
// arrows moved it routes nothing new.
TEST_F(Routing, ALeftSpinTakesItsArrowsRoute) {
  // The process-curves handlers are used by the four cases on dialog 103.
  constexpr Handler DLG = Handler::process_curves_dialog, UPD = Handler::process_curves_update;
  // Every spin's count is set to 3, so the value 2 used below is within range in all cases and no
  // limit changes it.
  kit::DialogRef{120}.put_integer(1595, 3);
  kit::DialogRef{6051}.put_integer(6099, 3);
  kit::DialogRef{110}.put_integer(1086, 3);
  kit::DialogRef{114}.put_integer(1406, 3);
  kit::DialogRef{1666}.put_integer(6298, 3);
  kit::DialogRef{111}.put_integer(1356, 3);
  app.process_curves.curve_kind = 8;
  struct Case {
    int dialog, field;
    std::vector<Call> calls;
  };
  // Each case lists the calls the arrows' route makes; the loop expects the same calls when a
  // typed number is left.
  const std::vector<Case> cases = {
      {120, 1600, {C(WIZ, 5, 21)}},
      {6051, 6097, {C(WIZ, 72)}},
      {110, 1086, {C(BLK, 2), C(BLK, 1), C(BLK, 2), C(BLK, 4)}},
      {110, 1087, {C(BLK, 5), C(BLK, 1), C(BLK, 2), C(BLK, 4)}},
      {114, 1407, {C(BLK, 16), C(BLK, 13), C(BLK, 14), C(BLK, 15)}},
      {1666, 6299, {C(WIZ, 48)}},
      {111, 1342, {C(WIZ, 3, 14)}},
      {1664, 6260, {C(WIZ, 3, 46)}},
      {103, 1045, {C(DLG, 2, 103), C(UPD, 0)}},
      {103, 6404, {C(DLG, 2, 103), C(UPD, 0)}},
      {103, 6405, {C(DLG, 2, 103), C(UPD, 0)}},
      {103, 6872, {C(DLG, 2, 103), C(UPD, 0)}},
  };
  for (const auto& c : cases) {
    // The value is set to 2 before each message so a route that writes the field cannot change
    // what the next message sees.
    kit::DialogRef{c.dialog}.put_integer(c.field, 2);
    calls().clear();
    inside(c.dialog, c.field);
    EXPECT_EQ(calls(), c.calls) << "inside field " << c.field;
    kit::DialogRef{c.dialog}.put_integer(c.field, 2);
    calls().clear();
    typed_and_left(c.dialog, c.field);
    EXPECT_EQ(calls(), c.calls) << "leaving field " << c.field;
    // Only fields 1087, 1342 and 6260 have a leaving route that calls handlers, so a plain leave
    // after the arrows repeats their calls; for every other field it routes nothing.
    const bool own_route = c.field == 1087 || c.field == 1342 || c.field == 6260;
    calls().clear();
    leaving(c.dialog, c.field);
    EXPECT_EQ(calls(), own_route ? c.calls : std::vector<Call>{}) << "leaving field " << c.field << " after arrows";
  }
}

// A number typed into a spin that its route limits to a count is held to that count by the kit: refused
// with one box naming 1 to the count, no leave message, the click that left it dropped. The arrows keep
// the route's limit.
TEST_F(Routing, ATypedNumberBeyondTheCountIsRefused) {
  // Lets the kit ask app for a spin's count, so a typed number beyond it is refused by the kit
  // before any route sees it.
  shell::follow_typed_counts(app);
  // Field messages are enabled so the kit queues leave messages for run() to route.
  kit::enable_messages(kit::msg_field, true);
  const kit::DialogRef d{120};
  d.show();
  for (int f : {1600, 1601}) d.set_field_state(f, kit::fs_enabled);  // as with tools
  // Field 1595 holds the count for spin 1600, so its limit is 2; field 1609 has no count and gives
  // nullopt.
  d.put_integer(1595, 2);
  d.put_integer(1600, 2);
  EXPECT_EQ(shell::typed_count_limit(app, 120, 1600), 2);
  EXPECT_EQ(shell::typed_count_limit(app, 120, 1609), std::nullopt);
  // Counts read in another dialog than the spin's, from the case, and an empty set (1 at least).
  kit::DialogRef{111}.put_integer(1356, 4);
  EXPECT_EQ(shell::typed_count_limit(app, 1664, 6260), 4);
  kit::DialogRef{6051}.put_integer(6099, 0);
  // A count of 0 in field 6099 still gives 1, and the answer 5 queued for case_count wins over the
  // field.
  EXPECT_EQ(shell::typed_count_limit(app, 6051, 6097), 1);
  shell_test::answers().push_back({Handler::case_count, 5});
  EXPECT_EQ(shell::typed_count_limit(app, 6051, 6097), 5);
  EXPECT_EQ(kit::current_dialog(), 0);  // asking changes no current dialog

  // Lets the headless kit turn typed text and clicks into messages, then drains the queue and
  // routes field and button messages as the main loop would.
  auto run = [this] {
    kit::headless::idle(1);
    for (kit::Message m = kit::poll_message(); m.type != kit::msg_none; m = kit::poll_message()) {
      if (m.type == kit::msg_field) shell::route_field_change(app, m);
      if (m.type == kit::msg_button) shell::route_push_button(app, m);
    }
  };
  calls().clear();
  // 3 is above the count 2: the kit shows one box, keeps 2, sends no leave message and drops the
  // click on 1601, so no handler runs.
  kit::headless::type_text(120, 1600, "3");
  kit::headless::click(120, 1601);  // "Delete tool"
  run();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(d.get_integer(1600), 2);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].title, "Value out of range");
  EXPECT_EQ(kit::headless::boxes()[0].text,
            "The value typed for \"Active tool\" is out of range: enter a number from 1 to 2.\n"
            "The field keeps its previous value.");
  // Within the count: the tool is selected, then the button acts.
  kit::headless::type_text(120, 1600, "1");
  kit::headless::click(120, 1601);
  run();
  EXPECT_EQ(calls(), (std::vector<Call>{C(WIZ, 5, 21), C(WIZ, 5, 26)}));
  EXPECT_EQ(kit::headless::boxes().size(), 1u);
  // The arrows go one beyond the count and are put back by the route.
  calls().clear();
  // The arrows step 2 to 3, beyond the count; the kit lets it through and the route puts it back
  // to 2 with no call and no box, so the arrows keep the route's limit.
  d.put_integer(1600, 2);
  kit::headless::step_spin(120, 1600, 1);
  run();
  EXPECT_EQ(d.get_integer(1600), 2);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(kit::headless::boxes().size(), 1u);
}

TEST_F(Routing, FieldChangeKindsAndDialogs) {
  // A click inside "Include damage criterion" routes nothing; leaving it calls wizard 76.
  inside(6112, 6487);
  EXPECT_TRUE(calls().empty());
  leaving(6112, 6487);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 76)});

  // 6632 is routed from wizard step 5 only, not from the Preferences.
  calls().clear();
  // Field 6632 is routed only when the message comes from dialog 1666; the same field left on
  // dialog 1674 calls nothing.
  leaving(1674, 6632);
  EXPECT_TRUE(calls().empty());
  leaving(1666, 6632);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 52)});

  // Leaving z takes the route of x and y.
  calls().clear();
  // 6370's leaving route is NOD 13, as for fields 6368 and 6369, and 6655's is NOD 14, as for 6653
  // and 6654.
  leaving(1665, 6370);
  leaving(1665, 6655);
  EXPECT_EQ(calls(), (std::vector<Call>{C(NOD, 13), C(NOD, 14)}));

  // The block count: newest block edited, with the fit request raised around the calls.
  kit::DialogRef{110}.put_integer(1086, 4);
  calls().clear();
  inside(110, 1086);
  EXPECT_EQ(kit::DialogRef{110}.get_integer(1087), 4);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 2), C(BLK, 1), C(BLK, 2), C(BLK, 4)}));
  EXPECT_EQ(calls()[0].fit_view_request, 1);
  EXPECT_EQ(app.program.fit_view_request, 0);

  // The coordinate system goes to the fill as its second argument.
  kit::DialogRef{110}.put_radio(1311);
  calls().clear();
  inside(110, 1311);
  EXPECT_EQ(calls(), (std::vector<Call>{C(BLK, 2), C(BLK, 1, 2)}));
}

// Leaving coordinate field 1315 of dialog 110 puts the value in range: 12000 and -12000 become
// 9999 and -9999, 9999.5 and 9999.99 stay as typed, text that is not a number reads back as 0, and
// no handler is called.
TEST_F(Routing, BlockCoordinateRangeCheck) {
  const kit::DialogRef d{110};
  struct Case {
    const char* typed;
    double shown;
  };
  for (const Case& c : std::vector<Case>{
           {"12000", 9999.0}, {"-12000", -9999.0}, {"9999.5", 9999.5}, {"9999.99", 9999.99}, {"x", 0.0}, {"5", 5.0}}) {
    kit::select_dialog(110);
    d.put_string(1315, c.typed);
    leaving(110, 1315);
    // value_or(-1) makes an unreadable field fail the comparison with 0, so the "x" case really
    // reads back 0.
    EXPECT_NEAR(d.get_real(1315).value_or(-1), c.shown, 0.001) << c.typed;
  }
  EXPECT_TRUE(calls().empty());
}

// Slider positions map to text with two decimals up to 249 and one decimal from 250; 249 gives
// "1.00" and 250 gives "1.0".
TEST(SliderText, ShowsTheSurfaceCondition) {
  struct Case {
    int t;
    const char* text;
  };
  for (const Case& c :
       std::vector<Case>{{0, "0.10"}, {100, "0.46"}, {249, "1.00"}, {250, "1.0"}, {300, "2.8"}, {500, "10.0"}})
    EXPECT_EQ(shell::slider_text(c.t), c.text) << c.t;
}

TEST_F(Routing, DialogFieldLogic) {
  const kit::DialogRef o{101};
  // "Cut" enables the nine points and "Flip normal", and clears the mirrors.
  o.put_check(1060, 1);
  app.display.mirror_xy = 1;
  o.put_check(1035, 1);
  inside(101, 1035);
  EXPECT_EQ(o.field_state(1046), kit::fs_enabled);
  EXPECT_EQ(o.field_state(1032), kit::fs_enabled);
  EXPECT_EQ(o.get_check(1060), 0);
  EXPECT_EQ(app.display.mirror_xy, 0);
  // A mirror clears "Cut" and disables the ten controls.
  o.put_check(1061, 1);
  inside(101, 1061);
  EXPECT_EQ(app.display.mirror_yz, 1);
  EXPECT_EQ(o.get_check(1035), 0);
  EXPECT_EQ(o.field_state(1071), kit::fs_disabled);
  // Clearing the last mirror leaves "Cut" as it is.
  o.put_check(1035, 1);
  o.put_check(1061, 0);
  inside(101, 1061);
  EXPECT_EQ(o.get_check(1035), 1);

  // Exclusive cooling boxes.
  const kit::DialogRef s{111};
  // Checking 6382 clears 6383 and calls wizard 3 with 45 then 14; clearing 6382 leaves 6383
  // checked.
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
  kit::DialogRef{6112}.put_check(6462, 1);
  calls().clear();
  inside(6112, 6462);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 376);
  EXPECT_EQ(kit::model::find_dialog(6112)->title,
            "Input Wizard Step 6:  Define Simulation Parameters - and Weld Strength Testing");
  EXPECT_EQ(app.loop.weld_strength_testing_on, 1);
  EXPECT_EQ(calls(), std::vector<Call>{C(WIZ, 71)});
  kit::DialogRef{6112}.put_check(6462, 0);
  inside(6112, 6462);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 232);

  // The weld-phase save interval is copied into the other phases.
  kit::DialogRef{6112}.put_real(6132, 7.0);
  leaving(6112, 6132);
  EXPECT_EQ(kit::DialogRef{6112}.get_real(6135), 7.0);

  // Symmetry of the surface page redraws only a shown, non-rectangular box.
  const kit::DialogRef c{112};
  // With radio 1545 chosen and 6084 checked, a change in field 1504 calls nothing; with radio 1546
  // the same change calls SRF 10.
  c.put_radio(1545);
  c.put_check(6084, 1);
  calls().clear();
  inside(112, 1504);
  EXPECT_TRUE(calls().empty());
  c.put_radio(1546);
  inside(112, 1504);
  EXPECT_EQ(calls(), std::vector<Call>{C(SRF, 10)});

  // "Manual" reference point: checked enables the fields, cleared makes them read-only and redraws.
  const kit::DialogRef r{1666};
  // Checking 6736 enables field 6731 without a call; clearing it makes 6731 read-only and calls
  // wizard 88 then 52.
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

// Every push button whose route is a plain sequence of handler calls, row by row as the dialogs' buttons
// are documented (dialog, button, calls in order). Dialog selections and hides call nothing.
TEST_F(Routing, EveryPlainButtonRouteCallsItsHandlersInOrder) {
  // PATHS keeps the library_paths rows as short as the other rows.
  constexpr Handler PATHS = Handler::library_paths;
  (void)PATHS;
  struct Case {
    int dialog, id;
    std::vector<Call> expected;
  };
  // An empty list marks a button whose route hides or selects a dialog without calling any
  // handler.
  const std::vector<Case> cases = {
      {6001, 6012, {C(WIZ, 2)}},
      {6001, 6014, {C(WIZ, 16)}},
      {111, 1343, {C(WIZ, 3, 3)}},
      {111, 1548, {C(WIZ, 20)}},
      {111, 6252, {C(WIZ, 36)}},
      {111, 6016, {C(WIZ, 15)}},
      {111, 1584, {C(WIZ, 3, 12)}},
      {111, 6269, {C(WIZ, 3, 37)}},
      {111, 6882, {C(WIZ, 3, 81)}},
      {111, 6883, {C(WIZ, 3, 82)}},
      {111, 6884, {C(WIZ, 3, 83)}},
      {111, 1082, {C(WIZ, 3, 27)}},
      {111, 1436, {C(WIZ, 3, 28)}},
      {111, 1460, {C(WIZ, 3, 29)}},
      {111, 1570, {C(WIZ, 3, 10), C(WIZ, 3, 14)}},
      {111, 1571, {C(WIZ, 3, 11), C(WIZ, 3, 14)}},
      {111, 6572, {C(WIZ, 79)}},
      {111, 6573, {C(WIZ, 83)}},
      {111, 6061, {C(WIZ, 16)}},
      {111, 6062, {C(WIZ, 17)}},
      {111, 1585, {C(WIZ, 4)}},
      {1656, 6044, {C(WIZ, 22)}},
      {1661, 6179, {C(WIZ, 3, 8)}},
      {1661, 6180, {C(WIZ, 3, 9)}},
      {1664, 6253, {C(WIZ, 39)}},
      {1664, 6254, {C(WIZ, 37)}},
      {1664, 6255, {C(WIZ, 38)}},
      {120, 6874, {C(WIZ, 5, 76)}},
      {120, 6875, {C(WIZ, 5, 77)}},
      {120, 6876, {C(WIZ, 5, 78)}},
      {120, 6877, {C(WIZ, 5, 79)}},
      {120, 1598, {C(WIZ, 5, 20)}},
      {120, 6878, {C(WIZ, 5, 80)}},
      {120, 1601, {C(WIZ, 5, 26)}},
      {120, 1621, {C(WIZ, 5, 25)}},
      {120, 6273, {C(WIZ, 5, 51)}},
      {120, 6274, {C(WIZ, 5, 53)}},
      {120, 6275, {C(WIZ, 5, 54)}},
      {120, 6276, {C(WIZ, 5, 55)}},
      {120, 6277, {C(WIZ, 5, 56)}},
      {120, 6187, {C(WIZ, 5, 38)}},
      {120, 6188, {C(WIZ, 5, 39)}},
      {120, 1631, {C(WIZ, 5, 24)}},
      {120, 1630, {C(WIZ, 5, 22)}},
      {120, 6055, {C(WIZ, 16)}},
      {120, 1634, {C(WIZ, 6)}},
      {120, 1636, {C(WIZ, 7)}},
      {6051, 6096, {C(WIZ, 73)}},
      {6051, 6326, {C(WIZ, 63)}},
      {6051, 6052, {C(WIZ, 16)}},
      {6051, 6053, {C(WIZ, 18)}},
      {6051, 6054, {C(WIZ, 12)}},
      {1666, 6041, {C(WIZ, 54)}},
      {1666, 6047, {C(WIZ, 56)}},
      {1666, 6286, {C(WIZ, 46)}},
      {1666, 6319, {C(WIZ, 47)}},
      {1666, 6301, {C(WIZ, 49)}},
      {1666, 6302, {C(WIZ, 50)}},
      {1666, 6303, {C(WIZ, 51)}},
      {1666, 6284, {C(WIZ, 16)}},
      {1666, 6285, {C(WIZ, 19)}},
      {1666, 6282, {C(WIZ, 43)}},
      {6112, 6421, {C(WIZ, 64)}},
      {6112, 6422, {C(WIZ, 65)}},
      {6112, 6423, {C(WIZ, 66)}},
      {6112, 6424, {C(WIZ, 67)}},
      {6112, 6425, {C(WIZ, 68)}},
      {6112, 6426, {C(WIZ, 69)}},
      {6112, 6427, {C(WIZ, 41)}},
      {6112, 6113, {C(WIZ, 16)}},
      {6112, 6114, {C(WIZ, 44)}},
      {6112, 6115, {C(WIZ, 13)}},
      {1658, 6019, {C(LIB, 9)}},
      {1658, 6021, {C(LIB, 10)}},
      {1658, 6017, {C(LIB, 7)}},
      {1658, 6018, {C(LIB, 8)}},
      {1658, 6198, {C(LIB, 21)}},
      {1658, 6197, {C(LIB, 22)}},
      {1658, 6488, {C(LIB, 43)}},
      {1658, 6388, {C(LIB, 34)}},
      {1658, 6890, {C(LIB, 52)}},
      {1658, 6159, {C(LIB, 6)}},
      {1658, 6389, {C(LIB, 28)}},
      {1658, 6022, {C(LIB, 2)}},
      {1659, 6163, {C(LIB, 14)}},
      {1659, 6162, {}},
      {1660, 6167, {C(LIB, 13)}},
      {1660, 6166, {}},
      {1662, 6203, {C(LIB, 23)}},
      {1662, 6202, {}},
      {1663, 6232, {C(LIB, 27)}},
      {1663, 6233, {C(LIB, 25)}},
      {1663, 6234, {C(LIB, 26)}},
      {121, 6172, {C(LIB, 17)}},
      {121, 1644, {C(LIB, 15)}},
      {121, 1643, {C(LIB, 16)}},
      {1667, 6390, {C(LIB, 29)}},
      {1667, 6391, {C(LIB, 30)}},
      {1667, 6392, {C(LIB, 31)}},
      {1667, 6393, {C(LIB, 33)}},
      {1667, 6394, {C(LIB, 32)}},
      {1668, 6406, {C(LIB, 35)}},
      {1668, 6407, {C(LIB, 42)}},
      {1670, 6492, {C(LIB, 44)}},
      {1670, 6489, {C(LIB, 45)}},
      {1670, 6490, {C(LIB, 46)}},
      {1675, 6762, {C(LIB, 50)}},
      {1676, 6794, {C(LIB, 50)}},
      {1675, 6763, {C(LIB, 51)}},
      {1676, 6795, {C(LIB, 51)}},
      {1678, 6907, {C(LIB, 53)}},
      {1678, 6908, {C(LIB, 54)}},
      {1678, 6909, {C(LIB, 55)}},
      {112, 1368, {C(LIB, 19)}},
      {112, 1369, {C(LIB, 20)}},
      {110, 1336, {C(BLK, 2), C(BLK, 4)}},
      {110, 1394, {C(BLK, 2), C(BLK, 12), C(BLK, 1), C(BLK, 4)}},
      {110, 1334, {C(BLK, 2), C(BLK, 3), C(BLK, 8), C(LIB, 11)}},
      {114, 1419, {C(BLK, 14), C(BLK, 15)}},
      {114, 1422, {C(BLK, 14), C(BLK, 3), C(BLK, 8), C(LIB, 12)}},
      {112, 1371, {C(SRF, 2), C(SRF, 9)}},
      {112, 1372, {C(SRF, 2), C(SRF, 4)}},
      {113, 1452, {C(RMS, 2), C(RMS, 9)}},
      {113, 1456, {C(RMS, 2), C(RMS, 4)}},
      {113, 1529, {C(RMS, 2), C(RMS, 23)}},
      {113, 1465, {}},
      {116, 1457, {C(RMS, 14), C(RMS, 21), C(RMS, 15)}},
      {116, 1532, {C(RMS, 14), C(RMS, 17)}},
      {116, 1486, {C(RMS, 14), C(RMS, 18)}},
      {116, 1491, {C(RMS, 14), C(RMS, 20)}},
      {116, 1490, {C(RMS, 14), C(RMS, 19)}},
      {116, 1511, {}},
      {116, 1512, {}},
      {101, 6564, {C(OPT, 3, 101)}},
      {101, 6565, {C(OPT, 4, 101)}},
      {101, 6566, {C(OPT, 5, 101)}},
      {101, 6567, {C(OPT, 6, 101)}},
      {101, 6568, {C(OPT, 7, 101)}},
      {1665, 6372, {C(NOD, 4)}},
      {1665, 6374, {C(NOD, 5)}},
      {1665, 6721, {C(NOD, 16)}},
      {1665, 6864, {C(NOD, 27)}},
      {1665, 6865, {C(NOD, 23)}},
      {1665, 6866, {C(NOD, 24)}},
      {1665, 6868, {C(NOD, 24)}},
      {1665, 6867, {C(NOD, 25)}},
      {1665, 6870, {C(NOD, 25)}},
      {104, 1075, {}},
      {1674, 6656, {C(PREF, 2), C(PREF, 16)}},
      {1674, 6361, {C(PREF, 3)}},
      {1679, 6912, {C(PATHS, 4)}},
      {1679, 6913, {C(PATHS, 5)}},
      {1679, 6914, {C(PATHS, 6)}},
      {1679, 6915, {C(PATHS, 7)}},
      {1679, 6927, {C(PATHS, 8)}},
      {1679, 6916, {C(PATHS, 2)}},
      {1679, 6917, {C(PATHS, 3)}},
      {1669, 6474, {C(BAT, 4)}},
      {1669, 6475, {C(BAT, 5)}},
      {1669, 6476, {C(BAT, 6)}},
      {1669, 6477, {C(BAT, 7)}},
  };
  // Cleared per row so each button is checked on its own calls; the message names both the button
  // and its dialog because some ids appear under more than one dialog.
  for (const auto& c : cases) {
    calls().clear();
    button(c.dialog, c.id);
    EXPECT_EQ(calls(), c.expected) << "button " << c.id << " of dialog " << c.dialog;
  }
}

// Every field whose routes are plain handler calls: the calls for a change inside the field and for the
// focus leaving it (dialog, field, inside, leaving).
TEST_F(Routing, EveryPlainFieldRouteCallsItsHandlersInOrder) {
  // inside and leaving are the calls expected for a change inside the field and for focus leaving
  // it; an empty list means that kind of change routes no call.
  struct Case {
    int dialog, field;
    std::vector<Call> inside, leaving;
  };
  const std::vector<Case> cases = {
      {111, 6023, {C(WIZ, 8)}, {}},
      {111, 6024, {C(WIZ, 9)}, {}},
      {111, 6025, {C(WIZ, 10)}, {}},
      {111, 6026, {C(WIZ, 11)}, {}},
      {111, 6146, {C(WIZ, 75)}, {}},
      {111, 6037, {C(WIZ, 3, 32)}, {}},
      {111, 6038, {C(WIZ, 3, 33)}, {}},
      {111, 6116, {}, {C(WIZ, 3, 31)}},
      {111, 1590, {C(WIZ, 34)}, {}},
      {111, 1591, {C(WIZ, 34)}, {}},
      {111, 1592, {C(WIZ, 34)}, {}},
      {111, 6570, {C(WIZ, 78)}, {}},
      {111, 6588, {}, {C(WIZ, 80)}},
      {111, 6589, {}, {C(WIZ, 80)}},
      {111, 6590, {}, {C(WIZ, 80)}},
      {111, 6591, {}, {C(WIZ, 80)}},
      {111, 6592, {}, {C(WIZ, 80)}},
      {111, 6593, {}, {C(WIZ, 80)}},
      {111, 6594, {}, {C(WIZ, 80)}},
      {111, 6595, {}, {C(WIZ, 80)}},
      {111, 6604, {}, {C(WIZ, 80)}},
      {111, 6597, {C(WIZ, 82)}, {}},
      {111, 6598, {C(WIZ, 82)}, {}},
      {111, 6627, {C(WIZ, 84)}, {}},
      {111, 6628, {C(WIZ, 84)}, {}},
      {120, 6345, {C(WIZ, 33)}, {}},
      {120, 6346, {C(WIZ, 33)}, {}},
      {120, 6798, {C(WIZ, 33)}, {}},
      {120, 6095, {C(WIZ, 27)}, {}},
      {120, 6147, {C(WIZ, 27)}, {}},
      {120, 6800, {C(WIZ, 27)}, {}},
      {6051, 6231, {C(WIZ, 35)}, {}},
      {6051, 6208, {C(WIZ, 57)}, {}},
      {6051, 6209, {C(WIZ, 57)}, {}},
      {6051, 6104, {C(WIZ, 30)}, {C(WIZ, 30)}},
      {6051, 6105, {C(WIZ, 30)}, {C(WIZ, 30)}},
      {6051, 6106, {C(WIZ, 30)}, {C(WIZ, 30)}},
      {6051, 6107, {C(WIZ, 30)}, {C(WIZ, 30)}},
      {6051, 6219, {C(WIZ, 30)}, {C(WIZ, 30)}},
      {6051, 6220, {C(WIZ, 30)}, {C(WIZ, 30)}},
      {6051, 6221, {C(WIZ, 77)}, {C(WIZ, 77)}},
      {6051, 6222, {C(WIZ, 77)}, {C(WIZ, 77)}},
      {6051, 6223, {C(WIZ, 31)}, {C(WIZ, 31)}},
      {6051, 6103, {C(WIZ, 85)}, {C(WIZ, 85)}},
      {6051, 6094, {C(WIZ, 28)}, {C(WIZ, 28)}},
      {6051, 6335, {C(WIZ, 61)}, {}},
      {6051, 6336, {C(WIZ, 61)}, {}},
      {6051, 6337, {C(WIZ, 62)}, {}},
      {6051, 6329, {C(WIZ, 59)}, {C(WIZ, 59)}},
      {6051, 6342, {C(WIZ, 58)}, {C(WIZ, 58)}},
      {6051, 6343, {C(WIZ, 58)}, {C(WIZ, 58)}},
      {6051, 6344, {C(WIZ, 58)}, {C(WIZ, 58)}},
      {1666, 6283, {C(WIZ, 45)}, {}},
      {1666, 6632, {}, {C(WIZ, 52)}},
      {1666, 6633, {}, {C(WIZ, 52)}},
      {1666, 6731, {}, {C(WIZ, 52)}},
      {1666, 6849, {}, {C(WIZ, 52)}},
      {1666, 6311, {C(WIZ, 53)}, {}},
      {1666, 6312, {C(WIZ, 53)}, {}},
      {1666, 6313, {C(WIZ, 53)}, {}},
      {6112, 6155, {C(WIZ, 24)}, {}},
      {6112, 6156, {C(WIZ, 24)}, {}},
      {6112, 6449, {}, {C(WIZ, 70)}},
      {6112, 6450, {}, {C(WIZ, 70)}},
      {6112, 6451, {}, {C(WIZ, 70)}},
      {6112, 6452, {}, {C(WIZ, 70)}},
      {6112, 6453, {}, {C(WIZ, 70)}},
      {6112, 6454, {}, {C(WIZ, 70)}},
      {6112, 6455, {}, {C(WIZ, 70)}},
      {6112, 6456, {}, {C(WIZ, 76)}},
      {6112, 6457, {}, {C(WIZ, 76)}},
      {6112, 6458, {}, {C(WIZ, 76)}},
      {6112, 6459, {}, {C(WIZ, 76)}},
      {6112, 6460, {}, {C(WIZ, 76)}},
      {6112, 6487, {}, {C(WIZ, 76)}},
      {1656, 6027, {C(WIZ, 21)}, {}},
      {1656, 6030, {C(WIZ, 21)}, {}},
      {1661, 6177, {C(WIZ, 3, 40)}, {}},
      {1661, 6178, {C(WIZ, 3, 41)}, {}},
      {1661, 6181, {C(WIZ, 3, 42)}, {}},
      {1661, 6182, {C(WIZ, 3, 42)}, {}},
      {1661, 6194, {C(WIZ, 3, 43)}, {}},
      {1661, 6195, {C(WIZ, 3, 43)}, {}},
      {1661, 6196, {C(WIZ, 3, 43)}, {}},
      {1658, 6064, {C(LIB, 4)}, {}},
      {1658, 6068, {C(LIB, 5)}, {}},
      {121, 1638, {C(LIB, 18)}, {C(LIB, 18)}},
      {1663, 6108, {C(LIB, 48)}, {C(LIB, 48)}},
      {1663, 6645, {C(LIB, 48)}, {}},
      {1663, 6646, {C(LIB, 48)}, {}},
      {1663, 6240, {C(LIB, 24)}, {}},
      {1663, 6241, {C(LIB, 24)}, {}},
      {1663, 6242, {C(LIB, 24)}, {}},
      {1663, 6243, {C(LIB, 24)}, {}},
      {1663, 6245, {C(LIB, 24)}, {C(LIB, 24)}},
      {1663, 6247, {C(LIB, 24)}, {C(LIB, 24)}},
      {1663, 6237, {}, {C(LIB, 24)}},
      {1668, 6409, {C(LIB, 36)}, {C(LIB, 36)}},
      {1668, 6410, {C(LIB, 37)}, {C(LIB, 37)}},
      {1668, 6411, {C(LIB, 38)}, {C(LIB, 38)}},
      {1668, 6412, {C(LIB, 39)}, {C(LIB, 39)}},
      {1668, 6413, {C(LIB, 40)}, {C(LIB, 40)}},
      {1668, 6414, {C(LIB, 41)}, {C(LIB, 41)}},
      {1670, 6493, {C(LIB, 47)}, {}},
      {1670, 6494, {C(LIB, 47)}, {}},
      {1670, 6503, {}, {C(LIB, 47)}},
      {1670, 6504, {}, {C(LIB, 47)}},
      {1670, 6505, {}, {C(LIB, 47)}},
      {1670, 6506, {}, {C(LIB, 47)}},
      {1670, 6507, {}, {C(LIB, 47)}},
      {1670, 6508, {}, {C(LIB, 47)}},
      {1670, 6509, {}, {C(LIB, 47)}},
      {1678, 6892, {C(LIB, 56)}, {}},
      {1678, 6893, {C(LIB, 56)}, {}},
      {1678, 6900, {}, {C(LIB, 56)}},
      {1678, 6901, {}, {C(LIB, 56)}},
      {1678, 6902, {}, {C(LIB, 56)}},
      {1678, 6903, {}, {C(LIB, 56)}},
      {1678, 6904, {}, {C(LIB, 56)}},
      {1678, 6905, {}, {C(LIB, 56)}},
      {1678, 6906, {}, {C(LIB, 56)}},
      {1678, 6910, {C(LIB, 57)}, {}},
      {1675, 6742, {C(LIB, 49)}, {}},
      {1676, 6780, {C(LIB, 49)}, {}},
      {112, 1388, {C(SRF, 2), C(SRF, 10)}, {}},
      {112, 1389, {C(SRF, 2), C(SRF, 11)}, {}},
      {112, 1545, {C(SRF, 10)}, {}},
      {112, 1546, {C(SRF, 10)}, {}},
      {112, 1547, {C(SRF, 10)}, {}},
      {112, 6084, {C(SRF, 10)}, {}},
      {112, 6512, {C(SRF, 10)}, {}},
      {112, 6513, {C(SRF, 10)}, {}},
      {112, 6520, {C(SRF, 10)}, {C(SRF, 10)}},
      {112, 6521, {C(SRF, 10)}, {C(SRF, 10)}},
      {112, 6522, {C(SRF, 10)}, {C(SRF, 10)}},
      {112, 6523, {C(SRF, 10)}, {C(SRF, 10)}},
      {112, 6524, {C(SRF, 10)}, {C(SRF, 10)}},
      {112, 6525, {C(SRF, 10)}, {C(SRF, 10)}},
      {112, 6526, {C(SRF, 10)}, {C(SRF, 10)}},
      {113, 1480, {C(RMS, 2), C(RMS, 10)}, {}},
      {113, 1481, {C(RMS, 2), C(RMS, 11)}, {}},
      {113, 1531, {C(RMS, 2), C(RMS, 22), C(RMS, 10)}, {C(RMS, 2), C(RMS, 22), C(RMS, 10)}},
      {116, 1508, {C(RMS, 14), C(RMS, 16)}, {}},
      {116, 1509, {C(RMS, 14), C(RMS, 15)}, {}},
      {1665, 6359, {C(NOD, 17)}, {}},
      {1665, 6366, {C(NOD, 17)}, {}},
      {1665, 6365, {C(NOD, 2)}, {C(NOD, 2)}},
      {1665, 6367, {}, {C(NOD, 3)}},
      {1665, 6651, {C(NOD, 15)}, {}},
      {1665, 6652, {C(NOD, 15)}, {}},
      {1665, 6368, {}, {C(NOD, 13)}},
      {1665, 6369, {}, {C(NOD, 13)}},
      {1665, 6653, {}, {C(NOD, 14)}},
      {1665, 6654, {}, {C(NOD, 14)}},
      {1665, 6376, {C(NOD, 9)}, {}},
      {1665, 6377, {C(NOD, 10)}, {}},
      {1665, 6553, {C(NOD, 11)}, {}},
      {1665, 6375, {C(NOD, 12)}, {}},
      {1665, 6861, {C(NOD, 19)}, {C(NOD, 19)}},
      {1665, 6862, {C(NOD, 19)}, {C(NOD, 19)}},
      {1665, 6859, {}, {C(NOD, 21)}},
      {1665, 6860, {}, {C(NOD, 20)}},
      {1665, 6863, {C(NOD, 22)}, {}},
      {1665, 6871, {C(NOD, 26)}, {}},
      {1669, 6472, {C(BAT, 8)}, {}},
      {1674, 6665, {C(PREF, 5)}, {}},
      {1674, 6666, {C(PREF, 6)}, {}},
      {1674, 6672, {}, {C(PREF, 4)}},
      {1674, 6667, {C(PREF, 8)}, {}},
      {1674, 6668, {C(PREF, 9)}, {}},
      {1674, 6673, {}, {C(PREF, 7)}},
      {1674, 6669, {C(PREF, 11)}, {}},
      {1674, 6670, {C(PREF, 12)}, {}},
      {1674, 6674, {}, {C(PREF, 10)}},
      {1674, 6681, {C(PREF, 13)}, {}},
      {1674, 6682, {C(PREF, 13)}, {}},
      {1674, 6708, {}, {C(PREF, 18)}},
      {1674, 6709, {}, {C(PREF, 18)}},
      {1674, 6710, {}, {C(PREF, 18)}},
      {1674, 6711, {}, {C(PREF, 18)}},
      {1674, 6712, {}, {C(PREF, 18)}},
      {1674, 6713, {}, {C(PREF, 17)}},
      {1674, 6677, {}, {C(PREF, 15)}},
  };
  // Each field gets both messages with calls() cleared between them, so the leaving expectation
  // never includes the inside calls.
  for (const auto& c : cases) {
    calls().clear();
    inside(c.dialog, c.field);
    EXPECT_EQ(calls(), c.inside) << "inside field " << c.field << " of dialog " << c.dialog;
    calls().clear();
    leaving(c.dialog, c.field);
    EXPECT_EQ(calls(), c.leaving) << "leaving field " << c.field << " of dialog " << c.dialog;
  }
}

// The main-menu commands that go straight to a handler, with the word the handler reads (wizard_action or
// handler_action, -1 where none is set), and the 40 result distributions.
TEST_F(Routing, EveryPlainMenuCommandReachesItsHandler) {
  // Each case is a menu id, the single call it must make, and the state word the call must see.
  struct Case {
    int id;
    Call expected;
    int word;  // wizard_action for the wizard, handler_action for the others; -1: not checked
  };
  const std::vector<Case> cases = {
      {6149, C(WIZ, 1), 1},
      {6150, C(WIZ, 23), 23},
      {40019, C(WIZ, 26), 26},
      {6463, C(BAT, 1), 1},
      {6464, C(BAT, 2), 2},
      {6479, C(Handler::curves_csv_export, 0), -1},
      {6650, C(Handler::gid_export, 0), -1},
      {6013, C(WIZ, 14), 14},
      {6465, C(BAT, 3), 3},
      {6717, C(PREF, 1), 1},
      {40020, C(SIM, 1), -1},
      {40012, C(SIM, 2), -1},
      {40025, C(SIM, 3), -1},
      {6467, C(BAT, 9), 9},
      {6468, C(BAT, 10), 10},
      {6469, C(BAT, 11), 11},
      {40086, C(Handler::process_curves_view, 0), -1},
      {40030, C(Handler::mesh_view, 0), -1},
      {6801, C(DIST, 1), 1},
      {6378, C(Handler::view_frame, 1), 1},
      {6379, C(Handler::view_frame, 2), 2},
      {6911, C(Handler::library_paths, 1), 1},
  };
  for (const auto& c : cases) {
    // Both words are reset to 0 so that a value left by the previous case cannot satisfy this
    // one's check.
    app.loop.wizard_action = app.loop.handler_action = 0;
    calls().clear();
    menu(c.id);
    ASSERT_EQ(calls().size(), 1u) << "menu " << c.id;
    EXPECT_EQ(calls()[0], c.expected) << "menu " << c.id;
    if (c.word >= 0) {
      EXPECT_EQ(c.expected.h == WIZ ? calls()[0].wizard_action : calls()[0].handler_action, c.word) << "menu " << c.id;
    }
    // For the simulation commands run_mode must equal the action: 40020, 40012 and 40025 set 1, 2
    // and 3.
    if (c.expected.h == SIM) {
      EXPECT_EQ(app.loop.run_mode, c.expected.action);
    }
  }
  // The two library commands open the library with its kind and operation 1.
  for (const auto& [id, kind] : std::vector<std::pair<int, int>>{{40060, 1}, {40002, 2}}) {
    // 40060 passes kind 1 and 40002 kind 2 as the second argument of library action 1; both set
    // curve_selection to 1.
    calls().clear();
    menu(id);
    EXPECT_EQ(calls(), std::vector<Call>{C(LIB, 1, kind)}) << "menu " << id;
    EXPECT_EQ(app.loop.curve_selection, 1);
  }

  // 11 single ids plus the five ranges of 3, 3, 8, 7 and 8 ids, 29 in all, make the 40 counted in
  // RouteTables.
  std::vector<int> distributions = {40003, 40084, 40069, 40068, 6638, 6639, 6640, 6641, 6642, 6643, 6644};
  // Velocity, force, stress, strain and strain-rate submenus.
  for (const auto& [first, last] :
       std::vector<std::pair<int, int>>{{40070, 40072}, {40073, 40075}, {40031, 40038}, {40061, 40067}, {40076, 40083}})
    for (int id = first; id <= last; ++id) distributions.push_back(id);
  // Asserted so that a wrong range ends the test here instead of checking the wrong set of
  // commands.
  ASSERT_EQ(distributions.size(), 40u);
  for (int id : distributions) {
    // colour_scale_mode is set to 2 before each command, so the expected 1 can only come from that
    // command's own route.
    app.loop.colour_scale_mode = 2;
    calls().clear();
    menu(id);
    EXPECT_EQ(calls(), std::vector<Call>{C(Handler::result_field_view, 0)}) << "menu " << id;
    EXPECT_EQ(app.result_field.command, id);
    EXPECT_EQ(app.loop.colour_scale_mode, 1);
  }
}

}  // namespace
