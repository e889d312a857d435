// The wizard's road from the menus, headless, in a program folder with the sample databases: New
// data file, step 1 typed, Next up to step 6 and Finish write the case files; Open of a case
// without results brings up step 1 through the queued Edit, and Cancel writes nothing. Also the
// case commands' own paths: New cancelled, a machine database of a wrong version, Edit of a case
// whose model file is damaged, a data file without naming codes, and the editor's slot taking the
// place of the stand-in.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>
#include <sstream>

#include "casefiles/casefiles.hpp"
#include "casefiles/input_file_reader.hpp"
#include "formats/machine_database.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/model.hpp"
#include "kit/scene.hpp"
#include "model_case.hpp"
#include "scenario/program.hpp"
#include "shell/routing.hpp"
#include "sysio/atomic_file.hpp"

namespace {

std::string golden(const std::string& name) {
  std::ifstream in(std::string(KALVEN_WIZARD_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A new case's model is empty, and the editor disables "Next >" of step 2 until an object is added
// (the first object added enables it). The wizard's road is driven here without objects, so the
// button is enabled as the first object would enable it, after checking that it starts disabled.
void leave_empty_step_2(scenario::Program& p) {
  EXPECT_EQ(p.field(111, 1585).state, kit::fs_disabled);
  kit::DialogRef{111}.set_field_state(1585, kit::fs_enabled);
  p.click(111, 1585);
}

// Record 3 of a data file: its own path in a 256-character field after one blank.
std::string path_record(const std::string& path) { return " " + path + std::string(256 - path.size(), ' ') + "\r\n"; }

TEST(WizardScenario, NewStepsFinishThenOpenAndCancel) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/road.i3d"));
  p.menu(6149);
  ASSERT_EQ(p.app().loop.case_open, 1);
  EXPECT_TRUE(p.shown(6001));
  EXPECT_EQ(p.text(6001, 6005), "Problem_ID_name");
  EXPECT_EQ(p.text(6001, 6004), p.path("Work/road.i3d"));

  p.type(6001, 6005, "  Cross tension");
  p.type(6001, 6006, "two sheets, one spot");
  p.click(6001, 6601);
  p.click(6001, 6012);
  EXPECT_TRUE(p.shown(111));
  EXPECT_TRUE(p.exists("Work/road.i3d"));
  EXPECT_FALSE(p.exists("Work/road.dat"));
  leave_empty_step_2(p);
  EXPECT_TRUE(p.shown(120));
  EXPECT_TRUE(p.exists("Work/road.dat"));
  EXPECT_TRUE(p.exists("Work/road_initial.r3d"));
  EXPECT_EQ(p.field(120, 1636).state, kit::fs_disabled);       // no tool yet
  kit::DialogRef{120}.set_field_state(1636, kit::fs_enabled);  // as after a tool was added
  p.click(120, 1636);
  EXPECT_TRUE(p.menu_enabled(40020));
  EXPECT_TRUE(p.shown(6051));
  p.click(6051, 6054);
  EXPECT_TRUE(p.shown(1666));
  p.click(1666, 6282);
  EXPECT_TRUE(p.shown(6112));
  p.click(6112, 6115);
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_TRUE(p.boxes().empty());

  // The data file as Finish leaves it; record 3 is the file's own path.
  std::string expected = golden("road.i3d");
  const std::string marker = " <data file>\r\n";
  const std::size_t at = expected.find(marker);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, marker.size(), path_record(p.path("Work/road.i3d")));
  EXPECT_EQ(p.read_file("Work/road.i3d"), expected);

  for (int d : {6001, 111, 120, 6051, 1666, 6112}) EXPECT_FALSE(p.shown(d)) << d;
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + p.path("Work/road.i3d"));
  EXPECT_TRUE(p.menu_enabled(40025));
  EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (0)...");
  EXPECT_EQ(p.app().loop.view_mode, shell::ViewMode::main_view);
  EXPECT_EQ(p.app().case_data.header.problem_name, "Problem_ID_name");  // a new case in memory
  EXPECT_EQ(p.app().case_data.simulation_type, 1);

  // Open of the case, which has no results: the queued Edit shows its header in step 1.
  const std::string data_bytes = p.read_file("Work/road.i3d");
  const std::string model_bytes = p.read_file("Work/road.dat");
  p.answer_file(p.path("Work/road.i3d"));
  p.menu(6150);
  EXPECT_TRUE(p.shown(6001));
  EXPECT_EQ(p.text(6001, 6005), "Cross tension");
  EXPECT_EQ(p.text(6001, 6006), "two sheets, one spot");
  EXPECT_EQ(p.field(6001, 6601).value, 1);
  EXPECT_EQ(p.app().case_data.case_origin, 2);
  EXPECT_EQ(p.app().loop.queued_command, 0);

  // Cancel writes nothing and leaves a new case.
  p.type(6001, 6005, "not kept");
  p.click(6001, 6014);
  EXPECT_FALSE(p.shown(6001));
  EXPECT_EQ(p.read_file("Work/road.i3d"), data_bytes);
  EXPECT_EQ(p.read_file("Work/road.dat"), model_bytes);
  EXPECT_EQ(p.app().case_data.header.problem_name, "Problem_ID_name");
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D");  // the case has no object
  EXPECT_FALSE(p.menu_enabled(6013));
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(WizardScenario, NewCancelledAndAMachineDatabaseOfAWrongVersion) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/first.i3d"));
  p.menu(6149);
  p.type(6001, 6005, "First");
  p.click(6001, 6012);  // step 1 written: the case has a data file
  p.click(111, 6061);   // Cancel: the wizard closes (New is held greyed while it is open)
  const std::string title = kit::model::main_window().title;
  const std::string first = p.read_file("Work/first.i3d");

  // Cancel in the file dialog: the case and the title stay.
  p.answer_file(std::nullopt);
  p.menu(6149);
  EXPECT_EQ(p.app().loop.case_open, 0);
  EXPECT_FALSE(p.app().process_curves.panel_on);
  EXPECT_EQ(kit::model::main_window().title, title);
  EXPECT_FALSE(p.shown(6001));
  EXPECT_EQ(p.app().paths.data_file, p.path("Work/first.i3d"));
  EXPECT_EQ(p.read_file("Work/first.i3d"), first);

  // A machine database of an unknown version: one message, then the one-machine table.
  formats::MachineDatabaseContent k;
  k.version = 8.8;
  ASSERT_TRUE(formats::write_machine_database(p.path("Machine.dbs"), k));
  p.answer_file(p.path("Work/second.i3d"));
  p.menu(6149);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "Wrong version of the machine database, MACHINE.DBS");
  EXPECT_EQ(p.boxes()[0].title, "Error when loading database");
  ASSERT_EQ(p.app().case_machines.count, 1);
  EXPECT_EQ(p.app().case_machines.labels(1), "Missing machine database");
  EXPECT_EQ(p.text(6001, 6005), "Problem_ID_name");
}

