// The remesh wizard in the whole program on the headless kit, with fake step programs made of shell
// lines: the control file each step hands over, the boxes of each outcome, the stages of both pages,
// the files left behind, and what a failed step leaves unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "remesh_wizard_fixture.hpp"
#include "shell/handlers.hpp"

namespace {

namespace fs = std::filesystem;
namespace wf = wizard_fixture;
using wf::P1;
using wf::P2;
const char* const restart = "w/case_fem_5.rst";

struct Box {
  std::string title, text;
  int icon = kit::bi_exclamation;
  bool operator==(const Box&) const = default;
};

std::vector<Box> boxes(const scenario::Program& p) {
  std::vector<Box> out;
  for (const auto& b : p.boxes()) out.push_back({b.title, b.text, b.icon});
  return out;
}
void clear_boxes() { kit::headless::clear_records(); }

std::vector<std::string> sent(const scenario::Program& p, const std::string& program) {
  return wf::lines(p.read_file("sent_" + program + ".dat"));
}

int state(int dialog, int field) { return kit::DialogRef{dialog}.field_state(field).value_or(-1); }
int value(const scenario::Program& p, int dialog, int field) { return p.field(dialog, field).value; }
int integer(int dialog, int field) { return kit::DialogRef{dialog}.get_integer(field).value_or(-999); }

const std::string extracted = "Restart file has been loaded and surface has been succesfully extracted.";
const std::string remeshed = "All-hexahedral remeshing has completed. Evaluate the new mesh before proceeding.";
const std::string damaged = "File is damaged or contain inappropriate data.";
const std::string start_over =
    "Due to previous errors: This window needs to be closed and remeshing has to start over.";

// A program with the wizard open, a model of `objects` objects (two unless told) extracted from
// w/case_fem_5.rst, the boxes cleared.
void extracted_model(scenario::Program& p, const std::string& cell_list = "1200-800", int objects = 2) {
  p.start();
  fs::create_directories(p.path("w"));
  p.write_file(restart, "restart\n");
  wf::install_extraction(p, objects, cell_list);
  wf::open_wizard(p);
  wf::load_restart(p, restart);
  ASSERT_EQ(boxes(p), (std::vector<Box>{{"Load and extract surface", extracted, kit::bi_none}}));
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.choosers()[0].filter, "Restart file|*.rst;*.RST|");
  EXPECT_EQ(p.choosers()[0].title, "Load restart file");
  clear_boxes();
}

// Object `n` selected and remeshed by a remesher answering 0 with a mesh.
void remeshed_object(scenario::Program& p, int n) {
  wf::select_object(p, n);
  p.click(P1, 1456);
}

