// The program's resource files: every menu and dialog parses and passes the kit's lint, and the parts of the
// resources that other code relies on (dialog titles and widths, menu texts and start states, radio order and
// values, initial field states) hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "kit/resources.hpp"
#include "sysio/test_paths.hpp"

namespace {

// Parses the resource folder once on first use; all tests read the same set.
const kit::ResourceSet& resources() {
  static const kit::ResourceSet set = kit::ResourceSet::from_folder(test_paths::resources());
  return set;
}

// Formats a parse or lint finding as file:line: reason for the failure message.
std::string describe(const kit::ResourceError& e) { return e.file + ":" + std::to_string(e.line) + ": " + e.reason; }

// Depth-first search of a dialog's control tree.
const kit::ControlDef* find_control(const std::vector<kit::ControlDef>& body, int id) {
  for (const auto& c : body) {
    // A layout control that shares the id is passed over, but its children are still searched. The
    // first match in depth-first file order is returned.
    if (c.id == id && !kit::kind_is_layout(c.kind)) return &c;
    // A group counts as a match whatever kind_is_layout says of it.
    if (c.id == id && c.kind == kit::ControlKind::group) return &c;
    if (const auto* inner = find_control(c.children, id)) return inner;
  }
  return nullptr;
}

// nullptr when the dialog is unknown or has no such control; most callers assert on it before use.
const kit::ControlDef* control(int dialog, int id) {
  auto it = resources().dialogs.find(dialog);
  if (it == resources().dialogs.end()) return nullptr;
  return find_control(it->second.body, id);
}

// The radio buttons of the radiogroup that holds `member`, in file order.
std::vector<const kit::ControlDef*> radio_group_of(const std::vector<kit::ControlDef>& body, int member) {
  // found holds the radios of the last radiogroup that contains member, and stays empty when none
  // does.
  std::vector<const kit::ControlDef*> found;
  // std::function lets the lambda call itself. group points at the list of the radiogroup being
  // walked, or is null outside any group, where loose radios are ignored.
  std::function<void(const std::vector<kit::ControlDef>&, std::vector<const kit::ControlDef*>*)> walk =
      [&](const std::vector<kit::ControlDef>& level, std::vector<const kit::ControlDef*>* group) {
        for (const auto& c : level) {
          if (c.kind == kit::ControlKind::radiogroup) {
            std::vector<const kit::ControlDef*> radios;
            // A radiogroup starts a fresh list, so radios of a nested group are not added to the
            // enclosing one; other containers pass the current list down, so radios in a row or
            // column of the group still count.
            walk(c.children, &radios);
            if (std::any_of(radios.begin(), radios.end(), [&](auto* r) { return r->id == member; })) found = radios;
          } else if (c.kind == kit::ControlKind::radio) {
            if (group) group->push_back(&c);
          } else {
            walk(c.children, group);
          }
        }
      };
  walk(body, nullptr);
  return found;
}

std::vector<int> ids_of(const std::vector<const kit::ControlDef*>& v) {
  std::vector<int> out;
  for (auto* c : v) out.push_back(c->id);
  return out;
}

// Depth-first lookup of a non-separator entry by id, at any depth of the menu.
const kit::MenuEntryDef* find_entry(const std::vector<kit::MenuEntryDef>& entries, int id) {
  for (const auto& e : entries) {
    if (e.kind != kit::MenuEntryKind::separator && e.id == id) return &e;
    if (const auto* inner = find_entry(e.children, id)) return inner;
  }
  return nullptr;
}

// Each parse error and each lint finding becomes a separate failure. The counts pin two menu
// resources and 38 dialogs, so adding or removing a dialog also means updating the tables below.
TEST(Resources, EveryFileParsesAndPassesTheLint) {
  const auto& set = resources();
  for (const auto& e : set.errors) ADD_FAILURE() << describe(e);
  for (const auto& e : kit::lint(set)) ADD_FAILURE() << describe(e);
  EXPECT_EQ(set.menus.size(), 2u);
  EXPECT_EQ(set.dialogs.size(), 38u);
}

TEST(Resources, DialogTitlesAndWidths) {
  struct row {
    int id;
    const char* title;
    int width;  // 0: natural width
  };
  // The 38 dialogs the start-up loads, with the widths the program resizes between.
  const row table[] = {
      {1669, "Batch File", 232},
      {1671, "Animations...", 144},
      {1665, "Nodal result curves", 280},
      {1674, "Preferences", 0},
      {6001, "Input Wizard Step 1:  Define Case", 232},
      {111, "Input Wizard Step 2:  Define Model", 232},
      {120, "Input Wizard Step 3:  Machine settings", 232},
      {6051, "Input Wizard Step 4:  Define Weld Programs", 730},
      {1666, "Input Wizard Step 5:  Multi Weld and Movement", 0},
      {6112, "Input Wizard Step 6:  Define Simulation Parameters", 232},
      {101, "Options", 0},
      {1677, "Distance between to nodal points", 0},
      {103, "Process curves", 280},
      {102, "Loading data...", 0},
      {110, "Object Geometry and Mesh  -  by 6-Face Building Blocks", 0},
      {112, "Object and Mesh - by Triangulated (CAD) Surface", 232},
      {114, "Mesh Control of Objects  -  by 6-Face Building Blocks", 0},
      {113, "Remesh Model", 0},
      {116, "Remesh Object", 0},
      {121, "Save object mesh", 0},
      {1656, "Define squeezing out of coating", 0},
      {1664, "Join two objects", 148},
      {1657, "Saving model mesh...", 0},
      {1673, "Closing gaps...", 0},
      {1658, "Object Library", 0},
      {1659, "Add object category...", 0},
      {1660, "Add object...", 0},
      {1661, "Add object...", 0},
      {1662, "Rename object...", 0},
      {1663, "Extrude/revolve from KALVEN 2D mesh", 0},
      {1667, "Edit electrode cooling...", 0},
      {1668, "Scale object...", 0},
      {1670, "Refine mesh...", 0},
      {1675, "Define ISO electrode by geometric parameters", 232},
      {1676, "Define standard workpiece by geometric parameters", 232},
      {1678, "Delete elements...", 0},
      {1679, "Library path setting...", 0},
      {104, "About KALVEN(R) 3D", 0},
  };
  // A dialog missing from the resources stops the test. Titles must match exactly, and widths are
  // checked only where the table gives a nonzero one.
  for (const auto& r : table) {
    auto it = resources().dialogs.find(r.id);
    ASSERT_NE(it, resources().dialogs.end()) << "dialog " << r.id;
    EXPECT_EQ(it->second.title, r.title) << "dialog " << r.id;
    if (r.width) {
      EXPECT_EQ(it->second.width, r.width) << "dialog " << r.id;
    }
  }
  // Panels beyond x = 232 are reached by widening: after the dialog margin of 7 units the first column ends
  // exactly there, and the panel fits the wide width.
  const std::pair<int, int> wide[] = {{111, 376}, {112, 376}, {6112, 376}, {6051, 730}};
  // For each wide dialog, 7 plus the first column's width must be 232, and the second panel,
  // starting at 232, must end within the wide width and at most 8 units short of it. For 6051, 730
  // − 232 = 498, so the panel is 490 to 498 wide; for 111 at 376 it is 136 to 144.
  for (const auto& [id, width] : wide) {
    const auto& body = resources().dialogs.at(id).body;
    // Exactly two top-level children: the column shown at the narrow width and the panel that
    // widening reveals.
    ASSERT_EQ(body.size(), 2u) << "dialog " << id;
    EXPECT_EQ(body[0].kind, kit::ControlKind::column) << "dialog " << id;
    EXPECT_EQ(7 + body[0].width, 232) << "dialog " << id;
    EXPECT_LE(232 + body[1].width, width) << "dialog " << id;
    EXPECT_GE(232 + body[1].width, width - 8) << "dialog " << id;
  }
}

TEST(Resources, MainMenuTextsAndStartStates) {
  struct row {
    int id;
    const char* text;
    // Whether the item starts disabled.
    bool greyed;
    int parent;  // 0: top level
  };
  // Texts must match exactly, including the & mnemonic markers.
  const row table[] = {
      {40006, "&File", false, 0},
      {6149, "New data file...", false, 40006},
      {6150, "Open data file...", false, 40006},
      {40019, "Save data file as...", true, 40006},
      {40000, "Open result file...", false, 40006},
      {6463, "New batch file...", false, 40006},
      {6464, "Open batch file...", false, 40006},
      {6478, "Export", true, 40006},
      {6479, "Process curves...", false, 6478},
      {6650, "Results to GID", false, 6478},
      {40005, "Exit", false, 40006},
      {40022, "&Input", false, 0},
      {6013, "Edit data file...", true, 40022},
      {6465, "Edit batch file...", true, 40022},
      {6717, "Preferences...", false, 40022},
      {40021, "&Simulation", false, 0},
      {40020, "New simulation...", true, 40021},
      {40012, "Continue...", true, 40021},
      {40025, "Continue from selected step...", true, 40021},
      {6466, "&Batch Run", false, 0},
      {6467, "Batch run all...", true, 6466},
      {6468, "Batch run from current data file...", true, 6466},
      {6469, "Continue from current data file...", true, 6466},
      {40053, "Re&mesh", false, 0},
      {40054, "Remesh...", true, 40053},
      {40056, "&Results", false, 0},
      {40086, "Process parameter curves...", true, 40056},
      {6266, "Animations...", true, 40056},
      {6268, "Nodal result curves...", true, 40056},
      {40003, "Peak temperature distribution", true, 40056},
      {40084, "Damage factor distribution", true, 40056},
      {40030, "Deformation only", true, 40056},
      {40069, "Temperature distribution", true, 40056},
      {40068, "Current density distribution", true, 40056},
      {40007, "Velocity distribution", true, 40056},
      {40070, "X-Velocity", false, 40007},
      {40072, "Z-Velocity", false, 40007},
      {40008, "Force distribution", true, 40056},
      {40075, "Z-Force", false, 40008},
      {40009, "Stress distribution", true, 40056},
      {40037, "Eff. Stress", false, 40009},
      {40038, "Avg. Stress", false, 40009},
      {40013, "Strain distribution", true, 40056},
      {40067, "Eff. Strain", false, 40013},
      {40015, "Strain rate distribution", true, 40056},
      {40083, "Vol. Strain rate", false, 40015},
      {6637, "Metallurgy", true, 40056},
      {6638, "Cooling rate at 700C", false, 6637},
      {6639, "Cooling time (t8/5) from 800C to 500C", false, 6637},
      {6642, "Bainaite distribution", false, 6637},
      {6643, "Pearlite/Ferrite distribution", false, 6637},
      {6644, "Hardness distribution", false, 6637},
      {40014, "&View", false, 0},
      {40004, "Options...", true, 40014},
      {6801, "Distance...", true, 40014},
      {6378, "Save view frame...", true, 40014},
      {6379, "Read view frame...", true, 40014},
      {40024, "Save graph as image...", true, 40014},
      {40023, "Save colorbar as image...", true, 40014},
      {40010, "&Libraries", false, 0},
      {40060, "Electrode library...", false, 40010},
      {40002, "Workpiece library...", false, 40010},
      {40059, "Material database...", false, 40010},
      {40011, "Machine database...", false, 40010},
      {6911, "Library path setting...", false, 40010},
      {40016, "&Help", false, 0},
  };
  // 30001 is the main menu; at() throws if it is missing, and the throw fails the test.
  const auto& menu = resources().menus.at(30001);
  for (const auto& r : table) {
    const auto* e = find_entry(menu.entries, r.id);
    ASSERT_NE(e, nullptr) << "menu id " << r.id;
    EXPECT_EQ(e->text, r.text) << "menu id " << r.id;
    EXPECT_EQ(e->greyed, r.greyed) << "menu id " << r.id;
    // No main-menu item starts checked.
    EXPECT_FALSE(e->checked) << "menu id " << r.id;
    // The entry must be a direct child of its parent. Addresses are compared, so finding it deeper
    // in the tree is not enough.
    const auto& siblings = r.parent ? find_entry(menu.entries, r.parent)->children : menu.entries;
    EXPECT_TRUE(std::any_of(siblings.begin(), siblings.end(), [&](const auto& s) { return &s == e; }))
        << "menu id " << r.id << " is not in " << r.parent;
  }
  // The top level in its order; Help holds nothing until start-up inserts "About".
  std::vector<int> top;
  // Ids of the top-level entries in file order; a top-level separator would add its id too.
  for (const auto& e : menu.entries) top.push_back(e.id);
  EXPECT_EQ(top, (std::vector<int>{40006, 40022, 40021, 6466, 40053, 40056, 40014, 40010, 40016}));
  EXPECT_TRUE(find_entry(menu.entries, 40016)->children.empty());
  // The item that start-up inserts into Help is absent from the resource, which is why the id test
  // allow-lists 40018.
  EXPECT_EQ(find_entry(menu.entries, 40018), nullptr);
  // 40084 is re-inserted right after 40003 at run time; it starts in that place.
  const auto& results = find_entry(menu.entries, 40056)->children;
  // The two ASSERTs stop the test before at + 1 could be dereferenced past the end.
  auto at = std::find_if(results.begin(), results.end(), [](const auto& e) { return e.id == 40003; });
  ASSERT_NE(at, results.end());
  ASSERT_NE(at + 1, results.end());
  EXPECT_EQ((at + 1)->id, 40084);
  // Every popup item and every submenu's item count.
  auto count = [&](int popup) {
    const auto& ch = find_entry(menu.entries, popup)->children;
    return std::count_if(ch.begin(), ch.end(), [](const auto& e) { return e.kind != kit::MenuEntryKind::separator; });
  };
  EXPECT_EQ(count(40007), 3);
  EXPECT_EQ(count(40008), 3);
  EXPECT_EQ(count(40009), 8);
  EXPECT_EQ(count(40013), 7);
  EXPECT_EQ(count(40015), 8);
  EXPECT_EQ(count(6637), 7);
}

TEST(Resources, FloatingMenuInOrderWithoutCheckMarks) {
  // 30002 is the floating menu. Separators are skipped, and the remaining entries must have these
  // ids and texts in exactly this order.
  const auto& menu = resources().menus.at(30002);
  std::vector<int> ids;
  std::vector<std::string> texts;
  for (const auto& e : menu.entries) {
    if (e.kind == kit::MenuEntryKind::separator) continue;
    ids.push_back(e.id);
    texts.push_back(e.text);
    EXPECT_FALSE(e.greyed) << e.id;
    EXPECT_FALSE(e.checked) << e.id;
  }
  EXPECT_EQ(ids, (std::vector<int>{40055, 40040, 40042, 40043, 40044, 40047, 40048, 40049, 40050}));
  EXPECT_EQ(texts, (std::vector<std::string>{"High definition", "Wire", "Unlit", "Flat", "Gouraud", "View: XY",
                                             "View: XZ", "View: YZ", "View: Default"}));
}

// Each group is found through one member and compared as a list of ids in file order.
TEST(Resources, RadioGroupsWhoseOrderCarriesMeaning) {
  // The mesh kind of a new library object is the position of the chosen button.
  EXPECT_EQ(ids_of(radio_group_of(resources().dialogs.at(1660).body, 6169)),
            (std::vector<int>{6169, 6170, 6171, 6083, 6599, 6740}));
  // Mechanical connection: shown "Fix to tool", "Allow sliding", "Gap tool"; values 1 sliding, 2 fix, 3 gap.
  auto group = radio_group_of(resources().dialogs.at(120).body, 1632);
  ASSERT_EQ(group.size(), 3u);
  std::vector<std::pair<int, long long>> values;
  for (auto* r : group) values.emplace_back(r->id, r->value_number.value_or(0));
  // File order differs from value order here, so reading the group by position would give other
  // values than value_number does.
  EXPECT_EQ(values, (std::vector<std::pair<int, long long>>{{1633, 2}, {1632, 1}, {6799, 3}}));
  // Reference indicators of step 5: node, none, object.
  EXPECT_EQ(ids_of(radio_group_of(resources().dialogs.at(1666).body, 6737)), (std::vector<int>{6737, 6739, 6738}));
  // Groups that are read back as a 1-based value.
  struct row {
    int dialog;
    std::vector<int> ids;
  };
  const row groups[] = {
      {6001, {6600, 6601, 6602}},
      {111, {6023, 6024, 6025, 6026}},
      {111, {6627, 6628}},
      {120, {6345, 6346, 6798}},
      {120, {6095, 6147, 6800}},
      {6051, {6208, 6209}},
      {6051, {6335, 6336}},
      {6112, {6155, 6156}},
      {6112, {6157, 6158}},
      {114, {1448, 1447, 1446, 1445}},
      {114, {1444, 1443, 1442, 1441}},
      {114, {1440, 1439, 1438, 1437}},
      {1663, {6240, 6241, 6242, 6243}},
      {1671, {6527, 6528}},
      {1665, {6359, 6366}},
      {1665, {6651, 6652}},
      {101, {1039, 1040, 6070}},
      {112, {1545, 1546, 1547}},
      {113, {1495, 1496, 1497}},
      {116, {1514, 1515}},
      {1674, {6681, 6682}},
      {110, {1310, 1311, 1312}},
      {1661, {6184, 6185, 6186, 6192}},
  };
  // Each group is looked up through its first id, and the whole list must match, so adding,
  // removing or moving a button within a group fails. The group of 1039 in dialog 101 must be
  // exactly 1039, 1040, 6070, read back as 1, 2 or 3 by position.
  for (const auto& g : groups)
    EXPECT_EQ(ids_of(radio_group_of(resources().dialogs.at(g.dialog).body, g.ids.front())), g.ids)
        << "dialog " << g.dialog;
}

TEST(Resources, InitialStatesTheProgramStartsFrom) {
  // enabled requires that none of disabled, readonly or hidden is set; unchecked only requires
  // that checked is false.
  enum what { disabled, readonly, hidden, checked, unchecked, enabled };
  struct row {
    int dialog;
    std::vector<int> ids;
    what state;
  };
  // An id may appear in several rows of one dialog with different states: 6345 of dialog 120 must
  // be both disabled and checked.
  const row table[] = {
      {101, {1046, 1047, 1048, 1056, 1057, 1058, 1069, 1070, 1071, 1032, 6323}, disabled},
      {101, {1039}, checked},
      {101, {1060, 1061, 1062, 1035, 1655, 6321}, unchecked},
      {103, {6404, 6405, 1045}, disabled},
      {103, {6228}, checked},
      {103, {1059}, unchecked},
      {6051, {6208, 6335}, checked},
      {6051, {6337}, unchecked},
      {6051, {6100}, disabled},
      {6112, {6118, 6723}, disabled},
      {6112, {6131, 6133, 6134, 6135, 6445}, readonly},
      {112,
       {1366, 1534, 1541, 1376, 1545, 1546, 1547, 1367, 6637, 6638, 6639,
        6085, 1391, 1390, 1377, 1544, 1370, 6511, 1372, 1365, 1388, 1389},
       disabled},
      {112, {1382, 1383}, readonly},
      {112, {1482, 1507, 1371, 1503, 1504, 1505, 6084, 1369, 1368}, enabled},
      {113,
       {1458, 1520, 1494, 1531, 1476, 1495, 1496, 1497, 1462, 1463, 1479, 1502, 1456, 1461, 1480, 1481, 1466},
       disabled},
      {113, {1459, 1471, 1529, 1452}, enabled},
      {113, {1477, 1478, 1527}, readonly},
      {116, {1464, 1533, 1487, 1483, 1506, 1491, 1492, 1490, 1513, 1493, 1512}, disabled},
      {116, {1457, 1532, 1514, 1515, 1486, 1508, 1509, 1510, 1511}, enabled},
      {120,
       {1600, 1601, 1609, 1610, 1611, 1612, 1613, 1614, 1621, 6273, 6274, 6275, 6276, 6277, 6187,
        6188, 1626, 1627, 1631, 1630, 6345, 6346, 6798, 1632, 1633, 6799, 6095, 6147, 6800, 6056},
       disabled},
      {120, {6874, 6875, 6876, 6877, 1598, 6878, 1595, 6055, 1634, 1636}, enabled},
      {120, {6345, 1633, 6095}, checked},
      {114, {1406, 1366, 1418}, disabled},
      {1665,
       {6653, 6654, 6655, 6365, 6721, 6864, 6865, 6866, 6867, 6868, 6869, 6870, 6871, 6859, 6860, 6861, 6862, 6863},
       disabled},
      {1665, {6359, 6651}, checked},
      {1667, {6398, 6399, 6400, 6401, 6391}, disabled},
      {1667, {6390, 6392, 6393, 6394}, enabled},
      {1669, {6473}, disabled},
      {1671, {6537, 6538}, readonly},
      {1664, {6259}, readonly},
      {1675, {6754, 6757, 6760, 6761, 6770, 6772, 6773, 6775, 6776}, hidden},
      {1676, {6791, 6786, 6788, 6789}, hidden},
      {1674, {6720}, checked},
      {6001, {6004}, disabled},
      {6001, {6600}, checked},
  };
  for (const auto& r : table) {
    for (int id : r.ids) {
      const auto* c = control(r.dialog, id);
      // A missing control stops the whole test at the first gap.
      ASSERT_NE(c, nullptr) << "dialog " << r.dialog << " control " << id;
      switch (r.state) {
        case disabled:
          EXPECT_TRUE(c->disabled) << r.dialog << "/" << id;
          break;
        case readonly:
          EXPECT_TRUE(c->readonly) << r.dialog << "/" << id;
          break;
        case hidden:
          EXPECT_TRUE(c->hidden) << r.dialog << "/" << id;
          break;
        case checked:
          EXPECT_TRUE(c->checked) << r.dialog << "/" << id;
          break;
        case unchecked:
          EXPECT_FALSE(c->checked) << r.dialog << "/" << id;
          break;
        case enabled:
          EXPECT_FALSE(c->disabled || c->readonly || c->hidden) << r.dialog << "/" << id;
          break;
      }
    }
  }
}

TEST(Resources, DefaultButtonsAndOffscreenControls) {
  struct row {
    int dialog, button;
  };
  // Enter on these dialogs fires these buttons; 6347 and 6373 are never seen.
  const row defaults[] = {{103, 6347},  {1665, 6373}, {1669, 6477}, {1671, 6534}, {1679, 6917}, {120, 1636},
                          {101, 1037},  {6001, 6012}, {1664, 6253}, {112, 1371},  {1670, 6492}, {1678, 6907},
                          {1663, 6234}, {1667, 6394}, {1668, 6407}, {1675, 6763}, {1676, 6795}, {121, 1643}};
  // Each listed button must carry the default flag in its own dialog.
  for (const auto& d : defaults) {
    const auto* c = control(d.dialog, d.button);
    ASSERT_NE(c, nullptr) << d.dialog << "/" << d.button;
    EXPECT_TRUE(c->is_default) << d.dialog << "/" << d.button;
  }
  // These controls must be marked offscreen; 6739 of dialog 1666 is the second button of the step
  // 5 reference group checked above.
  for (auto [dialog, id] : {row{103, 6347}, row{1665, 6373}, row{1666, 6739}})
    EXPECT_TRUE(control(dialog, id)->offscreen) << dialog << "/" << id;
}

TEST(Resources, RangesFormatsAndResourceTexts) {
  // Rows are compared with == against this sentinel, so a side without a limit must be written as
  // exactly none.
  constexpr double none = -1e300;  // no limit on that side
  struct row {
    int dialog, id;
    const char* fmt;  // "" when none is checked
    double lo, hi;
  };
  const row table[] = {
      {1674, 6708, "f8.2", 0, 99999},
      {1674, 6713, "f8.2", 1, 99999},
      {1674, 6714, "", 0.01, 99},
      {1674, 6718, "", 0.1, 99},
      {1674, 6633, "", 0.01, 999},
      {1674, 6851, "", 0.01, 999},
      {1674, 6672, "", 0, 2147483647},
      {6051, 6104, "f8.2", 0, 99999},
      {6051, 6220, "f8.2", 0.001, 99999},
      {6051, 6223, "f9.3", 0.001, 99999},
      {6051, 6103, "f8.2", 0, 99999},
      {6051, 6097, "", 1, 2147483647},
      {120, 1609, "f9.4", 0, none},
      {120, 1614, "f9.4", 0, none},
      {120, 1600, "", 1, 2147483647},
      {101, 6649, "f8.2", 0, 9999},
      {101, 6551, "", 2, 64},
      {101, 1024, "e12.4", none, none},
      {103, 6872, "", 0, 9},
      {103, 6351, "", 0, 100},
      {103, 1044, "", 1, 2147483647},
      {1663, 6237, "f10.4", 0.0001, 9999},
      {1663, 6247, "", 2, 100},
      {1668, 6409, "f10.4", 0.0001, none},
      {1668, 6412, "f8.2", 0.1, none},
      {1675, 6753, "f8.3", 0.001, 9999},
      {1675, 6757, "f8.3", 0, 9999},
      {1675, 6760, "f8.3", 0, 9999},
      {1676, 6790, "f8.3", 0.001, 9999},
      {113, 1531, "", 0, 2147483647},
  };
  // Per row: the format when one is given, whether each side has a limit, and the limit values.
  for (const auto& r : table) {
    const auto* c = control(r.dialog, r.id);
    ASSERT_NE(c, nullptr) << r.dialog << "/" << r.id;
    if (*r.fmt) {
      EXPECT_EQ(c->fmt, r.fmt) << r.dialog << "/" << r.id;
    }
    // A side listed as none must have no limit in the resource, and a side listed with a number
    // must have one.
    EXPECT_EQ(c->lo.has_value(), r.lo != none) << r.dialog << "/" << r.id;
    EXPECT_EQ(c->hi.has_value(), r.hi != none) << r.dialog << "/" << r.id;
    // Values are compared only when both exist. EXPECT_DOUBLE_EQ allows a few units in the last
    // place, so a limit such as 0.0001 parsed from text still matches.
    if (c->lo && r.lo != none) {
      EXPECT_DOUBLE_EQ(*c->lo, r.lo) << r.dialog << "/" << r.id;
    }
    if (c->hi && r.hi != none) {
      EXPECT_DOUBLE_EQ(*c->hi, r.hi) << r.dialog << "/" << r.id;
    }
  }
  // Resource texts that stand until the first put.
  EXPECT_EQ(control(1677, 6846)->value_text.value_or(""), "0.150");
  EXPECT_EQ(control(1666, 6849)->value_text.value_or(""), "0.150");
  EXPECT_EQ(control(1666, 6318)->caption, "(1 available)");
  EXPECT_EQ(control(6051, 6324)->caption, "Mechanical control (1 moving tool)");
  EXPECT_EQ(control(1674, 6693)->caption, "out of X");
  EXPECT_EQ(control(120, 6056)->caption, "(missing connection)");
  // select is the initial selection stored in the resource; for 1054 the list also has to hold 14
  // items.
  EXPECT_EQ(control(6051, 6102)->select, 2);
  EXPECT_EQ(control(1674, 6683)->select, 2);
  EXPECT_EQ(control(103, 1054)->select, 5);
  EXPECT_EQ(control(103, 1054)->items.size(), 14u);
}

}  // namespace