// While the wizard is open, the commands that would change or replace the open case are greyed; a
// stale wizard never writes another case. When it closes they show what the program asked for
// meanwhile.
TEST(WizardScenario, TheOpenWizardHoldsTheCaseCommands) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/spot.i3d"));
  p.menu(6149);
  p.click(6001, 6012);
  p.click(111, 6061);  // a case on file, wizard closed
  const std::string spot = p.read_file("Work/spot.i3d");
  const int case_commands[] = {6149, 6150, 40019, 6013, 6463, 6464, 6465, 40021, 6466, 40060, 40002};
  EXPECT_TRUE(kit::menu_enabled(6149));
  EXPECT_TRUE(kit::menu_enabled(6150));
  EXPECT_TRUE(kit::menu_enabled(40021));

  p.answer_file(p.path("Work/fresh.i3d"));
  p.menu(6149);
  ASSERT_TRUE(p.shown(6001));
  for (int id : case_commands) EXPECT_FALSE(kit::menu_enabled(id)) << id;
  EXPECT_TRUE(kit::menu_held(40020));  // inside the held Simulation popup
  EXPECT_TRUE(kit::menu_enabled(6717));  // Preferences stay
  EXPECT_THROW(p.menu(6150), kit::headless::ScriptError);

  // A command queued before the hold does nothing: no chooser, no other case.
  const std::size_t choosers = p.choosers().size();
  kit::Message open;
  open.type = kit::msg_menu;
  open.id = 6150;
  shell::route_menu_command(p.app(), open);
  EXPECT_EQ(p.choosers().size(), choosers);
  EXPECT_EQ(p.app().paths.data_file, p.path("Work/fresh.i3d"));

  // The wizard goes on with its own file only.
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111));
  EXPECT_TRUE(p.exists("Work/fresh.i3d"));
  EXPECT_EQ(p.read_file("Work/spot.i3d"), spot);
  for (int id : case_commands) EXPECT_FALSE(kit::menu_enabled(id)) << id;

  // Cancel closes it: the items show the states asked for meanwhile (no object: Edit and Save as greyed).
  p.click(111, 6061);
  EXPECT_TRUE(kit::menu_enabled(6149));
  EXPECT_TRUE(kit::menu_enabled(6150));
  EXPECT_TRUE(kit::menu_enabled(40021));
  EXPECT_TRUE(kit::menu_enabled(40060));
  EXPECT_FALSE(kit::menu_enabled(6013));
  EXPECT_FALSE(kit::menu_enabled(40019));
  EXPECT_FALSE(kit::menu_held(40020));
  EXPECT_EQ(p.read_file("Work/spot.i3d"), spot);
}