TEST(RemeshWizardScenario, TheRoadThroughBothPagesWithFakePrograms) {
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  // The extraction ran in the restart's folder, made current, on the restart itself.
  EXPECT_EQ(wf::trimmed(p.read_file("ran_pelimo3.txt")), p.path("w"));
  std::vector<std::string> s = sent(p, "pelimo3");
  ASSERT_EQ(s.size(), 23u);
  EXPECT_EQ(s[0].size(), 256u);
  EXPECT_EQ(wf::trimmed(s[0]), p.path(restart));
  EXPECT_EQ(s[1], "   0   1   0   0");
  EXPECT_EQ(s[6], "    1000  45.0   3   3");  // every step but the remesh writes the held count
  EXPECT_EQ(s[8], "  60.0      0.1000000E-01");
  EXPECT_EQ(value(p, P1, 1458), 1);
  EXPECT_EQ(state(P1, 1531), kit::fs_enabled);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::remesh);
  EXPECT_NE(p.app().window.graphics_windows[0], 0);
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  EXPECT_TRUE(p.exists("w/dorvax3.dat"));  // left in place

  // Object 2: its cell count from the list, the meshing fields open, its surface shown.
  wf::select_object(p, 2);
  EXPECT_EQ(integer(P1, 1476), 800);
  for (int f : {1476, 1471, 1479, 1502, 1462, 1463, 1456, 1480, 1495, 1496, 1497, 1459})
    EXPECT_EQ(state(P1, f), kit::fs_enabled) << f;
  EXPECT_EQ(state(P1, 1529), kit::fs_disabled);
  EXPECT_TRUE(p.boxes().empty());

  wf::install_remesher(p, 0);
  p.click(P1, 1456);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Remesh", remeshed, kit::bi_none}}));
  s = sent(p, "dorvax3");
  EXPECT_EQ(wf::trimmed(s[0]), p.path("w/obj2.gen"));
  EXPECT_EQ(s[1], "   0   1   2   2");
  EXPECT_EQ(s[6], "    -800  45.0   3   3");  // automatic increase off: the count negated
  EXPECT_EQ(s[9], "   0   0");                // the extraction's 0 stays, the own slot cleared
  EXPECT_EQ(wf::trimmed(s[21]), "1200-800");
  EXPECT_EQ(p.read_file("w/obj2.gen"), cad_fixture::one_hex_mesh());
  EXPECT_FALSE(p.exists("w/obj2.gen.previous"));
  EXPECT_EQ(p.text(P1, 1527), "2");
  EXPECT_EQ(value(p, P1, 1461), 1);
  EXPECT_EQ(value(p, P1, 1481), 1);
  EXPECT_EQ(p.text(P1, 1477), "8");
  EXPECT_EQ(p.text(P1, 1478), "1");
  EXPECT_EQ(p.text(P1, 1476), "-800");  // the count as read back
  EXPECT_EQ(state(P1, 1452), kit::fs_disabled);
  for (int f : {1481, 1529, 1466}) EXPECT_EQ(state(P1, f), kit::fs_enabled) << f;
  // A second remesh of object 2 keeps the list as it is.
  clear_boxes();
  p.click(P1, 1459);  // automatic increase on: the count goes as the page holds it
  p.click(P1, 1456);
  EXPECT_EQ(sent(p, "dorvax3")[6], "    -800  45.0   3   3");
  EXPECT_EQ(p.text(P1, 1527), "2");

  // Page 2: only assembly is open until the model is assembled.
  clear_boxes();
  wf::install_step(p, "fendor3", 0, "cp obj2.gen case_fem_5.gen");
  p.click(P1, 1466);
  EXPECT_TRUE(p.shown(P2));
  EXPECT_FALSE(p.shown(P1));
  for (int f : {1486, 1532, 1514, 1515, 1491, 1490, 1506, 1512}) EXPECT_EQ(state(P2, f), kit::fs_disabled) << f;
  p.click(P2, 1457);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Assemble", "Objects succesfully assembled to a model.", kit::bi_none}}));
  s = sent(p, "fendor3");
  EXPECT_EQ(wf::trimmed(s[0]), p.path(restart));
  EXPECT_EQ(value(p, P2, 1464), 1);
  EXPECT_EQ(value(p, P2, 1509), 1);
  EXPECT_EQ(state(P2, 1532), kit::fs_enabled);
  EXPECT_EQ(p.app().remesh_wizard.control.selected_object, 0);
  EXPECT_GT(kit::facet_count(p.scene()), 0);  // the assembled mesh shown

  clear_boxes();
  wf::install_step(p, "kestrun3", 0);
  p.click(P2, 1532);
  EXPECT_EQ(wf::trimmed(sent(p, "kestrun3")[0]), p.path("w/case_fem_5.gen"));
  EXPECT_EQ(
      boxes(p),
      (std::vector<Box>{{"Optimize node numbering", "Optimization of node numbering has completed.", kit::bi_none}}));
  for (int f : {1486, 1514, 1515}) EXPECT_EQ(state(P2, f), kit::fs_enabled) << f;

  clear_boxes();
  wf::install_step(p, "wobrin3", 0);
  p.click(P2, 1515);
  p.click(P2, 1486);
  s = sent(p, "wobrin3");
  EXPECT_EQ(s[2], "   0   2");  // transfer by least squares
  EXPECT_EQ(value(p, P2, 1487), 1);
  EXPECT_EQ(value(p, P2, 1483), 1);
  for (int f : {1506, 1491}) EXPECT_EQ(state(P2, f), kit::fs_enabled) << f;

  clear_boxes();
  wf::install_step(p, "sarnix3", 0);
  p.type(P2, 1506, "0.05");
  p.click(P2, 1491);
  EXPECT_EQ(sent(p, "sarnix3")[8], "  60.0      0.5000000E-01");
  EXPECT_EQ(boxes(p),
            (std::vector<Box>{{"Ensure contact with tools", "Contact with tools has been ensured.", kit::bi_none}}));
  EXPECT_EQ(state(P2, 1490), kit::fs_enabled);

  clear_boxes();
  wf::install_step(p, "ulmeta3", 0);
  p.click(P2, 1490);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Assign symmetry conditions",
                                         "Boundary has been defined and symmetry conditions have been assigned.",
                                         kit::bi_none}}));
  EXPECT_EQ(value(p, P2, 1513), 1);
  EXPECT_EQ(value(p, P2, 1493), 1);
  EXPECT_EQ(state(P2, 1512), kit::fs_enabled);
  p.click(P2, 1512);
  EXPECT_FALSE(p.shown(P2));
  // Every program ran in the restart's folder.
  for (const char* prog : {"dorvax3", "fendor3", "kestrun3", "wobrin3", "sarnix3", "ulmeta3"})
    EXPECT_EQ(wf::trimmed(p.read_file(std::string("ran_") + prog + ".txt")), p.path("w")) << prog;
}