// Step 6 refuses values that cannot be physical: a temperature below absolute zero, a time step of 0,
// more processors than the machine has. Each refusal says so once, names the range, and runs nothing:
// the field keeps its value and Finish does not act on the old one.
TEST(WizardScenario, StepSixRefusesValuesThatCannotBePhysical) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/cold.i3d"));
  p.menu(6149);
  p.click(6001, 6012);
  leave_empty_step_2(p);
  kit::DialogRef{120}.set_field_state(1636, kit::fs_enabled);
  p.click(120, 1636);
  p.click(6051, 6054);
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112));
  const std::size_t boxes = p.boxes().size();
  const std::string tail = "\nThe field keeps its previous value.";

  p.type(6112, 6110, "-300");
  p.leave(6112, 6110, 6111);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  EXPECT_EQ(p.boxes().back().title, "Value out of range");
  EXPECT_EQ(p.boxes().back().text,
            "The value typed for \"Room\" is out of range: enter a number from -273.15 to 99999." + tail);
  EXPECT_EQ(p.text(6112, 6110), "20.0");
  p.type(6112, 6111, "-273.15");  // absolute zero itself is taken
  p.leave(6112, 6111, 6110);
  EXPECT_EQ(p.boxes().size(), boxes + 1);

  // A time step of 0 and then Finish: the message, and the wizard stays on step 6 with nothing written.
  const std::string before = p.read_file("Work/cold.i3d");
  p.type(6112, 6125, "0");
  p.click(6112, 6115);
  ASSERT_EQ(p.boxes().size(), boxes + 2);
  EXPECT_EQ(p.boxes().back().text,
            "The value typed for \"Weld time step [ms]\" is out of range: enter a number from 0.001 to 999." + tail);
  EXPECT_TRUE(p.shown(6112));
  EXPECT_EQ(p.read_file("Work/cold.i3d"), before);

  // Processors: up to the count shown beside the field.
  const int count = std::max(p.app().program.processor_count, 1);
  p.type(6112, 6142, std::to_string(count + 1));
  p.leave(6112, 6142, 6110);
  ASSERT_EQ(p.boxes().size(), boxes + 3);
  EXPECT_EQ(p.boxes().back().text, "The value typed for \"No. of processors\" is out of range: enter a number from 1 to " +
                                       std::to_string(count) + "." + tail);
  p.type(6112, 6142, std::to_string(count));
  p.leave(6112, 6142, 6110);
  EXPECT_EQ(p.boxes().size(), boxes + 3);
  p.click(6112, 6115);  // Finish with the values taken
  EXPECT_FALSE(p.shown(6112));
  EXPECT_EQ(p.unanswered(), 3);  // the three messages, OK by default
}

// A text that is no number in a number field of steps 4 and 6 is refused as a value out of range is:
// one message naming the field, the field back at its value, and the button of that gesture (Next,
// Finish) does nothing; the value taken before is what the steps and the data file keep.
TEST(WizardScenario, TextThatIsNoNumberIsRefusedInTheSteps) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/typed.i3d"));
  p.menu(6149);
  p.click(6001, 6012);
  leave_empty_step_2(p);
  kit::DialogRef{120}.set_field_state(1636, kit::fs_enabled);
  p.click(120, 1636);
  ASSERT_TRUE(p.shown(6051));
  const std::string squeeze = p.text(6051, 6104);
  const std::string tail = "\nThe field keeps its previous value.";
  struct Case {
    const char* typed;
    const char* said;
  };
  const Case cases[] = {{"abc", "The text \"abc\" typed"},         {"NaN", "The text \"NaN\" typed"},
                        {"nan", "The text \"nan\" typed"},         {"inf", "The text \"inf\" typed"},
                        {"-Infinity", "The text \"-Infinity\" typed"}, {"", "The field"}};
  std::size_t boxes = p.boxes().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    p.type(6051, 6104, c.typed);
    p.click(6051, 6054);
    EXPECT_TRUE(p.shown(6051));  // Next did nothing
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    boxes = p.boxes().size();
    EXPECT_EQ(p.boxes().back().title, "Not a number");
    EXPECT_EQ(p.boxes().back().text.rfind(c.said, 0), 0u) << p.boxes().back().text;
    EXPECT_NE(p.boxes().back().text.find("\"Squeeze [ms]\""), std::string::npos) << p.boxes().back().text;
    EXPECT_EQ(p.text(6051, 6104), squeeze);
  }
  // A range message names the field as well.
  p.type(6051, 6104, "-1");
  p.click(6051, 6054);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  EXPECT_EQ(p.boxes().back().text,
            "The value typed for \"Squeeze [ms]\" is out of range: enter a number from 0 to 99999." + tail);
  boxes = p.boxes().size();
  // The value taken goes on to step 5 and comes back with Back.
  p.type(6051, 6104, "55");
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666));
  p.click(1666, 6285);
  ASSERT_TRUE(p.shown(6051));
  EXPECT_EQ(p.text(6051, 6104), "55.00");
  p.click(6051, 6054);
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112));

  // Step 6: the weld time step, refused by Enter and by Finish; the data file keeps 1 ms.
  EXPECT_EQ(p.text(6112, 6125), "1.000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    p.type(6112, 6125, c.typed);
    p.click(6112, 6115);
    EXPECT_TRUE(p.shown(6112));
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    boxes = p.boxes().size();
    EXPECT_EQ(p.boxes().back().title, "Not a number");
    EXPECT_NE(p.boxes().back().text.find("\"Weld time step [ms]\""), std::string::npos) << p.boxes().back().text;
    EXPECT_EQ(p.text(6112, 6125), "1.000");
  }
  p.type(6112, 6125, "NaN");
  kit::headless::press_enter(6112);
  p.run();
  EXPECT_TRUE(p.shown(6112));
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  p.click(6112, 6115);  // Finish with the values taken
  EXPECT_FALSE(p.shown(6112));
  core::CaseData read;
  std::int32_t failure = 0;
  casefiles::read_input_file(p.path("Work/typed.i3d"), read, 2500.0f, failure);
  ASSERT_EQ(failure, 0);
  EXPECT_FLOAT_EQ(read.simulation.time_step_weld, 0.001f);
  EXPECT_EQ(p.unanswered(), static_cast<int>(p.boxes().size()));  // every message, OK by default
}

// A new wizard starts step 1 on its first field, also after the last one was cancelled from its Cancel
// button; Escape in a step is its Cancel.
TEST(WizardScenario, StepOneStartsOnItsFirstFieldAndEscapeCancels) {
  scenario::Program p;
  p.start();
  p.answer_file(p.path("Work/keys.i3d"));
  p.menu(6149);
  ASSERT_TRUE(p.shown(6001));
  EXPECT_EQ(kit::model::find_dialog(6001)->focus, 6005);  // "Problem ID name:", past the greyed path
  p.click(6001, 6014);                                     // Cancel
  EXPECT_FALSE(p.shown(6001));
  p.answer_file(p.path("Work/keys.i3d"));
  p.menu(6149);
  ASSERT_TRUE(p.shown(6001));
  EXPECT_EQ(kit::model::find_dialog(6001)->focus, 6005);
  kit::headless::press_escape(6001);
  p.run();
  EXPECT_FALSE(p.shown(6001));
  EXPECT_EQ(p.app().loop.view_mode, shell::ViewMode::main_view);
  // Arrows in the simulation-type group choose as they move.
  p.answer_file(p.path("Work/keys.i3d"));
  p.menu(6149);
  kit::headless::radio_arrow(6001, 6600, true);
  p.run();
  EXPECT_EQ(kit::DialogRef{6001}.get_radio(6600), 2);
  EXPECT_EQ(kit::model::find_dialog(6001)->focus, 6601);
  EXPECT_EQ(p.unanswered(), 0);
}

// A case of three objects on file: the shared full case's data file and a synthetic model file
// whose objects carry naming codes only when asked; a damaged model file when asked.
void write_case(scenario::Program& p, const std::string& stem, bool damaged_model, bool naming_codes = false) {
  model_case::write(p, stem, [&](core::CaseData& c) {
    for (int i = 1; i <= c.objects.object_origin.extent(); ++i) c.objects.object_origin(i) = naming_codes ? 2 : 0;
  });
  if (damaged_model) p.write_file("Work/" + stem + ".dat", "not a model file\r\n");
}