// The chosen name's extension must be exactly lower or upper case and the path must fit its field.
TEST(RemeshWizardScenario, RestartNamesAcceptedAndRefused) {
  struct Case {
    std::string file;
    bool runs;
    std::string box;
  };
  const std::string deep(70, 'd');
  const std::string long_name = "w/" + deep + "/" + deep + "/" + deep + "/" + deep + "/case_fem_5.rst";
  const Case cases[] = {
      {"w/case_fem_5.RST", true, ""},
      {"w/case_fem_5.Rst", false, "File type must be *.rst"},
      {"w/case_fem_5.rs2", false, "File type must be *.rst"},
      {long_name, false, "The path of the restart file is longer than 256 characters or cannot be stored:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 20));
    scenario::Program p;
    p.start();
    fs::create_directories(fs::path(p.path(c.file)).parent_path());
    p.write_file(c.file, "restart\n");
    wf::install_extraction(p, 2, "1200-800");
    wf::open_wizard(p);
    wf::load_restart(p, c.file);
    EXPECT_EQ(p.exists("sent_pelimo3.dat"), c.runs);
    if (c.runs) {
      EXPECT_EQ(wf::trimmed(sent(p, "pelimo3")[0]), p.path(c.file));
    } else {
      ASSERT_EQ(p.boxes().size(), 1u);
      EXPECT_EQ(p.boxes()[0].title, "Load restart file...");
      EXPECT_EQ(p.boxes()[0].text.substr(0, c.box.size()), c.box);
      EXPECT_EQ(value(p, P1, 1458), 0);
    }
  }
  // Leaving the chooser ends the action.
  scenario::Program p;
  p.start();
  wf::install_extraction(p, 2, "1200-800");
  wf::open_wizard(p);
  p.answer_file(std::nullopt);
  p.click(P1, 1452);
  EXPECT_FALSE(p.exists("sent_pelimo3.dat"));
  EXPECT_TRUE(p.boxes().empty());
}

// Selecting an object: limited to the object count, the cell count from the list or 1000, object 0
// closes the meshing fields, and the surface file shown follows the selection.
TEST(RemeshWizardScenario, SelectingObjects) {
  scenario::Program p;
  extracted_model(p, "1500");
  if (HasFatalFailure()) return;
  struct Case {
    int spin, held, cells;
  };
  const Case cases[] = {{1, 1, 1500}, {2, 2, 1000}, {7, 2, 1000}};
  for (const Case& c : cases) {
    wf::select_object(p, c.spin);
    EXPECT_EQ(integer(P1, 1531), c.held) << c.spin;
    EXPECT_EQ(p.app().remesh_wizard.control.selected_object, c.held) << c.spin;
    EXPECT_EQ(integer(P1, 1476), c.cells) << c.spin;
  }
  EXPECT_EQ(remesh::wizard_surface_path(p.app().remesh_wizard.restart_path, 2), p.path("w/obj2_srf.tri.msh"));
  EXPECT_EQ(remesh::wizard_surface_path("w/case_fem_5.rst", 12), "w/obj12_srf.tri.msh");
  EXPECT_EQ(remesh::wizard_surface_path("w/case_fem_5.rst", 0), "w/fem3_srf.tri.msh");
  EXPECT_EQ(remesh::wizard_surface_path("case_fem_5.rst", 0), "fem3_srf.tri.msh");
  wf::select_object(p, 0);
  for (int f : {1476, 1471, 1479, 1502, 1462, 1463, 1456, 1480, 1481, 1495, 1496, 1497, 1459, 1529})
    EXPECT_EQ(state(P1, f), kit::fs_disabled) << f;
  EXPECT_EQ(value(p, P1, 1480), 1);
  // A number below 0 typed into the spin counts as no object.
  kit::DialogRef{P1}.put_integer(1531, -3);
  shell::call_handler(p.app(), core::Handler::remesh, 22);
  EXPECT_EQ(integer(P1, 1531), 0);
  EXPECT_EQ(p.app().remesh_wizard.control.selected_object, 0);
  // A number above the count can only have been put before the count changed: the last object is then
  // selected in full, its cell count and meshing fields with it.
  kit::DialogRef{P1}.put_integer(1531, 7);
  shell::call_handler(p.app(), core::Handler::remesh, 22);
  EXPECT_EQ(integer(P1, 1531), 2);
  EXPECT_EQ(p.app().remesh_wizard.control.selected_object, 2);
  EXPECT_EQ(integer(P1, 1476), 1000);
  EXPECT_EQ(state(P1, 1456), kit::fs_enabled);
  EXPECT_TRUE(p.boxes().empty());
}

// The surface on show: the lowest x of its corners, k for object k's box and 0 for the whole model.
float pictured(const scenario::Program& p) {
  const kit::SceneData& scene = p.scene();
  return scene.x.empty() ? -1.0f : *std::min_element(scene.x.begin(), scene.x.end());
}

// What page 1 shows, field by field (state, text, check or radio value), with the held selection and cell
// count and the facets of the picture on show.
struct PageOne {
  std::vector<std::tuple<int, int, std::string, int>> fields;
  int selected = 0, cells = 0, facets = 0;
  float pictured = -1;
};

PageOne page_one(const scenario::Program& p, shell::AppState& app) {
  PageOne out;
  for (int f : {1452, 1458, 1531, 1517, 1518, 1519, 1520, 1494, 1476, 1459, 1495, 1496, 1497, 1462,
                1463, 1479, 1502, 1471, 1456, 1461, 1477, 1478, 1527, 1529, 1480, 1481, 1465, 1466}) {
    const kit::FieldModel& m = p.field(P1, f);
    out.fields.emplace_back(f, state(P1, f), m.text, m.value);
  }
  out.selected = app.remesh_wizard.control.selected_object;
  out.cells = app.remesh_wizard.control.cell_count;
  out.facets = kit::facet_count(p.scene());
  out.pictured = pictured(p);
  return out;
}

// A number typed into the object spin and left with Tab (to the next control, the first symmetry check
// box) takes the arrows' way: the same page, held values and picture as the arrows moving the spin to
// that number; a number below the spin's range is refused by the kit and changes nothing.
TEST(RemeshWizardScenario, ATypedObjectNumberActsAsTheArrows) {
  struct Case {
    int arrows;
    const char* typed;
  };
  const Case cases[] = {{2, "2"}, {1, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    PageOne by_arrows, by_typing;
    {
      scenario::Program p;
      extracted_model(p);
      if (HasFatalFailure()) return;
      wf::select_object(p, c.arrows);
      by_arrows = page_one(p, p.app());
      EXPECT_TRUE(p.boxes().empty());
    }
    {
      scenario::Program p;
      extracted_model(p);
      if (HasFatalFailure()) return;
      p.type(P1, 1531, c.typed);
      EXPECT_EQ(state(P1, 1456), kit::fs_disabled);  // nothing until the focus leaves
      p.leave(P1, 1531, 1517);
      by_typing = page_one(p, p.app());
      EXPECT_TRUE(p.boxes().empty());
      for (int f : {1476, 1471, 1479, 1502, 1462, 1463, 1456, 1480, 1495, 1496, 1497, 1459})
        EXPECT_EQ(state(P1, f), kit::fs_enabled) << f;
    }
    EXPECT_EQ(by_typing.fields, by_arrows.fields);
    EXPECT_EQ(by_typing.selected, by_arrows.selected);
    EXPECT_EQ(by_typing.cells, by_arrows.cells);
    EXPECT_EQ(by_typing.facets, by_arrows.facets);
    EXPECT_EQ(by_typing.pictured, by_arrows.pictured);
    EXPECT_EQ(by_typing.selected, c.arrows);
  }
  // Below the range: the kit refuses it with one box, the spin shows 0 again and nothing else moves.
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  const PageOne before = page_one(p, p.app());
  p.type(P1, 1531, "-1");
  p.leave(P1, 1531, 1517);
  const PageOne after = page_one(p, p.app());
  EXPECT_EQ(after.fields, before.fields);
  EXPECT_EQ(after.selected, 0);
  EXPECT_EQ(after.facets, before.facets);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_NE(p.boxes()[0].text.find("Select object to remesh"), std::string::npos) << p.boxes()[0].text;
}

// The object spin's range is 0 to the object count: a number typed above it is refused as one below 0 is,
// with one box naming the field and the range, and nothing moves (the spin's text, the held selection, the
// cell count, the fields' states, the picture); "Remesh object" then sends the count the page shows for the
// object on show. The arrows stop at the count.
TEST(RemeshWizardScenario, AnObjectNumberBeyondTheCountIsRefused) {
  // Four objects, each with a cell count of its own.
  const std::string cells = "700-486-910-828";
  const std::string said =
      "The value typed for \"Select object to remesh\" is out of range: enter a number from 0 to 4.\n"
      "The field keeps its previous value.";
  struct Case {
    int from;  // the object selected by the arrows before the typing
    const char* typed;
  };
  const Case cases[] = {{2, "99"}, {2, "5"}, {2, "-1"}, {0, "99"}, {0, "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " then " + c.typed);
    scenario::Program p;
    extracted_model(p, cells, 4);
    if (HasFatalFailure()) return;
    if (c.from != 0) wf::select_object(p, c.from);
    ASSERT_TRUE(p.boxes().empty());
    const PageOne before = page_one(p, p.app());
    ASSERT_EQ(before.pictured, float(c.from));
    p.type(P1, 1531, c.typed);
    p.leave(P1, 1531, 1517);
    const PageOne after = page_one(p, p.app());
    EXPECT_EQ(after.fields, before.fields);
    EXPECT_EQ(after.selected, c.from);
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.pictured, float(c.from));
    EXPECT_EQ(integer(P1, 1531), c.from);
    EXPECT_EQ(p.text(P1, 1531), std::to_string(c.from));
    EXPECT_EQ(integer(P1, 1476), c.from == 2 ? 486 : 1000);
    EXPECT_EQ(state(P1, 1456), c.from == 0 ? kit::fs_disabled : kit::fs_enabled);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Value out of range", said}}));
    if (c.from == 0) continue;
    // The object on show is remeshed with the count the page shows for it.
    clear_boxes();
    wf::install_remesher(p, 0);
    p.click(P1, 1456);
    const std::vector<std::string> s = sent(p, "dorvax3");
    ASSERT_EQ(s.size(), 23u);
    EXPECT_EQ(wf::trimmed(s[0]), p.path("w/obj2.gen"));
    EXPECT_EQ(s[1], "   0   1   4   2");
    EXPECT_EQ(s[6], "    -486  45.0   3   3");  // automatic increase off: the count negated
  }
  // The arrows stop at the count: object 4 with its own cell count, and no box.
  scenario::Program p;
  extracted_model(p, cells, 4);
  if (HasFatalFailure()) return;
  wf::select_object(p, 2);
  wf::select_object(p, 99);
  EXPECT_EQ(integer(P1, 1531), 4);
  kit::headless::step_spin(P1, 1531, 1);
  p.run();
  EXPECT_EQ(integer(P1, 1531), 4);
  EXPECT_EQ(p.app().remesh_wizard.control.selected_object, 4);
  EXPECT_EQ(integer(P1, 1476), 828);
  EXPECT_EQ(pictured(p), 4.0f);
  EXPECT_TRUE(p.boxes().empty());
  wf::install_remesher(p, 0);
  p.click(P1, 1456);
  const std::vector<std::string> s = sent(p, "dorvax3");
  ASSERT_EQ(s.size(), 23u);
  EXPECT_EQ(wf::trimmed(s[0]), p.path("w/obj4.gen"));
  EXPECT_EQ(s[6], "    -828  45.0   3   3");
}

// The spin's range follows the object count of each extraction, and "Remesh..." takes it back to 0 objects.
TEST(RemeshWizardScenario, TheObjectRangeFollowsTheCount) {
  scenario::Program p;
  extracted_model(p, "700-486-910-828", 4);
  if (HasFatalFailure()) return;
  wf::install_extraction(p, 3, "700-486-36");
  wf::load_restart(p, restart);
  clear_boxes();
  p.type(P1, 1531, "4");
  p.leave(P1, 1531, 1517);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_NE(p.boxes()[0].text.find("from 0 to 3."), std::string::npos) << p.boxes()[0].text;
  EXPECT_EQ(integer(P1, 1531), 0);
  EXPECT_EQ(state(P1, 1456), kit::fs_disabled);
  clear_boxes();
  p.type(P1, 1531, "3");
  p.leave(P1, 1531, 1517);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(p.app().remesh_wizard.control.selected_object, 3);
  EXPECT_EQ(integer(P1, 1476), 36);
  EXPECT_EQ(pictured(p), 3.0f);
  wf::open_wizard(p);
  EXPECT_EQ(p.field(P1, 1531).hi, 0.0);
  EXPECT_EQ(p.field(P1, 1531).lo, 0.0);
}

// A second extraction, of another restart with fewer or more objects or of the same one again: the page
// shows the object the extraction left selected (none), within the new count, with no cell count of the
// earlier case; every object of the new case then comes with its own count, and "Remesh object" hands
// the remesher an object of the new case with that count.
TEST(RemeshWizardScenario, ASecondExtractionShowsAnObjectOfTheNewCase) {
  struct Case {
    int objects;  // the first extraction, with object `objects` selected
    std::string cells;
    std::string second;  // the restart extracted next
    int objects_2;
    std::vector<int> cells_2;
  };
  const Case cases[] = {
      {3, "700-486-36", "w/pair_fem_2.rst", 2, {1200, 800}},
      {2, "1200-800", "w/triple_fem_4.rst", 3, {700, 486, 36}},
      {3, "700-486-36", restart, 3, {700, 486, 36}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second + " after " + std::to_string(c.objects) + " objects");
    scenario::Program p;
    extracted_model(p, c.cells, c.objects);
    if (HasFatalFailure()) return;
    wf::select_object(p, c.objects);
    ASSERT_EQ(p.app().remesh_wizard.control.selected_object, c.objects);
    std::string list_2;
    for (int n : c.cells_2) list_2 += (list_2.empty() ? "" : "-") + std::to_string(n);
    p.write_file(c.second, "restart\n");
    wf::install_extraction(p, c.objects_2, list_2);
    wf::load_restart(p, c.second);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Load and extract surface", extracted, kit::bi_none}}));
    EXPECT_EQ(p.text(P1, 1531), "0");
    EXPECT_EQ(p.app().remesh_wizard.control.selected_object, 0);
    EXPECT_EQ(p.field(P1, 1531).hi, double(c.objects_2));
    EXPECT_EQ(p.text(P1, 1476), "1000");
    EXPECT_EQ(p.app().remesh_wizard.control.cell_count, 1000);
    for (int f : {1476, 1456, 1459, 1529}) EXPECT_EQ(state(P1, f), kit::fs_disabled) << f;
    EXPECT_EQ(state(P1, 1531), kit::fs_enabled);
    EXPECT_EQ(pictured(p), 0.0f);  // the whole model, as the selection says
    for (int k = 1; k <= c.objects_2; ++k) {
      wf::select_object(p, k);
      EXPECT_EQ(integer(P1, 1476), c.cells_2[std::size_t(k - 1)]) << k;
      EXPECT_EQ(pictured(p), float(k)) << k;
    }
    kit::headless::step_spin(P1, 1531, 1);
    p.run();
    EXPECT_EQ(integer(P1, 1531), c.objects_2);
    clear_boxes();
    wf::install_remesher(p, 0);
    p.click(P1, 1456);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Remesh", remeshed, kit::bi_none}}));
    const std::vector<std::string> s = sent(p, "dorvax3");
    ASSERT_EQ(s.size(), 23u);
    EXPECT_EQ(wf::trimmed(s[0]), p.path("w/obj" + std::to_string(c.objects_2) + ".gen"));
    char rec2[32], rec7[32];
    std::snprintf(rec2, sizeof rec2, "   0   1 %3d %3d", c.objects_2, c.objects_2);
    std::snprintf(rec7, sizeof rec7, " %7d  45.0   3   3", -c.cells_2.back());
    EXPECT_EQ(s[1], rec2);
    EXPECT_EQ(s[6], rec7);
  }
}

// "Remesh object" hands the remesher only an object of the last extraction of the restart on show: an
// object beyond the count (whose surface file an earlier extraction left beside the restart), or any
// object after an extraction that failed, is refused with one box, and nothing is written, run or kept.
TEST(RemeshWizardScenario, RemeshRefusesAnObjectOfAnEarlierExtraction) {
  const std::string second = "w/pair_fem_2.rst";
  {
    scenario::Program p;
    extracted_model(p, "700-486-36", 3);
    if (HasFatalFailure()) return;
    wf::select_object(p, 3);
    p.write_file(second, "restart\n");
    wf::install_extraction(p, 2, "1200-800");
    wf::load_restart(p, second);
    ASSERT_TRUE(p.exists("w/obj3_srf.tri.msh"));  // the earlier extraction's, still beside the restart
    clear_boxes();
    // Object 3 on the page, as only a put can leave it now.
    kit::DialogRef{P1}.put_integer(1531, 3);
    kit::DialogRef{P1}.set_field_state(1456, kit::fs_enabled);
    wf::install_remesher(p, 0);
    const std::string control = p.read_file("w/dorvax3.dat");
    p.click(P1, 1456);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Remesh",
                                           "Object 3 does not exist: the extracted model has 2 objects.\n"
                                           "Select an object from 1 to 2; nothing was remeshed."}}));
    EXPECT_FALSE(p.exists("sent_dorvax3.dat"));
    EXPECT_FALSE(p.exists("w/obj3.gen"));
    EXPECT_EQ(p.read_file("w/dorvax3.dat"), control);
    EXPECT_EQ(p.text(P1, 1527), "none");
    EXPECT_EQ(value(p, P1, 1461), 0);
  }
  {
    scenario::Program p;
    extracted_model(p);
    if (HasFatalFailure()) return;
    wf::select_object(p, 2);
    p.write_file(second, "restart\n");
    wf::install_extraction(p, 2, "1200-800", 2);
    wf::load_restart(p, second);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Load and extract surface",
                                           "Restart file *.rst is damaged or contain inappropriate data."}}));
    clear_boxes();
    wf::install_remesher(p, 0);
    const std::string control = p.read_file("w/dorvax3.dat");
    p.click(P1, 1456);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Remesh", "The surfaces of " + p.path(second) +
                                                         " have not been extracted.\nChoose \"Load and extract "
                                                         "surface...\" first; nothing was remeshed."}}));
    EXPECT_FALSE(p.exists("sent_dorvax3.dat"));
    EXPECT_FALSE(p.exists("w/obj2.gen"));
    EXPECT_EQ(p.read_file("w/dorvax3.dat"), control);
    // Extracted again, the same object is remeshed.
    wf::install_extraction(p, 2, "1200-800");
    wf::load_restart(p, second);
    wf::select_object(p, 2);
    clear_boxes();
    p.click(P1, 1456);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Remesh", remeshed, kit::bi_none}}));
    EXPECT_TRUE(p.exists("w/obj2.gen"));
  }
}