// Cancel (and Finish) give the window back to the ordinary view: without a result on show the model the
// wizard drew does not stay behind as a picture the mouse cannot move.
TEST(WizardScenario, CancelFromTheModelStepLeavesNoStaleModel) {
  scenario::Program p;
  p.start();
  write_case(p, "spot", false);
  p.answer_file(p.path("Work/spot.i3d"));
  p.menu(6150);
  ASSERT_TRUE(p.shown(6001));
  p.click(6001, 6012);  // Next >
  ASSERT_TRUE(p.shown(111));
  EXPECT_EQ(p.app().loop.view_mode, shell::ViewMode::wizard_model);
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  p.click(111, 6061);  // Cancel
  EXPECT_FALSE(p.shown(111));
  EXPECT_EQ(p.app().loop.view_mode, shell::ViewMode::main_view);
  EXPECT_EQ(kit::facet_count(p.scene()), 0);
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(WizardScenario, EditNamesObjectsByKindAndRefusesADamagedModelFile) {
  scenario::Program p;
  p.start();
  write_case(p, "spot", false);
  p.answer_file(p.path("Work/spot.i3d"));
  p.menu(6150);  // no results: Edit follows at once
  ASSERT_TRUE(p.shown(6001));
  const core::ObjectTable& o = p.app().case_data.objects;
  ASSERT_EQ(o.case_object_count, 3);
  // Electrode and workpiece keep their own names, the interface is named by its kind.
  EXPECT_EQ(o.object_origin(1), 1);
  EXPECT_EQ(o.object_origin(2), 1);
  EXPECT_EQ(o.object_origin(3), 2);
  p.click(6001, 6014);

  // A model file that carries naming codes keeps them.
  write_case(p, "named", false, true);
  p.answer_file(p.path("Work/named.i3d"));
  p.menu(6150);
  ASSERT_TRUE(p.shown(6001));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(p.app().case_data.objects.object_origin(i), 2) << i;
  p.click(6001, 6014);

  // The model file is damaged: the editor's message, then the controller's; no step is shown and
  // the data file is not read.
  write_case(p, "bad", true);
  const std::size_t boxes = p.boxes().size();
  p.answer_file(p.path("Work/bad.i3d"));
  p.menu(6150);
  ASSERT_EQ(p.boxes().size(), boxes + 2);
  EXPECT_EQ(p.boxes()[boxes].text,
            "File (*.dat) is damaged or contain inappropriate data\nReading stopped at line 1 of " +
                p.path("Work/bad.dat") + ": a header record cannot be read");
  EXPECT_EQ(p.boxes()[boxes + 1].text, "Data file is damaged and cannot be opened");
  EXPECT_EQ(p.boxes()[boxes + 1].title, "Open data file...");
  EXPECT_FALSE(p.shown(6001));
  EXPECT_EQ(p.app().case_data.objects.case_object_count, 0);
  EXPECT_EQ(p.app().loop.case_open, 1);
  EXPECT_EQ(p.app().paths.data_file, p.path("Work/bad.i3d"));
}

// The model editor's slot, once filled, takes the place of the stand-in: it sees the program's
// words, and its status stops a move.
std::vector<int>& editor_ops() {
  static std::vector<int> ops;
  return ops;
}
int editor_status = 0;
int recording_editor(shell::AppState& app, int op, int) {
  editor_ops().push_back(op);
  if (op == 30) app.loop.view_mode = shell::ViewMode::wizard_model;
  return op == 6 ? editor_status : 0;
}

TEST(WizardScenario, TheEditorSlotIsCalledWhenFilled) {
  editor_ops().clear();
  editor_status = 1;
  scenario::Program p;
  p.app().handlers.fn[static_cast<std::size_t>(shell::Handler::model_editor)] = &recording_editor;
  p.start();
  p.answer_file(p.path("Work/slot.i3d"));
  p.menu(6149);
  p.click(6001, 6012);
  EXPECT_EQ(editor_ops(), (std::vector<int>{5, 7, 1}));
  p.click(111, 1585);  // op 6 fails: step 2 stays
  EXPECT_EQ(editor_ops(), (std::vector<int>{5, 7, 1, 2, 23, 6}));
  EXPECT_TRUE(p.shown(111));
  EXPECT_FALSE(p.exists("Work/slot.dat"));
  editor_status = 0;
  p.click(111, 1585);
  EXPECT_TRUE(p.shown(120));
  EXPECT_EQ(editor_ops().back(), 17);
}

// A new case's data file carries the option words at their places: the contact code of a new case is
// 0, whatever default contact step 6 shows selected (that goes into its own column), and option
// choice 6 is 1 as option word 5 of a new case gives it. Opened again, the case holds the same words.
TEST(WizardScenario, NewCaseContactCodeAndOptionWordsInTheDataFile) {
  struct Case {
    int contact_radio;
    bool prevent_separation;
    int default_contact;
  };
  const Case cases[] = {{6280, false, 1}, {6281, false, 2}, {6280, true, -1}, {6281, true, -2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.default_contact);
    scenario::Program p;
    p.start();
    const std::string path = p.path("Work/contact.i3d");
    p.answer_file(path);
    p.menu(6149);
    p.click(6001, 6602);  // weld strength testing only: step 2 leads to step 6
    p.click(6001, 6012);
    leave_empty_step_2(p);
    ASSERT_TRUE(p.shown(6112));
    EXPECT_EQ(p.field(6112, 6280).value, 1);  // "Sliding" shown selected
    p.click(6112, k.contact_radio);
    if (k.prevent_separation) p.click(6112, 6381);
    p.click(6112, 6115);  // Finish
    ASSERT_FALSE(p.shown(6112));
    const std::string bytes = p.read_file("Work/contact.i3d");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      lines.push_back(bytes.substr(at, end - at));
      at = end == std::string::npos ? bytes.size() : end + 2;
    }
    ASSERT_GT(lines.size(), 10u);
    std::istringstream record_7(lines[6]);
    std::vector<int> v(9);
    for (int& x : v) record_7 >> x;
    EXPECT_EQ(v[4], 0);  // 2 minus option choice 3
    EXPECT_EQ(v[5], 0);  // the contact code
    EXPECT_EQ(v[6], k.default_contact);
    EXPECT_EQ(v[7], 0);  // 2 minus option choice 5
    EXPECT_EQ(v[8], 1);  // option choice 6 minus 1
    std::istringstream record_4(lines[3]), record_8(lines[7]);
    int option_1 = -1;
    record_4 >> option_1;
    EXPECT_EQ(option_1, 0);
    int option_6 = -1, option_8 = -1;
    record_8 >> option_6 >> option_8;
    EXPECT_EQ(option_6, 0);
    EXPECT_EQ(option_8, 0);

    core::CaseData read;
    std::int32_t failure = 0;
    casefiles::read_input_file(path, read, 2500.0f, failure);
    ASSERT_EQ(failure, 0);
    EXPECT_EQ(read.simulation.option_choice, core::SimulationParameters{}.option_choice);
    EXPECT_EQ(read.simulation.option_word_2, 1);
    EXPECT_EQ(read.simulation.default_contact, k.default_contact);
  }
}