// The cell count takes no typed number below 1 (its sign in the control file is the "Automatic increase"
// check box's): 0 and -5 are refused with one box, the field and what the remesher receives stay; 1 is
// the least count taken; the check box still gives the count its sign.
TEST(RemeshWizardScenario, ACellCountBelowOneIsRefused) {
  const std::string said =
      "The value typed for \"Number of cells in bounding box\" is out of range: enter a number of at least 1.\n"
      "The field keeps its previous value.";
  struct Case {
    const char* typed;
    int count;  // what the page then holds
  };
  const Case cases[] = {{"0", 800}, {"-5", 800}, {"1", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    scenario::Program p;
    extracted_model(p);
    if (HasFatalFailure()) return;
    wf::select_object(p, 2);
    p.leave(P1, 1531, 1476);  // the spin's arrows, then a click into the count
    p.type(P1, 1476, c.typed);
    p.leave(P1, 1476, 1459);
    if (c.count == 800) {
      EXPECT_EQ(boxes(p), (std::vector<Box>{{"Value out of range", said}}));
      EXPECT_EQ(p.text(P1, 1476), "800");
    } else {
      EXPECT_TRUE(p.boxes().empty());
    }
    // The remesher answers with the count it used, as a positive number.
    char rec7[32];
    std::snprintf(rec7, sizeof rec7, " %7d  45.0   3   3", c.count);
    wf::install_step(p, "dorvax3", 0,
                     wf::set_record(7, rec7) + "\n" + wf::set_record(8, "       8       1   1   1") + "\ncp '" +
                         p.path("hexahedron.gen") + "' obj2.gen");
    p.write_file("hexahedron.gen", cad_fixture::one_hex_mesh());
    std::snprintf(rec7, sizeof rec7, " %7d  45.0   3   3", -c.count);
    p.click(P1, 1456);
    EXPECT_EQ(sent(p, "dorvax3")[6], rec7);
    EXPECT_EQ(p.text(P1, 1476), std::to_string(c.count));
    p.click(P1, 1459);  // automatic increase on: the count goes as it is
    p.click(P1, 1456);
    std::snprintf(rec7, sizeof rec7, " %7d  45.0   3   3", c.count);
    EXPECT_EQ(sent(p, "dorvax3")[6], rec7);
    p.click(P1, 1459);
    p.click(P1, 1456);
    std::snprintf(rec7, sizeof rec7, " %7d  45.0   3   3", -c.count);
    EXPECT_EQ(sent(p, "dorvax3")[6], rec7);
  }
}

// Remove takes an object off the list; object 0 changes nothing.
TEST(RemeshWizardScenario, RemoveAndObjectZero) {
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  wf::install_remesher(p, 0);
  remeshed_object(p, 1);
  remeshed_object(p, 2);
  EXPECT_EQ(p.text(P1, 1527), "1-2");
  p.click(P1, 1529);
  EXPECT_EQ(p.text(P1, 1527), "1");
  wf::select_object(p, 1);
  EXPECT_EQ(state(P1, 1529), kit::fs_enabled);
  p.click(P1, 1529);
  EXPECT_EQ(p.text(P1, 1527), "none");
  // With no object selected, remesh and remove have nothing to work on.
  p.app().remesh_wizard.control.selected_object = 0;
  p.app().remesh_wizard.control.remeshed_objects = "2";
  fs::remove(p.path("sent_dorvax3.dat"));
  shell::call_handler(p.app(), core::Handler::remesh, 23);
  shell::call_handler(p.app(), core::Handler::remesh, 4);
  EXPECT_EQ(p.app().remesh_wizard.control.remeshed_objects, "2");
  EXPECT_FALSE(p.exists("sent_dorvax3.dat"));
}

// A remesh that fails after a success changes nothing: the previous mesh comes back, the list, the
// counts and the page stay; a run that leaves no mesh is not counted either.
TEST(RemeshWizardScenario, AFailedRemeshAfterASuccessChangesNothing) {
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  wf::install_remesher(p, 0);
  remeshed_object(p, 2);
  ASSERT_EQ(p.text(P1, 1527), "2");
  const std::string mesh = p.read_file("w/obj2.gen");
  const std::string six =
      "Maximum number of allowable elements in bounding box reached without satisfying geometry. Simplify initial "
      "geometry or perform remeshing in an earlier step with less deformation.";
  struct Case {
    int status;
    bool writes_mesh;
    std::vector<Box> shown;
  };
  const std::vector<Case> cases = {
      {6, true, {{"Remesh", six}}},
      {0,
       false,
       {{"Remesh", remeshed, kit::bi_none},
        {"mesh3.gen...", "File is damaged or contain inappropriate data"},
        {"Open...", damaged}}},
      {9, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // A different mesh from this run, so that keeping it would show.
    p.write_file("hexahedron.gen", "damaged\n");
    wf::install_remesher(p, c.status, c.writes_mesh);
    if (c.writes_mesh) p.write_file("hexahedron.gen", cad_fixture::one_hex_mesh() + " ");
    clear_boxes();
    wf::select_object(p, 2);
    p.click(P1, 1456);
    // The failing run mentions the first record; a mesh-less run finds the name free.
    if (!c.writes_mesh) {
      std::vector<Box> got = boxes(p);
      ASSERT_EQ(got.size(), 3u);
      EXPECT_EQ(got[0], c.shown[0]);
      EXPECT_EQ(got[1].title, c.shown[1].title);
      EXPECT_EQ(got[2], c.shown[2]);
    } else {
      EXPECT_EQ(boxes(p), c.shown);
    }
    EXPECT_EQ(p.read_file("w/obj2.gen"), mesh);
    EXPECT_FALSE(p.exists("w/obj2.gen.previous"));
    EXPECT_EQ(p.text(P1, 1527), "2");
    EXPECT_EQ(p.app().remesh_wizard.control.remeshed_objects, "2");
    EXPECT_EQ(p.app().remesh_wizard.control.generated_node_count, 8);
  }
}

// A program that cannot be started or ends abnormally: one box naming it, no read-back, no status box.
TEST(RemeshWizardScenario, StartFailuresAndAbnormalEnds) {
  scenario::Program p;
  p.start();
  fs::create_directories(p.path("w"));
  p.write_file(restart, "restart\n");
  wf::open_wizard(p);
  wf::load_restart(p, restart);
  EXPECT_EQ(boxes(p),
            (std::vector<Box>{{"Load and extract surface", "The step program pelimo3 could not be started."}}));
  EXPECT_EQ(value(p, P1, 1458), 0);
  EXPECT_EQ(state(P1, 1531), kit::fs_disabled);

  clear_boxes();
  wf::install_step(p, "pelimo3", 0, "kill -9 $$");
  wf::load_restart(p, restart);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Load and extract surface", "The step program pelimo3 ended abnormally."}}));
  EXPECT_EQ(value(p, P1, 1458), 0);

  // A step program that hangs: the wait's Cancel ends it once it runs, and it is reported like the others.
  clear_boxes();
  wf::install_step(p, "pelimo3", 0, "echo $$ > '" + p.path("hung.pid") + "'\nexec sleep 600");
  std::function<void()> cancel_once_started = [&] {
    if (!fs::exists(p.path("hung.pid"))) return kit::headless::during_busy_wait(cancel_once_started);
    kit::headless::cancel_busy_wait();
  };
  kit::headless::during_busy_wait(cancel_once_started);
  wf::load_restart(p, restart);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Load and extract surface", "The step program pelimo3 was cancelled."}}));
  EXPECT_EQ(value(p, P1, 1458), 0);
}

// A control file that comes back damaged: the damaged-file box under "Open..." in place of the step's
// message, and the step is not marked done.
TEST(RemeshWizardScenario, DamagedReadBack) {
  const std::vector<std::string> damages = {"sed -i '20,23d' dorvax3.dat",
                                            "sed -i '17s/.*/ *****   0.0   0.0   0.0\\r/' dorvax3.dat"};
  for (const std::string& damage : damages) {
    SCOPED_TRACE(damage);
    scenario::Program p;
    extracted_model(p);
    if (HasFatalFailure()) return;
    wf::install_step(p, "fendor3", 0, "");
    // The damage comes after the status is set: the script's last line is the slot's.
    p.write_file("fendor3", p.read_file("fendor3") + damage + "\n");
    wf::install_remesher(p, 0);
    remeshed_object(p, 1);
    p.click(P1, 1466);
    clear_boxes();
    p.click(P2, 1457);
    EXPECT_EQ(boxes(p), (std::vector<Box>{{"Open...", damaged}}));
    EXPECT_EQ(value(p, P2, 1464), 0);
    EXPECT_EQ(state(P2, 1532), kit::fs_disabled);
  }
}

// A value that does not fit its field is refused before the control file is written.
TEST(RemeshWizardScenario, ValuesThatDoNotFitAreRefusedBeforeWriting) {
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  wf::install_remesher(p, 0);
  wf::select_object(p, 1);
  const std::string before = p.read_file("w/dorvax3.dat");
  p.type(P1, 1462, "-120");
  p.click(P1, 1456);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Remesh");
  EXPECT_NE(p.boxes()[0].text.find("was not written"), std::string::npos) << p.boxes()[0].text;
  EXPECT_NE(p.boxes()[0].text.find("18"), std::string::npos) << p.boxes()[0].text;
  EXPECT_FALSE(p.exists("sent_dorvax3.dat"));
  EXPECT_EQ(p.read_file("w/dorvax3.dat"), before);
}

// The remesher's flags after code 0, each a box of its own after the completion message.
TEST(RemeshWizardScenario, FlagWarningsAfterTheRemesh) {
  struct Case {
    int edges, test;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {0, 1, {"All edges were not reproduced by element sides."}},
      {1, 0, {"The mesh did not pass the element condition test."}},
      {0, 0, {"All edges were not reproduced by element sides.", "The mesh did not pass the element condition test."}},
  };
  for (const Case& c : cases) {
    scenario::Program p;
    extracted_model(p);
    if (HasFatalFailure()) return;
    wf::install_remesher(p, 0, true, c.edges, c.test);
    remeshed_object(p, 1);
    std::vector<Box> want{{"Remesh", remeshed, kit::bi_none}};
    for (const std::string& t : c.extra) want.push_back({"Remesh", t});
    EXPECT_EQ(boxes(p), want);
  }
}

// The renumbering slot is not cleared: after a failure every later attempt answers 3 until the wizard
// starts over with "Remesh...".
TEST(RemeshWizardScenario, RenumberingAnswersThreeUntilRemeshStartsOver) {
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  wf::install_remesher(p, 0);
  remeshed_object(p, 1);
  wf::install_step(p, "fendor3", 0, "cp obj1.gen case_fem_5.gen");
  p.click(P1, 1466);
  p.click(P2, 1457);
  // A renumbering that refuses when its slot is not 0, and otherwise fails with 2.
  const std::string refusing = "if [ \"$(sed -n '12p' dorvax3.dat | cut -c1-4)\" != '   0' ]; then\n" +
                               wf::set_record(12, "   3   0") + "\nexit 0\nfi\n";
  wf::install_step(p, "kestrun3", 2, refusing);
  clear_boxes();
  p.click(P2, 1532);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Optimize node numbering",
                                         "Generated mesh file *.gen is damaged or contain inappropriate data."}}));
  EXPECT_EQ(value(p, P2, 1533), 0);
  EXPECT_EQ(state(P2, 1486), kit::fs_disabled);
  clear_boxes();
  p.click(P2, 1532);
  EXPECT_EQ(boxes(p), (std::vector<Box>{{"Optimize node numbering", start_over}}));
  EXPECT_EQ(sent(p, "kestrun3")[11], "   2   0");

  // "Remesh..." resets every slot; a new pass renumbers again.
  p.click(P2, 1511);
  wf::open_wizard(p);
  EXPECT_TRUE(p.shown(P1));
  for (int f : {1490, 1491, 1506, 1512}) EXPECT_EQ(state(P2, f), kit::fs_disabled) << f;
  wf::load_restart(p, restart);
  remeshed_object(p, 1);
  p.click(P1, 1466);
  p.click(P2, 1457);
  wf::install_step(p, "kestrun3", 0, refusing);
  clear_boxes();
  p.click(P2, 1532);
  EXPECT_EQ(sent(p, "kestrun3")[11], "   0   0");
  EXPECT_EQ(value(p, P2, 1533), 1);
}