// "Start simulation..." finishes first; a case that could not be saved is not simulated.
std::vector<int>& simulation_starts() {
  static std::vector<int> modes;
  return modes;
}
int recording_simulation(shell::AppState& app, int, int) {
  simulation_starts().push_back(app.loop.run_mode);
  return 0;
}

TEST(WizardScenario, StartSimulationOnlyAfterASavedFinish) {
  simulation_starts().clear();
  scenario::Program p;
  p.app().handlers.fn[static_cast<std::size_t>(shell::Handler::simulation)] = &recording_simulation;
  p.start();
  p.answer_file(p.path("Work/test.i3d"));
  p.menu(6149);
  p.click(6001, 6602);  // weld strength testing only: step 2 leads to step 6
  p.click(6001, 6012);
  leave_empty_step_2(p);
  ASSERT_TRUE(p.shown(6112));

  sysio::test_hooks::set_write_faults({0, false, 28});
  p.click(6112, 6199);
  sysio::test_hooks::reset_write_faults();
  EXPECT_TRUE(simulation_starts().empty());
  EXPECT_TRUE(p.shown(6112));
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.app().case_data.simulation_type, 3);  // the case is kept

  p.click(6112, 6199);
  EXPECT_EQ(simulation_starts(), std::vector<int>{3});
  EXPECT_FALSE(p.shown(6112));
  EXPECT_EQ(p.app().case_data.simulation_type, 1);
}

}  // namespace