// The boundary step's code 5 marks the boundary without symmetry. A model without any symmetry plane
// has nothing to code and can finish; with a plane named, Finish keeps its state.
TEST(RemeshWizardScenario, BoundaryWithoutSymmetry) {
  for (const bool plane : {false, true}) {
    SCOPED_TRACE(plane);
    scenario::Program p;
    extracted_model(p);
    if (HasFatalFailure()) return;
    EXPECT_EQ(value(p, P1, 1517) + value(p, P1, 1518) + value(p, P1, 1519), 0);  // no case open: no plane
    if (plane) p.app().remesh_wizard.control.symmetry_zx = 1;
    wf::install_step(p, "ulmeta3", 5);
    kit::DialogRef{P2}.set_field_state(1490, kit::fs_enabled);
    kit::DialogRef{P2}.show();
    p.click(P2, 1490);
    EXPECT_EQ(boxes(p), (std::vector<Box>{
                            {"Assign symmetry conditions", "Boundary has been defined.", kit::bi_none},
                            {"Assign symmetry conditions", "No symmetry conditions were assigned.", kit::bi_none}}));
    EXPECT_EQ(value(p, P2, 1513), 1);
    EXPECT_EQ(value(p, P2, 1493), 0);
    EXPECT_EQ(state(P2, 1512), plane ? kit::fs_disabled : kit::fs_enabled);
  }
}

}  // namespace

namespace {

// Expose and resize in the wizard's view mode draw the retained picture again and read no file, so a
// file gone meanwhile brings no box.
TEST(RemeshWizardScenario, RepaintsDrawTheRetainedPicture) {
  scenario::Program p;
  extracted_model(p);
  if (HasFatalFailure()) return;
  const int facets = kit::facet_count(p.scene());
  ASSERT_GT(facets, 0);
  fs::remove(p.path("w/fem3_srf.tri.msh"));
  kit::headless::expose();
  p.run();
  kit::headless::resize(900, 700);
  p.run();
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(kit::facet_count(p.scene()), facets);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::remesh);
  // Showing the surface again on purpose reads the file and reports it.
  shell::call_handler(p.app(), core::Handler::remesh, 10);
  EXPECT_FALSE(p.boxes().empty());
  EXPECT_EQ(p.app().remesh_wizard.surface_extracted, 0);
}

}  // namespace
